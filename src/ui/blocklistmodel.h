// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block report as a Qt table model: rows are produced on demand from the
// block file (nothing is cached but the row count the view has been told).

#include "model/blocklistview.h"

#include <QAbstractTableModel>
#include <QPixmap>

class TSpectrumFile;
class TSpectrumBlockImages;

// The alignment of a column of the block report (left or right, centred
// vertically); shared by every table that shows blocks as the list does.
QVariant ListColumnAlignment(int column);
// A cell of the block report: its text, the block's icon in the first column
// (with a mark in front of it, when one is given), its alignment, and the
// tint and tooltip of a block of a recording that is not sound as read.
QVariant BlockReportCell(const TSpectrumFile& file, const TSpectrumBlockImages* images,
                         const QModelIndex& index, int role, const QPixmap& mark = {});
// The caption of a column of the block report for a horizontal header.
QVariant ListColumnHeader(int section, Qt::Orientation orientation, int role);

class TBlockListModel : public QAbstractTableModel, public TBlockListView {
    Q_OBJECT
public:
    TBlockListModel(TSpectrumFile& file, TSpectrumBlockImages* images, QObject* parent = nullptr);
    ~TBlockListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // TBlockListView
    void SuspendUpdates() override;
    void SetItemCount(int count) override;
    void ResumeUpdates() override;

private:
    TSpectrumFile& file_;
    TSpectrumBlockImages* images_;
    int shownRows_ = 0;
    bool resetting_ = false;
};
