// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tools > Merge recordings: several recordings of one tape are picked, merged
// block by block (see shell/takemerge.h), and the report shows for every
// block its status and the take it came from. The merged list then opens
// as a new document.

#include "shell/takefiles.h"

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

class TMergeTakesForm : public QDialog {
    Q_OBJECT
  public:
    explicit TMergeTakesForm(const TOptions& options, QWidget* parent = nullptr);
    ~TMergeTakesForm() override;

    void AddRecordings(const QStringList& paths);
    // Merges the recordings listed and shows the report; false (the reason
    // in the summary) when fewer than two are listed or one cannot be read.
    bool Merge();
    // The merged list, once Merge succeeded (taken over by whoever opens it).
    TSpectrumFile* Merged();

    QListWidget* RecordingsList() const { return recordings_; }
    QTableWidget* ReportTable() const { return report_; }
    QLabel* Summary() const { return summary_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* MergeButton() const { return merge_; }
    QPushButton* OpenButton() const { return open_; }

  private:
    void ChooseRecordings();
    void RecordingsChanged();
    void ShowReport();

    const TOptions& options_;
    QListWidget* recordings_;
    QTableWidget* report_;
    QLabel* summary_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* merge_;
    QPushButton* open_;
    std::unique_ptr<TMergedTakeFiles> merged_;
};
