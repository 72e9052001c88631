// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Pulse sequence editor...": a pulse list or a generalized-data symbol
// stream as a table of rows, each a duration (or a symbol chosen from the
// caller's symbols) with a repeat count. The status line under the table
// counts the pulses; over the maximum it turns red and OK is disabled.

#include "editors/databasetable.h"
#include "editors/pulsesequence.h"

#include <QDialog>

#include <string>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;
class TDatabaseGrid;

class TPulseSequenceEditorForm : public QDialog {
    Q_OBJECT
  public:
    TPulseSequenceEditorForm(QWidget* parent, TPulseSequenceOptions options);

    // Fills the table from text; false (and an untouched table) when the text
    // has too many entries for a table.
    bool Load(std::string_view text);
    // The edited text, as OK gives it back.
    std::string Result() const;

    TDatabaseGrid* PulseEditor() const { return grid_; }
    QAction* InsertAction() const { return insertAction_; }
    QAction* AddAction() const { return addAction_; }
    QAction* DeleteAction() const { return deleteAction_; }
    QLabel* StatusLine() const { return status_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QComboBox* SymbolList() const { return symbolList_; }
    const TPulseSequenceOptions& Options() const { return options_; }

    // A cell still being typed in counts: its text is taken first, and OK
    // holds only when the sequence then fits.
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void InsertRow();
    void AddRow();
    void DeleteRow();
    void CellChanged(int column, int row);
    void EnterPressed();
    void UpdateStatus();
    void LimitEditor(QObject* editor);

    TPulseSequenceOptions options_;
    TDatabaseTable symbols_;
    TDatabaseGrid* grid_;
    QToolBar* toolbar_;
    QAction* insertAction_;
    QAction* addAction_;
    QAction* deleteAction_;
    QLabel* status_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QComboBox* symbolList_ = nullptr;
    bool normalising_ = false;
};

// Shows the pulse sequence editor on text; with OK, text becomes the edited
// sequence and the result is true; Cancel leaves text as it was. A text with
// more entries than a table can hold is not opened: the user is told, and
// text stays as it was.
bool EditPulseSequence(QWidget* parent, std::string& text, const TPulseSequenceOptions& options);
