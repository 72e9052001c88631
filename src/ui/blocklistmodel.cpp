// SPDX-License-Identifier: GPL-3.0-or-later
#include "blocklistmodel.h"

#include "model/listcolumns.h"
#include "model/spectrumfile.h"
#include "soundnessmarks.h"
#include "spectrumblockimages.h"

#include <QIcon>
#include <QPainter>

#include <algorithm>

// The model makes itself the file's list view, and the row count starts at the file's count.
TBlockListModel::TBlockListModel(TSpectrumFile& file, TSpectrumBlockImages* images,
                                 QObject* parent)
    : QAbstractTableModel(parent), file_(file), images_(images) {
    shownRows_ = file_.Count();
    file_.SetListView(this);
}

// It unregisters only while it is still the file's view, so a model registered later on the same
// file stays attached.
TBlockListModel::~TBlockListModel() {
    if (file_.ListView() == this) file_.SetListView(nullptr);
}

// A flat table: no index has children.
int TBlockListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int TBlockListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kListColumns.size());
}

// The list's own cells carry no mark in front of the icon.
QVariant TBlockListModel::data(const QModelIndex& index, int role) const {
    return BlockReportCell(file_, images_, index, role);
}

QVariant BlockReportCell(const TSpectrumFile& file, const TSpectrumBlockImages* images,
                         const QModelIndex& index, int role, const QPixmap& mark) {
    // A row at or past the file's count is empty; this can happen while the count the view was
    // told lags behind the file.
    if (!index.isValid() || index.row() >= file.Count()) return {};
    int column = index.column();
    if (role == Qt::DisplayRole) {
        TListRow row = file.FillListItem(index.row());
        const std::string& text =
            column == 0 ? row.caption : row.subItems[static_cast<std::size_t>(column - 1)];
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (role == Qt::DecorationRole && column == 0) {
        QIcon icon = images ? images->Icon(file.GetBlockType(index.row())) : QIcon();
        // Without a mark the block's icon is returned as it stands, or an empty value when there
        // is none.
        if (mark.isNull()) return icon.isNull() ? QVariant() : QVariant(icon);
        // With a mark the picture is the mark, a 2-pixel gap and then the icon, as tall as the
        // taller of the two: an 8 by 8 mark with 16-pixel icons gives 26 by 16, with the mark
        // drawn 4 pixels down.
        int size = images ? images->IconSize() : mark.height();
        QPixmap both(mark.width() + 2 + size, std::max(size, mark.height()));
        both.fill(Qt::transparent);
        QPainter painter(&both);
        painter.drawPixmap(0, (both.height() - mark.height()) / 2, mark);
        if (!icon.isNull()) painter.drawPixmap(mark.width() + 2, 0, icon.pixmap(size, size));
        return both;
    }
    if (role == Qt::TextAlignmentRole) return ListColumnAlignment(column);
    // Every other role, the tint and tooltip among them, is answered by SoundnessCell.
    return SoundnessCell(file, index.row(), role);
}

QVariant ListColumnAlignment(int column) {
    Qt::Alignment horizontal = kListColumns[static_cast<std::size_t>(column)].rightAligned
                                   ? Qt::AlignRight
                                   : Qt::AlignLeft;
    return QVariant::fromValue(horizontal | Qt::AlignVCenter);
}

// Only horizontal sections within the column count have a caption, and only for the display role.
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

// Opens one reset; further calls while it is open do nothing, so begin and end stay paired.
void TBlockListModel::SuspendUpdates() {
    if (resetting_) return;
    resetting_ = true;
    beginResetModel();
}

// While suspended the count is only stored and the view learns of it when updates resume;
// otherwise a changed count resets the model at once and an unchanged one does nothing.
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

// Closing a suspension takes the count from the file, not the last one SetItemCount gave. Without
// a suspension every shown cell is announced as changed, since rows are produced on demand and any
// of them may differ.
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
