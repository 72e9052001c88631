// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Applications page of the Options dialog: the table that says which
// program runs a file of which extension, with its toolbar, the "..." button
// to pick a program or folder, the placeholder menu (context menu or F4) and
// the preview of the command the current row gives. It edits the program's
// table in place and writes it to the settings store when it goes away.

#include "editors/executionoptions.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class SettingsStore;
class TDatabaseGrid;

class TExecutionOptionsForm : public QWidget {
    Q_OBJECT
  public:
    // store may be nullptr: nothing is then written.
    TExecutionOptionsForm(TApplicationsTable& applications, TRunServices& services,
                          SettingsStore* store, QWidget* parent = nullptr);
    ~TExecutionOptionsForm() override;

    TDatabaseGrid* ApplicationsGrid() const { return applicationsGrid_; }
    TExecutionOptions& Options() { return *options_; }
    QMenu* InsertVariablePopupMenu() const { return insertVariablePopupMenu_; }
    QString PreviewText() const;

    // The choosers behind the "..." button; tests replace them. An empty
    // answer leaves the cell alone.
    std::function<QString(QWidget* parent, const QString& current)> ChooseApplicationFile;
    std::function<QString(QWidget* parent, const QString& current)> ChooseStartDirectory;

    // Opens the placeholder menu over the current cell, as F4 does; false
    // when the current column takes no placeholders.
    bool PopupInsertVariableMenu();
    // What choosing a menu item does (the caption as the menu shows it).
    void InsertVariable(const QString& caption);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu();
    void ButtonClicked();
    void UpdateActions();
    void ShowMenuAt(const QPoint& globalPosition);

    TApplicationsTable& applications_;
    SettingsStore* store_;
    TDatabaseGrid* applicationsGrid_ = nullptr;
    std::unique_ptr<TExecutionOptions> options_;
    QComboBox* lookUpCombobox_ = nullptr;
    QToolButton* chooseButton_ = nullptr;
    QLabel* previewLabel_ = nullptr;
    QMenu* insertVariablePopupMenu_ = nullptr;
    QAction* addRecordAction_ = nullptr;
    QAction* copyRecordAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QPointer<QWidget> editor_;
};
