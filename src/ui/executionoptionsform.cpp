// SPDX-License-Identifier: GPL-3.0-or-later
#include "executionoptionsform.h"

#include "actionicons.h"
#include "shell/settingsstore.h"
#include "ui/controls/databasegrid.h"
#include "ui/controls/databasegridmodel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Extensions are kept in upper case, also while they are typed.
class TUpperCaseValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Rewrites the typed text in place to upper case and always answers Acceptable, so no
    // keystroke is ever refused. The cursor position argument is left as it is.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Runs a modal file dialog limited to existing files. It returns the first selected path, or an
// empty string when the dialog is cancelled or nothing was selected. ButtonClicked treats an empty
// answer as leaving the cell unchanged.
QString ChooseApplicationWithDialog(QWidget* parent, const QString& current) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Programs have no extension of their own here: the first filter shows
    // the files that may be run.
    dialog.setNameFilters({QStringLiteral("Executable files (*)"),
                           QStringLiteral("Command files (*.sh)"),
                           QStringLiteral("All files (*)")});
    // Directories stay listed so the user can move through them, files are shown only when they
    // carry the executable permission, and the "." and ".." entries are hidden.
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    // A current value that contains '[' is not preselected; only a value without that character is
    // passed to selectFile as the starting point.
    if (!current.isEmpty() && !current.contains(QLatin1Char('['))) dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString ChooseDirectoryWithDialog(QWidget* parent, const QString& current) {
    // Same rule as for programs: a value with '[' gives an empty start, so the dialog opens at its
    // default place. Cancelling getExistingDirectory yields an empty string, which leaves the cell
    // alone.
    QString start = current.contains(QLatin1Char('[')) ? QString() : current;
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Select directory"), start);
}

} // namespace

TExecutionOptionsForm::TExecutionOptionsForm(TApplicationsTable& applications,
                                             TRunServices& services, SettingsStore* store,
                                             QWidget* parent)
    : QWidget(parent), applications_(applications), store_(store) {
    setObjectName(QStringLiteral("TExecutionOptionsForm"));
    // The default choosers open real dialogs; because both members are public, they can be swapped
    // for others after construction.
    ChooseApplicationFile = ChooseApplicationWithDialog;
    ChooseStartDirectory = ChooseDirectoryWithDialog;

    auto* header = new QLabel(QStringLiteral("Extension-to-Application association"), this);
    header->setObjectName(QStringLiteral("associationHeader"));

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("applicationsToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each action takes its object name from its icon name, shows the hint as both tooltip and
    // status tip, belongs to the form and is placed on the tool bar.
    auto makeAction = [&](const char* name, const char* caption, const char* hint) {
        auto* action = new QAction(ActionIcon(name, style()), QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(QString::fromLatin1(hint));
        action->setStatusTip(QString::fromLatin1(hint));
        toolBar->addAction(action);
        return action;
    };
    addRecordAction_ =
        makeAction("AddRecordAction", "Add", "adds a new line to the applications list");
    copyRecordAction_ = makeAction(
        "CopyRecordAction", "Copy",
        "copy application, parameters and start directory from current line into a new line");
    deleteAction_ = makeAction("DeleteAction", "Delete", "deletes the current line");

    applicationsGrid_ = new TDatabaseGrid(this);
    applicationsGrid_->setObjectName(QStringLiteral("applicationsGrid"));
    lookUpCombobox_ = new QComboBox(this);
    lookUpCombobox_->setObjectName(QStringLiteral("fileFormatComboBox"));
    chooseButton_ = new QToolButton(this);
    chooseButton_->setObjectName(QStringLiteral("chooseButton"));
    chooseButton_->setText(QStringLiteral("..."));
    chooseButton_->setToolTip(QStringLiteral("choose a file/directory"));

    previewLabel_ = new QLabel(this);
    previewLabel_->setObjectName(QStringLiteral("previewLabel"));
    previewLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previewLabel_->setFrameShape(QFrame::StyledPanel);
    previewLabel_->setMinimumWidth(1); // a long command must not widen the dialog

    // The options object works on the grid's own table and on the shared applications table, and
    // is given the application directory. It must exist before the callbacks below are set and
    // before the actions that call into it can fire.
    options_ =
        std::make_unique<TExecutionOptions>(applicationsGrid_->Table(), applications_, services,
                                            QCoreApplication::applicationDirPath().toStdString());
    // Lets the options object move the grid's current cell, for example after it adds or copies a
    // record.
    options_->SelectCell = [this](int column, int row) {
        applicationsGrid_->SelectCell(column, row);
    };
    // Each new preview goes into both the label and its tooltip, because the label may be narrower
    // than the command. The delete action is re-checked at the same time.
    options_->OnPreviewChanged = [this](const std::string& preview) {
        QString text = QString::fromStdString(preview);
        previewLabel_->setText(text);
        previewLabel_->setToolTip(text);
        UpdateActions();
    };
    applicationsGrid_->SetLookUpCombobox(lookUpCombobox_);
    applicationsGrid_->SetButton(chooseButton_);
    // Every editor the grid opens is remembered in editor_, which becomes null once that editor is
    // destroyed, and is watched for F4. Only a line edit in the extension column gets the
    // upper-case validator; the validator's parent is the line edit, so it is destroyed along with
    // it.
    applicationsGrid_->OnEditorOpened = [this](TDatabaseGrid&, QWidget* editor, int column, int) {
        editor_ = editor;
        editor->installEventFilter(this);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && column == kExtensionColumn)
            line->setValidator(new TUpperCaseValidator(line));
    };
    // The grid is watched as well as its editors, so F4 opens the menu whether or not a cell is
    // being edited.
    applicationsGrid_->installEventFilter(this);
    applicationsGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(applicationsGrid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                QModelIndex cell = applicationsGrid_->indexAt(position);
                if (!cell.isValid()) return;
                // The pressed cell becomes the current one first.
                applicationsGrid_->SelectCell(cell.column(), cell.row() + 1);
                // The selection changes for every valid cell, but the placeholder menu appears
                // only over columns that take placeholders.
                if (!TExecutionOptions::TakesPlaceholders(cell.column())) return;
                ShowMenuAt(applicationsGrid_->viewport()->mapToGlobal(position));
            });
    connect(chooseButton_, &QToolButton::clicked, this, &TExecutionOptionsForm::ButtonClicked);
    connect(addRecordAction_, &QAction::triggered, this, [this] { options_->AddRecord(); });
    connect(copyRecordAction_, &QAction::triggered, this, [this] { options_->CopyRecord(); });
    connect(deleteAction_, &QAction::triggered, this, [this] { options_->DeleteRecord(); });

    // The menu must exist before a context menu request or F4 can show it.
    BuildMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(toolBar);
    // A stretch factor of 1 gives the grid all spare height; the header, tool bar and preview keep
    // their natural sizes.
    layout->addWidget(applicationsGrid_, 1);
    layout->addWidget(previewLabel_);

    // Starts on the application column of row 1. The preview label is filled directly here rather
    // than waiting for OnPreviewChanged to fire.
    applicationsGrid_->SelectCell(kApplicationColumn, 1);
    previewLabel_->setText(QString::fromStdString(options_->Preview()));
    previewLabel_->setToolTip(previewLabel_->text());
    UpdateActions();
}

// The Options dialog lives only while it is shown, so the page writes the
// table when the dialog goes, whichever button closed it.
TExecutionOptionsForm::~TExecutionOptionsForm() {
    // The grid is a child widget and is destroyed only after this destructor has run. Clearing the
    // callback first stops it from calling back into a form whose members are going away.
    applicationsGrid_->OnEditorOpened = nullptr;
    if (store_) SaveAssociations(*store_, applications_);
}

QString TExecutionOptionsForm::PreviewText() const {
    return previewLabel_->text();
}

// Only Delete depends on the state of the table; Add and Copy stay enabled at all times.
void TExecutionOptionsForm::UpdateActions() {
    deleteAction_->setEnabled(options_->CanDelete());
}

// The menu holds the standard-value item, then a separator, then one submenu per section, each
// with one submenu per group that holds that group's items.
void TExecutionOptionsForm::BuildMenu() {
    insertVariablePopupMenu_ = new QMenu(this);
    insertVariablePopupMenu_->setObjectName(QStringLiteral("InsertVariablePopupMenu"));
    // Each item calls InsertVariable with its own text, so the caption alone identifies what gets
    // inserted. The captured action is owned by its menu.
    auto addItem = [this](QMenu* menu, const std::string& caption) {
        QAction* item = menu->addAction(QString::fromStdString(caption));
        connect(item, &QAction::triggered, this, [this, item] { InsertVariable(item->text()); });
    };
    addItem(insertVariablePopupMenu_, kStandardValueCaption);
    insertVariablePopupMenu_->addSeparator();
    for (const TPlaceholderMenuSection& section : PlaceholderMenu()) {
        QMenu* sectionMenu =
            insertVariablePopupMenu_->addMenu(QString::fromStdString(section.caption));
        for (const TPlaceholderMenuGroup& group : section.groups) {
            QMenu* groupMenu = sectionMenu->addMenu(QString::fromStdString(group.caption));
            for (const TPlaceholderMenuItem& item : group.items)
                addItem(groupMenu, item.caption);
        }
    }
}

// popup returns at once instead of running a nested event loop the way exec would.
void TExecutionOptionsForm::ShowMenuAt(const QPoint& globalPosition) {
    insertVariablePopupMenu_->popup(globalPosition);
}

// Places the menu at the centre of the current cell's rectangle, mapped from viewport coordinates
// to global ones. The column is checked against the table's current column, not against the widget
// focus.
bool TExecutionOptionsForm::PopupInsertVariableMenu() {
    TDatabaseTable& table = applicationsGrid_->Table();
    if (!TExecutionOptions::TakesPlaceholders(table.CurrentColumn())) return false;
    QModelIndex cell = applicationsGrid_->currentIndex();
    QRect rect = applicationsGrid_->visualRect(cell);
    ShowMenuAt(applicationsGrid_->viewport()->mapToGlobal(rect.center()));
    return true;
}

// The standard-value caption yields the column's standard value; any other caption is turned into
// its text by InsertedTextOfCaption. The rows and columns are read before the column check, so
// nothing changes over a column without placeholders.
void TExecutionOptionsForm::InsertVariable(const QString& caption) {
    TDatabaseTable& table = applicationsGrid_->Table();
    const int column = table.CurrentColumn();
    const int row = table.CurrentRow();
    if (!TExecutionOptions::TakesPlaceholders(column)) return;
    std::string text = caption == QString::fromLatin1(kStandardValueCaption)
                           ? options_->StandardValue(column)
                           : InsertedTextOfCaption(caption.toStdString());
    // With an open line editor, the text is converted by DatabaseText and inserted at the cursor,
    // and focus returns to the editor. If editor_ is null because the editor is gone, or the grid
    // reports no open editor, the whole cell is replaced instead.
    if (auto* line = qobject_cast<QLineEdit*>(editor_.data());
        line && applicationsGrid_->EditorOpen()) {
        line->insert(DatabaseText(applicationsGrid_->Table(), text));
        line->setFocus();
        return;
    }
    options_->ReplaceCell(column, row, text);
}

// The current cell's text is offered to the chooser as its starting point. Only the application
// and start-directory columns have a chooser; in any other column chosen stays empty and the cell
// is not changed. Focus returns to the grid in every case.
void TExecutionOptionsForm::ButtonClicked() {
    TDatabaseTable& table = applicationsGrid_->Table();
    const int column = table.CurrentColumn();
    const int row = table.CurrentRow();
    const QString current = DatabaseText(table, table.Cell(column, row));
    QString chosen;
    if (column == kApplicationColumn && ChooseApplicationFile)
        chosen = ChooseApplicationFile(this, current);
    else if (column == kStartDirectoryColumn && ChooseStartDirectory)
        chosen = ChooseStartDirectory(this, current);
    // Kept as the file system spells it (UTF-8), so that the program is found.
    if (!chosen.isEmpty()) options_->ReplaceCell(column, row, chosen.toStdString());
    applicationsGrid_->setFocus();
}

// F4 is consumed only when it comes from the grid or the current editor and the placeholder menu
// actually opens. In every other case the event goes on to QWidget's default handling.
bool TExecutionOptionsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4 &&
        (watched == applicationsGrid_ || watched == editor_.data())) {
        if (PopupInsertVariableMenu()) return true;
    }
    return QWidget::eventFilter(watched, event);
}
