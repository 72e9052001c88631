// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockrowsmodel.h"

#include "blocklistmodel.h"

#include "model/listcolumns.h"
#include "model/spectrumfile.h"
#include "spectrumblockimages.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

// Only a reference to the file is kept, so the file must outlive the model; rows are read on
// demand and no signal follows changes to the file.
TBlockRowsModel::TBlockRowsModel(const TSpectrumFile& file, const TSpectrumBlockImages* images,
                                 QObject* parent)
    : QAbstractTableModel(parent), file_(file), images_(images) {}

int TBlockRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : file_.Count();
}

int TBlockRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kListColumns.size());
}

// The base class draws no mark and returns a null pixmap, whatever the row.
QPixmap TBlockRowsModel::RowMark(int) const {
    return {};
}

QVariant TBlockRowsModel::data(const QModelIndex& index, int role) const {
    // RowMark is only asked for the decoration of the first column; every other cell and role
    // passes a null pixmap to BlockReportCell.
    bool withMark = index.isValid() && role == Qt::DecorationRole && index.column() == 0;
    return BlockReportCell(file_, images_, index, role, withMark ? RowMark(index.row()) : QPixmap());
}

QVariant TBlockRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return ListColumnHeader(section, orientation, role);
}

void TBlockRowsModel::Refresh() {
    // An empty file emits nothing, since index(rowCount() - 1, ...) would then be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void CopyListColumns(const QTableView* from, QTableView* to, int extraFirstWidth) {
    for (std::size_t column = 0; column < kListColumns.size(); ++column) {
        // sizeHintForColumn is reached through QAbstractItemView, where it is public, because
        // QTableView declares its override protected.
        int index = static_cast<int>(column);
        // Without a source list, every column takes its initial width and none is hidden.
        int width = from ? from->columnWidth(index) : kListColumns[column].initialWidth;
        // A column that the main list hides, or has shrunk to zero width, is hidden here too, and
        // the first-column widening is skipped for it.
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
    // Fixed rows all take the default section size that SetListRowHeight sets.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SetListRowHeight(list);
    list->horizontalHeader()->setHighlightSections(false);
}

void SetListRowHeight(QTableView* list) {
    constexpr int kRowMargin = 6;
    // The font's line height plus a 6 pixel margin; a 16 pixel font gives 22 pixel rows.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + kRowMargin);
}
