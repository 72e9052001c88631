// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulsesequenceeditorform.h"

#include "controls/okcancelrow.h"

#include "controls/databasegrid.h"
#include "progressbarform.h"
#include "qtprompt.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace {

// A text this long shows the progress window while it is read.
constexpr std::size_t kProgressTextLength = 256 * 1024;
// One width per column, separated by bars, in the form setcolumnwidths takes.
constexpr const char* kPulseColumnWidths = "60|150|90";
// Symbols are shown by their descriptions, which need the room.
constexpr const char* kSymbolColumnWidths = "60|340|90";

} // namespace

TPulseSequenceEditorForm::TPulseSequenceEditorForm(QWidget* parent, TPulseSequenceOptions options)
    : QDialog(parent), options_(std::move(options)), grid_(new TDatabaseGrid(this)),
      toolbar_(new QToolBar(this)), status_(new QLabel(this)) {
    setWindowTitle(FromCoreText(kPulseSequenceCaption));
    grid_->setObjectName(QStringLiteral("PulseEditor"));
    status_->setObjectName(QStringLiteral("StaticText1"));

    insertAction_ = toolbar_->addAction(QStringLiteral("Insert"));
    insertAction_->setObjectName(QStringLiteral("InsertAction"));
    insertAction_->setToolTip(QStringLiteral("inserts a new line at cursor position"));
    addAction_ = toolbar_->addAction(QStringLiteral("Add"));
    addAction_->setObjectName(QStringLiteral("AddAction"));
    addAction_->setToolTip(QStringLiteral("appends a new line at the end of the list"));
    deleteAction_ = toolbar_->addAction(QStringLiteral("Delete"));
    deleteAction_->setObjectName(QStringLiteral("DeleteAction"));
    deleteAction_->setToolTip(QStringLiteral("deletes the current line"));
    insertAction_->setShortcut(QKeySequence(Qt::Key_Insert));
    // Delete needs Ctrl, so the plain key does not remove a line.
    deleteAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The status tips repeat the tooltips.
    for (QAction* action : {insertAction_, addAction_, deleteAction_})
        action->setStatusTip(action->toolTip());
    connect(insertAction_, &QAction::triggered, this, [this] { InsertRow(); });
    connect(addAction_, &QAction::triggered, this, [this] { AddRow(); });
    connect(deleteAction_, &QAction::triggered, this, [this] { DeleteRow(); });

    TDatabaseTable& table = grid_->Table();
    ConfigurePulseTable(table, options_.SymbolMode());
    if (options_.SymbolMode()) {
        ConfigureSymbolTable(symbols_, *options_.symbols);
        symbolList_ = new QComboBox(this);
        grid_->SetLookUpCombobox(symbolList_);
        // The callback ignores which column asks: every lookup is answered from symbols_ through
        // its Value field.
        table.OnLookUpColumnChange = [this](const TDatabaseTable&, const std::string&, int, int,
                                            std::string& display, const TDatabaseTable*& source) {
            display = "Value";
            source = &symbols_;
        };
    }
    grid_->setcolumnwidths(
        QString::fromLatin1(options_.SymbolMode() ? kSymbolColumnWidths : kPulseColumnWidths));
    grid_->horizontalHeader()->setStretchLastSection(true);
    // An edited cell is normalised and then rechecked; a change in the number of lines is only
    // rechecked.
    table.OnCellValueChanged = [this](const TDatabaseTable&, int column, const std::string&,
                                      const std::string&, int row) { CellChanged(column, row); };
    table.OnLinesChanged = [this](const TDatabaseTable&) { UpdateStatus(); };
    // The viewport filter sees cell editors as they are created; the grid filter sees Enter
    // pressed outside an editor.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    // Enter that closes a cell's editor moves on as Enter in the table does,
    // so a sequence is typed value, Enter, repeats, Enter, ...
    connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Only an editor closed by Enter moves on; the move is queued so it runs after the
                // delegate has finished closing the editor.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QTimer::singleShot(0, this, [this] { EnterPressed(); });
            });

    TOkCancelRow buttons = MakeOkCancelRow(this);
    okButton_ = buttons.ok;
    okButton_->setObjectName(QStringLiteral("okbutton"));
    cancelButton_ = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(grid_, 1);
    layout->addWidget(status_);
    layout->addLayout(buttons.layout);
    // Wider in symbol mode to hold the 340-pixel description column.
    resize(options_.SymbolMode() ? 580 : 400, 420);
    // Checked on the empty table, so the status text and OK start out right.
    UpdateStatus();
}

bool TPulseSequenceEditorForm::Load(std::string_view text) {
    TPulseTextRows rows;
    // Only long texts get a progress window; with stopping off, no other window is disabled and
    // Step processes no events.
    if (text.size() >= kProgressTextLength) {
        TProgressbarForm progress(parentWidget());
        // Clamped because the bar's range is an int.
        progress.Start(static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX)),
                       FromCoreText(kEvaluatingPulseStringCaption), false);
        rows = PulseRowsOfText(text, options_.mergeRuns, [&](std::size_t position) {
            progress.Step(static_cast<int>(std::min<std::size_t>(position, INT32_MAX)));
        });
        progress.Finish();
    } else {
        rows = PulseRowsOfText(text, options_.mergeRuns);
    }
    // A text too long leaves the table untouched; EditPulseSequence reports it.
    if (rows.tooLong) return false;
    // normalising_ keeps CellChanged from normalising and rechecking every cell as the loaded rows
    // are put in.
    normalising_ = true;
    ShowPulseRows(grid_->Table(), rows.rows);
    normalising_ = false;
    // Rows are numbered from 1; the cursor starts on the first value.
    grid_->SelectCell(kPulseValueColumn, 1);
    UpdateStatus();
    return true;
}

std::string TPulseSequenceEditorForm::Result() const {
    return PulseTextOfRows(PulseRowsOfTable(grid_->Table()), options_.SymbolMode(),
                           options_.compressOutput);
}

void TPulseSequenceEditorForm::accept() {
    // OK by its shortcut leaves the focus in the cell's editor: its text is
    // handed to the table as leaving the cell would.
    QAbstractItemDelegate* delegate = grid_->itemDelegate();
    // Each visible editor gives its text to the table and closes, as leaving the cell would.
    for (QLineEdit* editor : grid_->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible()) {
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    UpdateStatus();
    // The committed value may have taken the sequence over its maximum; UpdateStatus then disabled
    // OK and the dialog stays open.
    if (!okButton_->isEnabled()) return;
    QDialog::accept();
}

void TPulseSequenceEditorForm::InsertRow() {
    TDatabaseTable& table = grid_->Table();
    // A current row below 1, as in an empty table, is taken as 1.
    const int row = std::max(1, table.CurrentRow());
    table.InsertRecord(row);
    NumberPulseRows(table);
    grid_->SelectCell(kPulseValueColumn, row);
    UpdateStatus();
}

void TPulseSequenceEditorForm::AddRow() {
    TDatabaseTable& table = grid_->Table();
    // Inserting at count + 1 appends; the row it returns is selected.
    const int row = table.InsertRecord(table.GetRecordCount() + 1);
    NumberPulseRows(table);
    grid_->SelectCell(kPulseValueColumn, row);
    UpdateStatus();
}

void TPulseSequenceEditorForm::DeleteRow() {
    TDatabaseTable& table = grid_->Table();
    table.DeleteRecord(std::max(1, table.CurrentRow()));
    NumberPulseRows(table);
    UpdateStatus();
}

void TPulseSequenceEditorForm::CellChanged(int column, int row) {
    if (normalising_) return;
    if (column == kPulseValueColumn || column == kPulseRepeatsColumn) {
        TDatabaseTable& table = grid_->Table();
        // Only the value and repeats columns are normalised. Writing back the normalised text
        // raises this callback again; normalising_ makes that inner call return at once, and the
        // outer one then updates the status once.
        const std::string text = table.Cell(column, row);
        const std::string kept = NormalisePulseCell(column, text);
        if (kept != text) {
            normalising_ = true;
            table.SetCell(column, row, kept);
            normalising_ = false;
        }
    }
    UpdateStatus();
}

void TPulseSequenceEditorForm::EnterPressed() {
    TDatabaseTable& table = grid_->Table();
    const int row = std::max(1, table.CurrentRow());
    // Enter walks value, repeats, next row's value: on row 2 of 3, value goes to repeats 2, then
    // to value 3; repeats on row 3 adds row 4.
    if (table.CurrentColumn() != kPulseRepeatsColumn) {
        grid_->SelectCell(kPulseRepeatsColumn, row);
    } else if (row < table.GetRecordCount()) {
        grid_->SelectCell(kPulseValueColumn, row + 1);
    } else {
        AddRow();
    }
}

void TPulseSequenceEditorForm::UpdateStatus() {
    const TPulseSequenceStatus status =
        PulseSequenceStatus(PulseRowsOfTable(grid_->Table()), options_);
    status_->setText(FromCoreText(status.text));
    QFont font = status_->font();
    font.setBold(status.overMaximum);
    status_->setFont(font);
    status_->setStyleSheet(status.overMaximum ? QStringLiteral("color: red;") : QString());
    // Over the maximum the status turns bold red and OK is disabled, so accept() refuses.
    okButton_->setEnabled(!status.overMaximum);
}

void TPulseSequenceEditorForm::LimitEditor(QObject* editor) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return;
    // The current column is the cell being edited, which picks the digit count.
    const int column = grid_->Table().CurrentColumn();
    const int digits = column == kPulseRepeatsColumn ? kPulseRepeatsDigits : kPulseValueDigits;
    line->setMaxLength(digits);
    // With N digits the pattern is [0-9]{0,N}; the validator is parented to the editor and goes
    // with it.
    line->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), line));
}

bool TPulseSequenceEditorForm::eventFilter(QObject* watched, QEvent* event) {
    // A cell editor is a child of the viewport; catching it when it is polished limits it before
    // anything is typed.
    if (watched == grid_->viewport() && event->type() == QEvent::ChildPolished) {
        LimitEditor(static_cast<QChildEvent*>(event)->child());
    } else if (watched == grid_ && event->type() == QEvent::KeyPress && !grid_->EditorOpen()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            EnterPressed();
            // Consumed so the grid does not also act on Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// text is replaced only on OK; a text too long or Cancel returns false and leaves it as it was.
bool EditPulseSequence(QWidget* parent, std::string& text, const TPulseSequenceOptions& options) {
    TPulseSequenceEditorForm form(parent, options);
    if (!form.Load(text)) {
        TQtPrompt(parent).ShowMessage(kPulseStringTooLongMessage);
        return false;
    }
    if (form.exec() != QDialog::Accepted) return false;
    text = form.Result();
    return true;
}
