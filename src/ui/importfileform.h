// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The import dialog: the blocks of the file to import, each with a tick box;
// the ticked ones are taken into the current list.

#include "editors/importselection.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class TImportListModel;
class TSpectrumBlockImages;

class Timportfileform : public QDialog {
    Q_OBJECT
  public:
    explicit Timportfileform(QWidget* parent = nullptr);
    ~Timportfileform() override;

    // Fills the list (columns as on mainList), every block ticked; the file
    // information items are removed from imported first, as no block to take over.
    void Prepare(const QTableView* mainList, TSpectrumFile& imported, const QString& title,
                 const TSpectrumBlockImages* images);
    // Prepare and show the dialog; on OK the unticked blocks are deleted from
    // imported. Whether OK was pressed and any block is left.
    bool SelectImportBlocks(const QTableView* mainList, TSpectrumFile& imported,
                            const QString& title, const TSpectrumBlockImages* images);

    QTableView* sourceListView() const { return sourceListView_; }
    QLabel* SourceFileText() const { return sourceFileText_; }
    QString Status() const;
    QAction* SelectAllAction() const { return selectAllAction_; }
    QAction* UnSelectAllAction() const { return unSelectAllAction_; }
    QPushButton* OkButton() const { return okbutton_; }
    QPushButton* CancelButton() const { return cancelbutton_; }
    const TImportSelection* Selection() const { return selection_.get(); }

  private:
    void UpdateStatus();

    QLabel* sourceFileText_;
    QTableView* sourceListView_;
    QLabel* status_;
    QAction* selectAllAction_;
    QAction* unSelectAllAction_;
    QPushButton* okbutton_;
    QPushButton* cancelbutton_;
    std::unique_ptr<TImportSelection> selection_;
    TImportListModel* model_ = nullptr;
};
