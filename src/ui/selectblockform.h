// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Selecting datablock...": the user picks one block of a file, from the
// report of all its blocks or from the thumbnails of its picture-like ones.

#include "model/blocktypes.h"

#include "ui/scaling/displayresizing.h"

#include <QDialog>

class QAbstractItemView;
class QPushButton;
class QTableView;
class QTabWidget;
class TSpectrumBlockImages;
class TSpectrumFile;
class TSelectBlockListModel;
class TVisualBlocksView;

class Tselectblockform : public QDialog, public TScalableWindow {
    Q_OBJECT
  public:
    explicit Tselectblockform(QWidget* parent = nullptr);
    ~Tselectblockform() override;

    // Shows file and runs the dialog. sourceListView (the main window's list,
    // may be nullptr) lends its column widths and alignments. blockNumber
    // comes in as the block to select first and goes out as the chosen one,
    // or -1. A row may be chosen when typeSet is empty, its type is in
    // typeSet, or it holds 6912 bytes. Returns whether OK closed the dialog.
    bool Execute(const QTableView* sourceListView, const TSpectrumFile* file, bool showVisual,
                 int& blockNumber, const TBlockTypeSet& typeSet);

    // The display size factor (1, 1.5 or 2) for the thumbnails.
    void SetDisplayFactor(double factor);
    void AfterScaling(TIconScaling oldScaling, TIconScaling newScaling) override;

    // The controls, for the tests.
    QTableView* BlocksListView() const { return blocksListView_; }
    TVisualBlocksView* VisualView() const { return visualView_; }
    QTabWidget* Pages() const { return pages_; }
    QPushButton* OkButton() const { return okButton_; }

  private:
    void Prepare(const QTableView* sourceListView, const TSpectrumFile* file, bool showVisual,
                 int blockNumber, const TBlockTypeSet& typeSet);
    void SelectRow(int row);
    void EvaluateRow(int row);
    bool IsAcceptableRow(int row) const;
    int BlockNumberOfRow(int row) const;

    QTabWidget* pages_;
    QTableView* blocksListView_;
    TSelectBlockListModel* listModel_;
    TVisualBlocksView* visualView_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    TSpectrumBlockImages* blockImages_;
    const TSpectrumFile* file_ = nullptr;
    TBlockTypeSet typeSet_;
    int chosenNumber_ = -1;
    int lastTab_ = 0;
};
