// SPDX-License-Identifier: GPL-3.0-or-later
#include "blocklistmodel.h"

#include "model/listcolumns.h"
#include "model/spectrumfile.h"
#include "spectrumblockimages.h"

TBlockListModel::TBlockListModel(TSpectrumFile& file, TSpectrumBlockImages* images,
                                 QObject* parent)
    : QAbstractTableModel(parent), file_(file), images_(images) {
    shownRows_ = file_.Count();
    file_.SetListView(this);
}

TBlockListModel::~TBlockListModel() {
    if (file_.ListView() == this) file_.SetListView(nullptr);
}

int TBlockListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int TBlockListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kListColumns.size());
}

QVariant TBlockListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= file_.Count()) return {};
    int column = index.column();
    if (role == Qt::DisplayRole) {
        TListRow row = file_.FillListItem(index.row());
        const std::string& text =
            column == 0 ? row.caption : row.subItems[static_cast<std::size_t>(column - 1)];
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (role == Qt::DecorationRole && column == 0 && images_)
        return images_->Icon(file_.GetBlockType(index.row()));
    if (role == Qt::TextAlignmentRole) return ListColumnAlignment(column);
    return {};
}

QVariant ListColumnAlignment(int column) {
    Qt::Alignment horizontal = kListColumns[static_cast<std::size_t>(column)].rightAligned
                                   ? Qt::AlignRight
                                   : Qt::AlignLeft;
    return QVariant::fromValue(horizontal | Qt::AlignVCenter);
}

QVariant ListColumnHeader(int section, Qt::Orientation orientation, int role) {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(kListColumns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kListColumns[static_cast<std::size_t>(section)].caption);
    return {};
}

QVariant TBlockListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return ListColumnHeader(section, orientation, role);
}

void TBlockListModel::SuspendUpdates() {
    if (resetting_) return;
    resetting_ = true;
    beginResetModel();
}

void TBlockListModel::SetItemCount(int count) {
    if (resetting_) {
        shownRows_ = count;
        return;
    }
    if (count != shownRows_) {
        beginResetModel();
        shownRows_ = count;
        endResetModel();
    }
}

void TBlockListModel::ResumeUpdates() {
    if (resetting_) {
        resetting_ = false;
        shownRows_ = file_.Count();
        endResetModel();
        return;
    }
    if (shownRows_ > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
}
