// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockrowsmodel.h"

#include "blocklistmodel.h"

#include "model/listcolumns.h"
#include "model/spectrumfile.h"
#include "spectrumblockimages.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QTableView>

#include <algorithm>

TBlockRowsModel::TBlockRowsModel(const TSpectrumFile& file, const TSpectrumBlockImages* images,
                                 QObject* parent)
    : QAbstractTableModel(parent), file_(file), images_(images) {}

int TBlockRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : file_.Count();
}

int TBlockRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kListColumns.size());
}

QPixmap TBlockRowsModel::RowMark(int) const {
    return {};
}

QVariant TBlockRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= file_.Count()) return {};
    int column = index.column();
    if (role == Qt::DisplayRole) {
        TListRow row = file_.FillListItem(index.row());
        const std::string& text =
            column == 0 ? row.caption : row.subItems[static_cast<std::size_t>(column - 1)];
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (role == Qt::DecorationRole && column == 0) {
        QPixmap mark = RowMark(index.row());
        QIcon icon = images_ ? images_->Icon(file_.GetBlockType(index.row())) : QIcon();
        if (mark.isNull()) return icon;
        int size = images_ ? images_->IconSize() : mark.height();
        QPixmap both(mark.width() + 2 + size, std::max(size, mark.height()));
        both.fill(Qt::transparent);
        QPainter painter(&both);
        painter.drawPixmap(0, (both.height() - mark.height()) / 2, mark);
        if (!icon.isNull()) painter.drawPixmap(mark.width() + 2, 0, icon.pixmap(size, size));
        return both;
    }
    if (role == Qt::TextAlignmentRole) return ListColumnAlignment(column);
    return {};
}

QVariant TBlockRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return ListColumnHeader(section, orientation, role);
}

void TBlockRowsModel::Refresh() {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void CopyListColumns(const QTableView* from, QTableView* to, int extraFirstWidth) {
    for (std::size_t column = 0; column < kListColumns.size(); ++column) {
        int index = static_cast<int>(column);
        int width = from ? from->columnWidth(index) : kListColumns[column].initialWidth;
        bool hidden = from && (from->isColumnHidden(index) || width == 0);
        // The number stays readable beside the mark and the icon.
        if (column == 0 && !hidden)
            width = std::max(width + extraFirstWidth,
                             static_cast<QAbstractItemView*>(to)->sizeHintForColumn(0));
        to->setColumnWidth(index, width);
        to->setColumnHidden(index, hidden);
    }
}

void SetUpReportList(QTableView* list) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SetListRowHeight(list);
    list->horizontalHeader()->setHighlightSections(false);
}

void SetListRowHeight(QTableView* list) {
    constexpr int kRowMargin = 6;
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + kRowMargin);
}
