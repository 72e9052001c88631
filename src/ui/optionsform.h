// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Options dialog: a page tree on the left, one page of option controls on
// the right. It only edits a copy of the values; the caller decides what to do
// with them after OK.

#include "shell/executing.h"
#include "shell/options.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class SettingsStore;
class TExecutionOptionsForm;

// What the Applications page edits: the program's live table of programs, who
// finds and starts them, and where the table is kept. Left empty, the page
// works on a table of its own and keeps nothing.
struct TApplicationsPageSetup {
    TApplicationsTable* applications = nullptr;
    TRunServices* services = nullptr;
    SettingsStore* store = nullptr;
};

class Toptionsform : public QDialog {
    Q_OBJECT

  public:
    explicit Toptionsform(QWidget* parent = nullptr,
                          const TApplicationsPageSetup& applications = {});

    void SetOptions(const TOptions& options);
    TOptions Options() const;

    // Shows the dialog modally with options; on OK stores the edited values in
    // options and returns true, otherwise leaves options alone.
    // The Applications page changes its table at once, whichever button ends
    // the dialog.
    // applicationsPage: opens on the Applications page.
    static bool Edit(QWidget* parent, TOptions& options,
                     const TApplicationsPageSetup& applications = {},
                     bool applicationsPage = false);
    void ShowApplicationsPage();

    TExecutionOptionsForm* ExecutionOptionsForm() const { return executionOptionsForm_; }

  private:
    QWidget* AddPage(const QString& caption, QTreeWidgetItem* parentItem);
    QTreeWidgetItem* MakeEditorPage();
    void MakeBlockPage(QTreeWidgetItem* root);
    void MakeScreenPage(QTreeWidgetItem* root);
    void MakeSavePage(QTreeWidgetItem* root);
    void MakeCursorPage(QTreeWidgetItem* root);
    void MakeLayoutPage(QTreeWidgetItem* root);
    void MakeApplicationsPage(const TApplicationsPageSetup& setup);
    void UpdateEnabling();

    // Values without a control of their own (or a remembered answer the
    // choice lists cannot show) come back unchanged.
    TOptions options_;

    QTreeWidget* optionsTree_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTreeWidgetItem* applicationsItem_ = nullptr;

    QSpinBox* undoRangeEdit_ = nullptr;

    QCheckBox* autoExplodeFilesCheckBox_ = nullptr;
    QCheckBox* pzxCompatibilityModeCheckBox_ = nullptr;
    QCheckBox* implodeTzxGroupsCheckBox_ = nullptr;

    QCheckBox* see6912BytesBlocksAsScreenCheckBox_ = nullptr;
    QCheckBox* autoExpandCheckBox_ = nullptr;
    QLineEdit* autoExpandValuesEdit_ = nullptr;
    QCheckBox* autoSelectFirstScreenCheckBox_ = nullptr;

    QCheckBox* createBackupFilesCheckBox_ = nullptr;
    QComboBox* confirmOverwritingFilesComboBox_ = nullptr;
    QComboBox* confirmOverwritingBackupFilesComboBox_ = nullptr;
    QComboBox* audioSampleRateComboBox_ = nullptr;
    QComboBox* audioBitsComboBox_ = nullptr;

    QComboBox* movingCursorComboBox_ = nullptr;
    QComboBox* pressingEnterComboBox_ = nullptr;
    QComboBox* mouseClickComboBox_ = nullptr;
    QComboBox* mouseDoubleClickComboBox_ = nullptr;
    QCheckBox* explodeMetablocksEnterCheckBox_ = nullptr;
    QCheckBox* explodeMetablocksDblClickCheckBox_ = nullptr;

    QButtonGroup* iconScalingGroup_ = nullptr;
    QComboBox* iconThemeComboBox_ = nullptr;

    // The page's own table and services when the caller gives none.
    TApplicationsTable ownApplications_ = InitialApplicationsTable();
    TFileSystemRunServices ownRunServices_;
    TExecutionOptionsForm* executionOptionsForm_ = nullptr;
};
