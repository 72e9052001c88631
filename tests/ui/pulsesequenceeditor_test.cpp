// SPDX-License-Identifier: GPL-3.0-or-later
// The pulse sequence editor dialog: texts open as rows, typed cells are kept
// in range, the toolbar and Enter edit the rows, the status line counts the
// pulses against the maximum, and OK gives the composer its text back.

#include "ui/controls/databasegrid.h"
#include "ui/help/helpcontext.h"
#include "ui/pulsesequenceeditorform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Queues a callback for the next event round, when the dialog opened by the following call is the
// active modal widget. A missing or differently typed dialog fails the test. The callback is
// expected to close the dialog so that the modal call returns.
template <typename T> void WhenModal(std::function<void(T&)> then) {
    QTimer::singleShot(0, [then] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        then(*dialog);
    });
}

// Joins a row's number, value and repeats cells with "|", with rows counted from 1; an empty row
// reads "n||".
std::string Row(const TPulseSequenceEditorForm& form, int row) {
    const TDatabaseTable& table = form.PulseEditor()->Table();
    return table.Cell(0, row) + "|" + table.Cell(1, row) + "|" + table.Cell(2, row);
}

// Types text into a cell through the in-place editor, as the user would.
void TypeIntoCell(TPulseSequenceEditorForm& form, int column, int row, const QString& text) {
    TDatabaseGrid* grid = form.PulseEditor();
    grid->SelectCell(column, row);
    // The grid's model counts rows from 0, while SelectCell and the table count from 1, hence row
    // - 1.
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->edit(index);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed text replace the cell instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits and closes on the next event round, and goes only
    // once deferred deletions run.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

TEST(PulseSequenceEditorForm, OpensMergedAndGivesTheComposersTexts) {
    TPulseSequenceEditorForm item(nullptr, TPulseSequenceOptions::PulseLevelItem());
    EXPECT_EQ(item.windowTitle(), QStringLiteral("Pulse sequence editor..."));
    EXPECT_EQ(HelpPageOf(item.PulseEditor()), QStringLiteral("pulses.html"));
    // For a pulse-level item, equal neighbouring pulses merge into one row: 2168, 2168 becomes row
    // 1 with repeats 2, and Result writes it back as "2168 *2".
    ASSERT_TRUE(item.Load("2168, 2168, 667"));
    EXPECT_EQ(item.PulseEditor()->Table().GetRecordCount(), 2);
    EXPECT_EQ(Row(item, 1), "1|2168|2");
    EXPECT_EQ(Row(item, 2), "2|667|1");
    EXPECT_EQ(item.Result(), "2168 *2, 667");
    EXPECT_EQ(item.PulseEditor()->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Duration"));

    TPulseSequenceEditorForm tzx(nullptr, TPulseSequenceOptions::TzxPulseSequence());
    ASSERT_TRUE(tzx.Load("2168, 2168, 667"));
    // The TZX sequence shows the same two rows, but Result writes each pulse out in full.
    EXPECT_EQ(tzx.Result(), "2168, 2168, 667");
    EXPECT_EQ(tzx.StatusLine()->text(), QStringLiteral("2 lines, 3 pulses (max=255)"));
}

TEST(PulseSequenceEditorForm, TypedCellsAreKeptInRange) {
    TPulseSequenceEditorForm form(nullptr, TPulseSequenceOptions::PulseLevelItem());
    form.show();
    ASSERT_TRUE(form.Load("1000"));
    // Repeats are clamped into 1 to 7000: 70000 becomes 7000 and 0 becomes 1.
    TypeIntoCell(form, 2, 1, QStringLiteral("70000"));
    EXPECT_EQ(Row(form, 1), "1|1000|7000");
    TypeIntoCell(form, 2, 1, QStringLiteral("0"));
    EXPECT_EQ(Row(form, 1), "1|1000|1");
    // The editor takes digits only, at most ten for a duration.
    TypeIntoCell(form, 1, 1, QStringLiteral("12a345678901"));
    EXPECT_EQ(Row(form, 1), "1|1234567890|1");
    // Ten nines fit the ten-digit editor but are clamped to the largest duration, nine nines.
    TypeIntoCell(form, 1, 1, QStringLiteral("9999999999"));
    EXPECT_EQ(Row(form, 1), "1|999999999|1");
    EXPECT_EQ(form.Result(), "999999999");
}

TEST(PulseSequenceEditorForm, ToolbarAndEnterEditTheRowsAndRenumberThem) {
    TPulseSequenceEditorForm form(nullptr, TPulseSequenceOptions::PulseLevelItem());
    form.show();
    ASSERT_TRUE(form.Load("100 *2, 200, 300"));
    EXPECT_EQ(form.InsertAction()->toolTip(),
              QStringLiteral("inserts a new line at cursor position"));
    EXPECT_EQ(form.AddAction()->toolTip(),
              QStringLiteral("appends a new line at the end of the list"));
    EXPECT_EQ(form.DeleteAction()->toolTip(), QStringLiteral("deletes the current line"));
    TDatabaseGrid* grid = form.PulseEditor();
    const TDatabaseTable& table = grid->Table();

    grid->SelectCell(1, 2);
    // Insert puts an empty row at the current row 2 and renumbers the rows below it. Delete then
    // removes that empty, still-current row.
    form.InsertAction()->trigger();
    EXPECT_EQ(Row(form, 2), "2||");
    EXPECT_EQ(Row(form, 3), "3|200|1");
    form.DeleteAction()->trigger();
    EXPECT_EQ(Row(form, 2), "2|200|1");
    EXPECT_EQ(table.GetRecordCount(), 3);
    form.AddAction()->trigger();
    EXPECT_EQ(table.GetRecordCount(), 4);
    EXPECT_EQ(Row(form, 4), "4||");
    EXPECT_EQ(table.CurrentRow(), 4);
    // The empty row is left out of the result.
    EXPECT_EQ(form.Result(), "100 *2, 200, 300");

    // Enter: value to repeats, repeats to the next row's value, and past the
    // last row a new row.
    grid->setFocus();
    grid->SelectCell(1, 3);
    // From (1, 3), Enter steps to (2, 3), then to (1, 4), then to (2, 4). The fourth Enter passes
    // the last row's repeats and adds row 5.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(table.CurrentColumn(), 2);
    EXPECT_EQ(table.CurrentRow(), 3);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(table.CurrentColumn(), 1);
    EXPECT_EQ(table.CurrentRow(), 4);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(table.GetRecordCount(), 5);
    EXPECT_EQ(table.CurrentRow(), 5);
    EXPECT_EQ(Row(form, 5), "5||");
    EXPECT_TRUE(form.isVisible()) << "Enter in the table does not close the dialog";

    // Enter that closes a cell's editor moves on the same way: a sequence is
    // typed value, Enter, repeats, Enter.
    TypeIntoCell(form, 1, 5, QStringLiteral("900"));
    EXPECT_EQ(table.CurrentColumn(), 2);
    EXPECT_EQ(table.CurrentRow(), 5);
    TypeIntoCell(form, 2, 5, QStringLiteral("4"));
    EXPECT_EQ(table.CurrentColumn(), 1);
    EXPECT_EQ(table.CurrentRow(), 6);
    EXPECT_EQ(Row(form, 5), "5|900|4");
    // The empty rows are skipped, so only 900 *4 is appended.
    EXPECT_EQ(form.Result(), "100 *2, 200, 300, 900 *4");
}

TEST(PulseSequenceEditorForm, StatusLineWarnsAboveTheMaximum) {
    TPulseSequenceEditorForm tzx(nullptr, TPulseSequenceOptions::TzxPulseSequence());
    // 200 + 100 = 300 pulses is more than 255, so the TZX status is bold and red and OK is
    // refused. Deleting row 1 leaves 100 pulses.
    ASSERT_TRUE(tzx.Load("2168 *200, 667 *100"));
    EXPECT_EQ(tzx.StatusLine()->text(), QStringLiteral("2 lines, >255 pulses (max=255)"));
    EXPECT_TRUE(tzx.StatusLine()->font().bold());
    EXPECT_TRUE(tzx.StatusLine()->styleSheet().contains(QStringLiteral("red")));
    EXPECT_FALSE(tzx.OkButton()->isEnabled());
    // Deleting rows until the sequence fits lets OK through again.
    tzx.PulseEditor()->SelectCell(1, 1);
    tzx.DeleteAction()->trigger();
    EXPECT_EQ(tzx.StatusLine()->text(), QStringLiteral("1 lines, 100 pulses (max=255)"));
    EXPECT_FALSE(tzx.StatusLine()->font().bold());
    EXPECT_TRUE(tzx.OkButton()->isEnabled());

    TPulseSequenceEditorForm item(nullptr, TPulseSequenceOptions::PulseLevelItem());
    ASSERT_TRUE(item.Load("2168 *200, 667 *100"));
    // A pulse-level item has no limit: it flags the count as non-TZX and keeps OK enabled.
    EXPECT_EQ(item.StatusLine()->text(), QStringLiteral("2 lines, >255 (non-TZX!) pulses"));
    EXPECT_TRUE(item.OkButton()->isEnabled());
}

TEST(PulseSequenceEditorForm, SymbolStreamsChooseFromTheCallersSymbols) {
    const std::vector<std::string> symbols = {"#0: Pol.:Opposite as current; Pulses:2168",
                                              "#1: Pol.:Opposite as current; Pulses:667, 735"};
    TPulseSequenceEditorForm pilot(nullptr, TPulseSequenceOptions::GeneralizedPilotStream(symbols));
    pilot.show();
    ASSERT_TRUE(pilot.Load("#0 *8063, #1"));
    EXPECT_EQ(pilot.PulseEditor()->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Symbol"));
    // Model row 1 is table row 2, "#1". Its value cell shows the caller's text for symbol 1.
    EXPECT_EQ(pilot.PulseEditor()->model()->index(1, 1).data().toString(),
              QString::fromStdString(symbols[1]));
    EXPECT_EQ(pilot.Result(), "#0 *8063, #1");
    EXPECT_EQ(pilot.StatusLine()->text(), QStringLiteral("2 lines, >255 symbols"));
    // Choosing another symbol in the list changes the row's number.
    pilot.PulseEditor()->SelectCell(1, 2);
    QApplication::processEvents();
    ASSERT_NE(pilot.SymbolList(), nullptr);
    EXPECT_TRUE(pilot.SymbolList()->isVisible());
    // Choosing list entry "0" turns row 2 into #0.
    pilot.PulseEditor()->Table().LookupListChanged("0");
    EXPECT_EQ(pilot.Result(), "#0 *8063, #0");

    TPulseSequenceEditorForm data(nullptr, TPulseSequenceOptions::GeneralizedDataStream(symbols));
    ASSERT_TRUE(data.Load("#0, #1, #1, #0"));
    EXPECT_EQ(data.PulseEditor()->Table().GetRecordCount(), 4);
    EXPECT_EQ(data.Result(), "#0, #1, #1, #0");
}

TEST(PulseSequenceEditorForm, ALongTextOpensBehindTheProgressWindow) {
    std::string text;
    constexpr int kItems = 50000;
    for (int i = 0; i < kItems; ++i)
        text += i % 2 ? "1710, " : "855, ";
    ASSERT_GT(text.size(), 256u * 1024);
    TPulseSequenceEditorForm form(nullptr, TPulseSequenceOptions::PulseLevelItem());
    ASSERT_TRUE(form.Load(text));
    EXPECT_EQ(form.PulseEditor()->Table().GetRecordCount(), kItems);
    EXPECT_EQ(form.StatusLine()->text(), QStringLiteral("50000 lines, >255 (non-TZX!) pulses"));
    bool progressShown = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("TProgressbarForm") && window->isVisible()) progressShown = true;
    EXPECT_FALSE(progressShown) << "the progress window goes when the text is read";
    EXPECT_EQ(form.Result().size(), text.size() - 2);
}

TEST(EditPulseSequence, OkReplacesTheTextAndCancelLeavesIt) {
    std::string text = "2168, 2168, 667";
    WhenModal<TPulseSequenceEditorForm>([](TPulseSequenceEditorForm& form) {
        // Row 2 holds 667. Deleting it leaves "2168 *2", which is written back only on OK.
        form.PulseEditor()->SelectCell(1, 2);
        form.DeleteAction()->trigger();
        form.CancelButton()->click();
    });
    EXPECT_FALSE(EditPulseSequence(nullptr, text, TPulseSequenceOptions::PulseLevelItem()));
    EXPECT_EQ(text, "2168, 2168, 667");

    WhenModal<TPulseSequenceEditorForm>([](TPulseSequenceEditorForm& form) {
        form.PulseEditor()->SelectCell(1, 2);
        form.DeleteAction()->trigger();
        form.OkButton()->click();
    });
    EXPECT_TRUE(EditPulseSequence(nullptr, text, TPulseSequenceOptions::PulseLevelItem()));
    EXPECT_EQ(text, "2168 *2");
}

TEST(EditPulseSequence, OkTakesTheCellBeingTyped) {
    std::string text = "2168, 2168, 667";
    WhenModal<TPulseSequenceEditorForm>([](TPulseSequenceEditorForm& form) {
        TDatabaseGrid* grid = form.PulseEditor();
        grid->SelectCell(2, 2);
        // Model row 1, column 2 is the repeats cell of row 2. The typed 3 is still in the open
        // editor when the dialog is accepted.
        grid->edit(grid->model()->index(1, 2));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("3"));
        form.accept(); // as Alt+O would, without the editor losing the focus first
    });
    EXPECT_TRUE(EditPulseSequence(nullptr, text, TPulseSequenceOptions::PulseLevelItem()));
    EXPECT_EQ(text, "2168 *2, 667 *3");
}

TEST(EditPulseSequence, ATextTooLongForATableIsLeftAsItWas) {
    std::string text = "1 *999999999999999999";
    QString shown;
    WhenModal<QMessageBox>([&shown](QMessageBox& box) {
        shown = box.text();
        box.accept();
    });
    // The repeat count is too large for a table, so a message box shows
    // kPulseStringTooLongMessage, the call returns false and the text is kept unchanged.
    EXPECT_FALSE(EditPulseSequence(nullptr, text, TPulseSequenceOptions::PulseLevelItem()));
    EXPECT_EQ(text, "1 *999999999999999999");
    EXPECT_EQ(shown.toStdString(), kPulseStringTooLongMessage);
}

} // namespace
