// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/blockcontentform.h"
#include "ui/bufferform.h"
#include "ui/byteeditor.h"
#include "ui/bytesequenceform.h"

#include "model/userprompt.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The model column that holds offset +0; the columns before it hold the address and those after
// the last byte hold the text.
constexpr int kFirstByte = TByteEditorModel::kFirstByteColumn;

TByteBuffer Bytes(std::string_view text) {
    // Each character becomes one byte, so escapes such as "\x01" give single raw bytes.
    return TByteBuffer(text.begin(), text.end());
}

QString Cell(const TByteEditor& editor, int row, int column, int role = Qt::DisplayRole) {
    return editor.model()->index(row, column).data(role).toString();
}

QVariant CellData(const TByteEditor& editor, int row, int column, int role) {
    return editor.model()->index(row, column).data(role);
}

// Runs action on the next modal dialog once it is shown.
void OnNextModal(std::function<void(QWidget*)> action) {
    // The zero timer is queued before the call that opens the dialog and fires inside that
    // dialog's exec loop, when the dialog is the active modal widget; an ASSERT failing here
    // leaves only the lambda, not the test.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

// Press and release go straight to the viewport at the centre of the cell; for other event types,
// such as a double click, only that one event is sent, so callers send a press first.
void Click(TByteEditor& editor, int row, int column, Qt::KeyboardModifiers modifiers = {},
           QEvent::Type type = QEvent::MouseButtonPress) {
    const QPoint at = editor.visualRect(editor.model()->index(row, column)).center();
    // Item views take mouse input on their viewport, not on the view itself, so the events are
    // aimed there.
    QMouseEvent event(type, at, editor.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(editor.viewport(), &event);
    if (type == QEvent::MouseButtonPress) {
        QMouseEvent release(QEvent::MouseButtonRelease, at, editor.viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(editor.viewport(), &release);
    }
}

void Key(TByteEditor& editor, int key, Qt::KeyboardModifiers modifiers = {}) {
    // Only the key press is sent; the editor is expected to act on the press alone.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&editor, &press);
}

struct ShownEditor {
    // The editor is sized and shown so visualRect gives real cell geometry for the mouse events;
    // the default start address is 16384, 0x4000 in hex.
    ShownEditor(TByteBuffer bytes, std::int64_t startAddress = 16384) {
        editor.resize(600, 300);
        editor.SetDataBlock(std::move(bytes));
        editor.SetStartAddress(startAddress);
        editor.SetPrompt(&prompt);
        editor.show();
    }
    TByteEditor editor;
    // This prompt answers Yes to every question and keeps the text of each question and message,
    // one per line.
    TFixedPrompt prompt{TPromptAnswer::Yes};
};

TEST(ByteEditorWidget, NineBytesInHexWithSelectionAndAreas) {
    ShownEditor shown(Bytes("ABCDEFGH\x01"));
    TByteEditor& editor = shown.editor;
    QStatusBar statusBar;
    editor.SetStatusBar(&statusBar);
    editor.SetDisplayMode(bd_hexadecimal);
    // Eight bytes go to a row, so nine bytes take two rows, and the columns are address, eight
    // bytes and text.
    ASSERT_EQ(editor.model()->rowCount(), 2);
    ASSERT_EQ(editor.model()->columnCount(), 10);
    EXPECT_EQ(editor.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("address"));
    EXPECT_EQ(editor.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("+0"));
    EXPECT_EQ(editor.model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("+7"));
    EXPECT_EQ(editor.model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("text"));
    EXPECT_EQ(editor.columnWidth(0), 60);
    EXPECT_EQ(editor.columnWidth(4), 40);
    EXPECT_EQ(editor.columnWidth(9), 110);
    // In hex mode the address is hex too: the second row starts at 16384 + 8 = 0x4008.
    EXPECT_EQ(Cell(editor, 1, 0), QStringLiteral("4008"));
    EXPECT_EQ(Cell(editor, 0, kFirstByte), QStringLiteral("41"));
    EXPECT_EQ(Cell(editor, 1, kFirstByte), QStringLiteral("01"));
    // Cells past the last byte are empty.
    EXPECT_EQ(Cell(editor, 1, kFirstByte + 1), QString());
    EXPECT_EQ(Cell(editor, 0, 9), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(statusBar.currentMessage(), QStringLiteral("9 bytes"));

    editor.SetSelectionColor(QColor(0, 0, 200));
    // The area starts at byte 6; its text colour is red and its background yellow, as the checks
    // on byte 6 show.
    editor.SetAreas({{6, 2, {255, 0, 0}, {255, 255, 0}}});
    // Both ends count: bytes 2 to 4 are 0x4002 to 0x4004, three bytes, as the status bar says.
    editor.SetSelection(2, 4);
    EXPECT_EQ(statusBar.currentMessage(),
              QStringLiteral("9 bytes;  selected byte(s): 4002...4004 (=3 bytes)"));
    EXPECT_EQ(CellData(editor, 0, kFirstByte + 3, Qt::BackgroundRole).value<QColor>(),
              QColor(0, 0, 200));
    EXPECT_TRUE(CellData(editor, 0, kFirstByte + 3, Qt::FontRole).value<QFont>().bold());
    // Byte 1 is outside both the selection and the area, so no background is set and the view's
    // default is used.
    EXPECT_FALSE(CellData(editor, 0, kFirstByte + 1, Qt::BackgroundRole).isValid());
    EXPECT_EQ(CellData(editor, 0, kFirstByte + 6, Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 0));
    EXPECT_EQ(CellData(editor, 0, kFirstByte + 6, Qt::ForegroundRole).value<QColor>(),
              QColor(255, 0, 0));

    // Under the mouse pointer the selected bytes are bold and underlined on
    // the window's colours.
    const QPoint over = editor.visualRect(editor.model()->index(0, kFirstByte)).center();
    // Moving the mouse over row 0 makes it the hover row; selected bytes there lose the selection
    // background and get bold and underline.
    QMouseEvent move(QEvent::MouseMove, over, editor.viewport()->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(editor.viewport(), &move);
    ASSERT_EQ(editor.HoverRow(), 0);
    const QFont hovered = CellData(editor, 0, kFirstByte + 3, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(hovered.bold());
    EXPECT_TRUE(hovered.underline());
    EXPECT_FALSE(CellData(editor, 0, kFirstByte + 3, Qt::BackgroundRole).isValid());
}

TEST(ByteEditorWidget, ClicksKeysAndSelectAll) {
    // Forty bytes make five rows of eight, so row 1 column +4 is byte 12.
    ShownEditor shown(TByteBuffer(40));
    TByteEditor& editor = shown.editor;
    int selectionSignals = 0;
    QObject::connect(&editor, &TByteEditor::SelectionChanged, [&] { ++selectionSignals; });
    Click(editor, 0, kFirstByte + 3);
    EXPECT_EQ(editor.Core().SelStart(), 3);
    EXPECT_EQ(editor.Core().SelStop(), 3);
    // Shift keeps the anchor at 3 and moves the end to byte 12.
    Click(editor, 1, kFirstByte + 4, Qt::ShiftModifier);
    EXPECT_EQ(editor.Core().SelStart(), 3);
    EXPECT_EQ(editor.Core().SelStop(), 12);
    EXPECT_EQ(selectionSignals, 2);
    // The address and text columns select nothing.
    Click(editor, 2, 0);
    Click(editor, 2, 9);
    EXPECT_EQ(editor.Core().SelStop(), 12);
    Key(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor.Core().SelCount(), 40);
    Click(editor, 1, kFirstByte + 2);
    // From byte 10, Shift+Down stretches to byte 23, the last byte of row 2.
    Key(editor, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(editor.Core().SelStart(), 10);
    EXPECT_EQ(editor.Core().SelStop(), 23);
    // Down without Shift drops the selection altogether.
    Key(editor, Qt::Key_Down);
    EXPECT_FALSE(editor.Core().SelectionValid());
}

TEST(ByteEditorWidget, EnterChangesOneValueInAscii) {
    ShownEditor shown(Bytes("ABCD"));
    TByteEditor& editor = shown.editor;
    editor.SetDisplayMode(bd_ascii);
    Click(editor, 0, kFirstByte + 2);
    QString title, label, shownValue;
    OnNextModal([&](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(input, nullptr);
        title = input->windowTitle();
        label = input->labelText();
        shownValue = input->textValue();
        input->setTextValue(QStringLiteral("#200"));
        input->accept();
    });
    // Return opens the value box on the current byte; the answer queued just above fills it in.
    Key(editor, Qt::Key_Return);
    EXPECT_EQ(title, QStringLiteral("Change value (ascii)"));
    // The label shows the address in decimal in ASCII mode: 16384 + 2 = 16386.
    EXPECT_EQ(label, QStringLiteral("new value for address 16386:"));
    EXPECT_EQ(shownValue, QStringLiteral("C"));
    EXPECT_EQ(editor.DataBlock()[2], 200);
    // In ASCII mode a byte without a printable character is shown as '#' and its decimal value.
    EXPECT_EQ(Cell(editor, 0, kFirstByte + 2), QStringLiteral("#200"));
    // The row cursor stays where it was.
    EXPECT_EQ(editor.currentIndex().row(), 0);

    // A double click changes the value too; an answer out of range changes nothing.
    OnNextModal([&](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(input, nullptr);
        // 256 does not fit in a byte, so the box's answer is dropped and the byte keeps 'B'.
        input->setTextValue(QStringLiteral("#256"));
        input->accept();
    });
    // The single click first moves the selection to byte 1, because the double-click event is sent
    // on its own.
    Click(editor, 0, kFirstByte + 1);
    Click(editor, 0, kFirstByte + 1, {}, QEvent::MouseButtonDblClick);
    EXPECT_EQ(editor.DataBlock()[1], 'B');
}

TEST(ByteEditorWidget, ReadOnlyEditorOpensNoValueBoxAndDeletesNothing) {
    ShownEditor shown(Bytes("ABCD"));
    TByteEditor& editor = shown.editor;
    editor.SetDenied(true);
    Click(editor, 0, kFirstByte + 1);
    ASSERT_EQ(editor.Core().SelCount(), 1);
    // Were a box opened, exec would wait here for an answer that never comes.
    Key(editor, Qt::Key_Return);
    Click(editor, 0, kFirstByte + 1, {}, QEvent::MouseButtonDblClick);
    Key(editor, Qt::Key_Delete);
    editor.InsertBuffer();
    EXPECT_EQ(editor.DataBlock(), Bytes("ABCD"));
    // The empty questions show that Delete was refused without even asking.
    EXPECT_EQ(shown.prompt.questions, "");
}

TEST(ByteEditorWidget, DeleteAsksFirst) {
    ShownEditor shown(Bytes("ABCDEF"));
    TByteEditor& editor = shown.editor;
    // A prompt that answers No, put in place for the first Delete only.
    TFixedPrompt no(TPromptAnswer::No);
    editor.SetPrompt(&no);
    editor.SetSelection(1, 2);
    Key(editor, Qt::Key_Delete);
    EXPECT_EQ(no.questions, "Do you really want to delete the selected bytes?\n");
    EXPECT_EQ(editor.DataSize(), 6);
    editor.SetPrompt(&shown.prompt);
    Key(editor, Qt::Key_Delete);
    // Bytes 1 and 2 ('B' and 'C') are removed, leaving "ADEF", and the selection goes with them.
    EXPECT_EQ(editor.DataBlock(), Bytes("ADEF"));
    EXPECT_FALSE(editor.Core().SelectionValid());
}

TEST(ByteEditorWidget, BufferDialogInsertsRepeatedBytesAndRefusesBadOnes) {
    ShownEditor shown({1, 2, 3});
    TByteEditor& editor = shown.editor;
    editor.SetDisplayMode(bd_hexadecimal);
    editor.SetSelection(1, 1);
    QString caption;
    OnNextModal([&](QWidget* modal) {
        auto* form = qobject_cast<TBufferForm*>(modal);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        // In hexadecimal mode "100" is not a byte, so OK shows the error message and the form
        // stays open.
        form->SequenceEdit()->setText(QStringLiteral("100"));
        form->OkButton()->click(); // refused, stays open
        EXPECT_TRUE(form->isVisible());
        // "0A 1b \"AB\"" gives 10, 27, 65, 66; two repetitions make 8 bytes, put in before byte 1,
        // and the new selection covers them: 1 to 8.
        form->SequenceEdit()->setText(QStringLiteral("0A 1b \"AB\""));
        form->RepetitionsEdit()->setValue(2);
        form->OkButton()->click();
    });
    editor.InsertBuffer();
    EXPECT_EQ(caption, QStringLiteral("Insert a buffer (hexadecimal)..."));
    EXPECT_EQ(shown.prompt.messages, "Error in byte sequence!\n");
    EXPECT_EQ(editor.DataBlock(), (TByteBuffer{1, 10, 27, 65, 66, 10, 27, 65, 66, 2, 3}));
    EXPECT_EQ(editor.Core().SelLow(), 1);
    EXPECT_EQ(editor.Core().SelHigh(), 8);

    // More than fits is refused before anything is built.
    shown.prompt.messages.clear();
    editor.SetDisplayMode(bd_ascii);
    OnNextModal([&](QWidget* modal) {
        auto* form = qobject_cast<TBufferForm*>(modal);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        // 2000 characters times kMaxRepetitions is more than the editor takes, so OK refuses
        // before any bytes are built, and reject closes the form with the data unchanged.
        form->SequenceEdit()->setText(QString(2000, QLatin1Char('x')));
        form->RepetitionsEdit()->setValue(kMaxRepetitions);
        form->OkButton()->click();
        EXPECT_TRUE(form->isVisible());
        form->reject();
    });
    editor.AddBuffer();
    EXPECT_EQ(caption, QStringLiteral("Add a buffer (ascii)..."));
    EXPECT_EQ(shown.prompt.messages, std::string(kEditorFullMessage) + "\n");
    EXPECT_EQ(editor.DataSize(), 11);
}

TEST(ByteEditorWidget, FindBytesAndFindNext) {
    ShownEditor shown(Bytes("xAB\"AB\"AB"));
    TByteEditor& editor = shown.editor;
    editor.SetDisplayMode(bd_ascii);
    // The bytes run x A B " A B " A B; the selected "AB" at 1 to 2 fills the search box.
    editor.SetSelection(1, 2);
    QString memoText, caption, hexText;
    OnNextModal([&](QWidget* modal) {
        auto* form = qobject_cast<TByteSequenceForm*>(modal);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        memoText = form->Memo()->toPlainText();
        EXPECT_TRUE(form->ModeButton(smCharacters)->isChecked());
        // Switching the box to hex turns the quoted characters into "41 42".
        form->ModeButton(smHexadecimal)->click();
        hexText = form->Memo()->toPlainText();
        // "41 42 22" is A, B and a quote; the match at 1 to 3 begins where the selection begins
        // and is passed over, and 4 to 6 is chosen.
        form->Memo()->setPlainText(QStringLiteral("41 42 22"));
        form->OkButton()->click();
    });
    editor.FindBytes();
    EXPECT_EQ(caption, QStringLiteral("Find bytes ..."));
    EXPECT_EQ(memoText, QStringLiteral("\"AB\""));
    EXPECT_EQ(hexText, QStringLiteral("41 42"));
    EXPECT_EQ(editor.Core().SelLow(), 4);
    EXPECT_EQ(editor.Core().SelHigh(), 6);
    // After 4 to 6 only "AB" remains, with no quote after it, so Find Next reports there are no
    // more.
    editor.FindNext();
    EXPECT_EQ(shown.prompt.messages, "No further occurrences found!\n");
    editor.FindSequence(Bytes("zz"));
    EXPECT_EQ(shown.prompt.messages, "No further occurrences found!\nSequence not found!\n");
    // An empty sequence does nothing and says nothing.
    editor.FindSequence({});
    EXPECT_EQ(editor.Core().SelLow(), 4);
    EXPECT_EQ(shown.prompt.messages, "No further occurrences found!\nSequence not found!\n");
}

TEST(ByteEditorWidget, FilesInAndOut) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString textFile = folder.filePath(QStringLiteral("lines.txt"));
    {
        QFile file(textFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one\r\ntwo\n");
    }
    ShownEditor shown({});
    TByteEditor& editor = shown.editor;
    // Read as it is, the file gives all nine bytes, line ends included.
    ASSERT_TRUE(editor.ReadFileNamed(textFile));
    EXPECT_EQ(editor.DataBlock(), Bytes("one\r\ntwo\n"));
    EXPECT_EQ(editor.FileName(), textFile);
    editor.Core().SetTextMode(true);
    // In text mode each line ends in a single CR and the final line end is dropped: "one\rtwo", 7
    // bytes.
    ASSERT_TRUE(editor.ReadFileNamed(textFile));
    EXPECT_EQ(editor.DataBlock(), Bytes("one\rtwo"));
    editor.SetSelection(3, 3);
    // The 7 bytes go in before byte 3, making 14 bytes, and the selection covers 3 to 9.
    ASSERT_TRUE(editor.InsertFileNamed(textFile));
    EXPECT_EQ(editor.DataBlock(), Bytes("oneone\rtwo\rtwo"));
    EXPECT_EQ(editor.Core().SelLow(), 3);
    EXPECT_EQ(editor.Core().SelHigh(), 9);
    // The 7 bytes are added at the old end, making 21 bytes, and the selection starts at 14.
    ASSERT_TRUE(editor.AddFileNamed(textFile));
    EXPECT_EQ(editor.DataSize(), 21);
    EXPECT_EQ(editor.Core().SelLow(), 14);

    const QString saved = folder.filePath(QStringLiteral("part.bin"));
    // Both ends count, so 0 to 2 saves "one".
    editor.SetSelection(0, 2);
    ASSERT_TRUE(editor.SaveSelectionNamed(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("one"));

    EXPECT_FALSE(editor.ReadFileNamed(folder.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(shown.prompt.messages, "File could not be read!\n");
    EXPECT_FALSE(editor.SaveSelectionNamed(folder.filePath(QStringLiteral("no/such/folder/x"))));
    EXPECT_EQ(editor.DataSize(), 21);
    // Once denied, adding is refused and the size stays 21.
    editor.SetDenied(true);
    EXPECT_FALSE(editor.AddFileNamed(textFile));
    EXPECT_EQ(editor.DataSize(), 21);
}

TEST(BlockContentForm, ShowsBytesReadOnlyAndSwitchesModes) {
    EXPECT_EQ(TBlockContentForm::CaptionFor(7, 7), QStringLiteral("Block no. 7 ..."));
    EXPECT_EQ(TBlockContentForm::CaptionFor(2, 5), QStringLiteral("Blocks no. 2 to 5 ..."));
    TBlockContentForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Show block as bytes..."));
    EXPECT_EQ(form.DisplayModeButton()->text(), QStringLiteral("Display Mode"));
    EXPECT_EQ(form.HexadecimalAction()->text(), QStringLiteral("&Hexadecimal"));
    int rows = 0;
    QString caption, firstCell;
    bool denied = false;
    bool iconFollows = false;
    OnNextModal([&](QWidget* modal) {
        // The form itself is the modal widget, so Execute runs it modally and returns only after
        // the OK click.
        ASSERT_EQ(modal, &form);
        caption = form.windowTitle();
        rows = form.Editor()->model()->rowCount();
        denied = form.Editor()->Denied();
        form.HexadecimalAction()->trigger();
        firstCell = form.Editor()->model()->index(0, kFirstByte).data().toString();
        iconFollows = form.DisplayModeButton()->icon().cacheKey() ==
                      form.HexadecimalAction()->icon().cacheKey();
        form.OkButton()->click();
    });
    // Nine bytes of 255 make two rows; the editor is read-only, and in hex the first byte shows as
    // "FF".
    form.Execute(TByteBuffer(9, 255), 3, 3);
    EXPECT_EQ(caption, QStringLiteral("Block no. 3 ..."));
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(denied);
    EXPECT_EQ(firstCell, QStringLiteral("FF"));
    EXPECT_TRUE(iconFollows);
    // Once Execute has returned, the editor is empty again.
    EXPECT_EQ(form.Editor()->DataSize(), 0);
}

} // namespace
