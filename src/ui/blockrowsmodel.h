// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a block file that a dialog shows beside the main list (compare,
// import): the report's columns, filled on demand, without following changes.
// Subclasses add a mark in front of the block icon and their own roles.

#include <QAbstractTableModel>
#include <QPixmap>

class QTableView;
class TSpectrumFile;
class TSpectrumBlockImages;

class TBlockRowsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    TBlockRowsModel(const TSpectrumFile& file, const TSpectrumBlockImages* images,
                    QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Every row shown again (after the marks changed).
    void Refresh();

  protected:
    // The mark drawn in front of a row's block icon; none by default.
    virtual QPixmap RowMark(int row) const;

    const TSpectrumFile& file_;
    const TSpectrumBlockImages* images_;
};

// The main list's columns (captions, widths, alignment) on a dialog's list,
// the first column extraFirstWidth wider for the mark in front of the icon
// (and at least as wide as its rows need).
void CopyListColumns(const QTableView* from, QTableView* to, int extraFirstWidth);
// A read-only report list, whole rows selected one at a time.
void SetUpReportList(QTableView* list);
// Rows as high as the list's font needs; again after the font changed.
void SetListRowHeight(QTableView* list);
