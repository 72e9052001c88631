// SPDX-License-Identifier: GPL-3.0-or-later
// The main window the way a desktop user works it: the preview panel, the
// platform's keys, the modified mark in the caption, Save as and a damaged
// tape opened from the window.

#include "model/blocktypes.h"
#include "shell/aboutinfo.h"
#include "shell/fileio.h"
#include "support/sampletapes.h"
#include "support/scriptedhost.h"
#include "ui/blockpreview.h"
#include "ui/blockpreviewviews.h"
#include "ui/mainform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder, an in-memory settings store and a scripted host that
// answers the window's dialogs and questions. The main form is started in SetUp and destroyed in
// TearDown before the other members.
class DesktopWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Points the runtime directory into the temporary folder, so anything placed there during
        // a test stays inside that folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
        window = std::make_unique<Tmainform>(&store, &host);
        window->Start({});
        // Drawn at once, so that each step can be checked without waiting.
        window->Preview()->SetSettleDelay(0);
    }
    void TearDown() override {
        // Clears the modified flag first, so teardown always starts from an unmodified document
        // whatever the test did.
        window->Document().File().SetModified(false);
        window.reset();
    }
    // Three rounds of processEvents, so that work queued while earlier queued work runs is also
    // done.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // A failed write is only a non-fatal expectation, so the path is still returned and the test
    // goes on.
    std::string Write(const QString& name, const TByteBuffer& bytes) {
        std::string path = (folder.path() + "/" + name).toStdString();
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(path, bytes, error));
        return path;
    }
    // Returns the first row whose block name contains the text, or -1. The tests use the row after
    // a header's row to reach that header's data block.
    int RowOfName(const std::string& text) {
        const TSpectrumFile& file = window->SpectrumFile();
        for (int row = 0; row < file.Count(); ++row)
            if (file.GetBlockName(row).find(text) != std::string::npos) return row;
        return -1;
    }
    void Select(int row) {
        window->ApplySelection(TBlockSelection{row});
        Settle();
    }
    // Keys as the desktop delivers them, to the focused list of the active window.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sends the key to the block list, so the window's shortcuts fire only when ShowActive has
        // made the window active and given the list focus.
        QTest::keyClick(window->blocksListView(), static_cast<Qt::Key>(key), modifiers);
        Settle();
    }
    void ShowActive() {
        window->show();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        window->blocksListView()->setFocus();
        // Fails the test if the window never becomes active, because without that the later key
        // presses would not reach the window's shortcuts.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        Settle();
    }

    QTemporaryDir folder;
    TMemorySettingsStore store;
    TScriptedHost host;
    std::unique_ptr<Tmainform> window;
};

TEST_F(DesktopWindow, PreviewShowsListingPictureBytesAndValues) {
    ShowActive();
    window->Preview()->show();
    ASSERT_TRUE(window->OpenFile(
        QString::fromStdString(Write("p.tap", sampletapes::ProgramScreenAndCode())), true));
    TBlockPreview* preview = window->Preview();

    // The program's header: its lines and its variables, as tapeloom-cli basic lists them.
    Select(RowOfName("hello"));
    EXPECT_EQ(preview->Kind(), TPreviewKind::Basic);
    EXPECT_EQ(preview->TextView()->toPlainText(),
              QStringLiteral("  10 PRINT \"HELLO\"\n  20 GO TO 10\nVar a: Num = 5\n"));
    // The program's data block lists the lines without the variables line that its header shows.
    Select(RowOfName("Program data"));
    EXPECT_EQ(preview->TextView()->toPlainText(),
              QStringLiteral("  10 PRINT \"HELLO\"\n  20 GO TO 10\n"));

    // The block after the "title" header is the 256×192 screen.
    Select(RowOfName("title") + 1);
    EXPECT_EQ(preview->Kind(), TPreviewKind::Picture);
    QImage picture = preview->PictureView()->Image();
    EXPECT_EQ(picture.size(), QSize(256, 192));

    // The data block that follows the "code" header.
    int code = RowOfName("code") + 1;
    Select(code);
    // A CODE file shows as Z80 code, and as bytes on request.
    EXPECT_EQ(preview->Kind(), TPreviewKind::Disassembly);
    preview->ShowAsCode(false);
    EXPECT_EQ(preview->Kind(), TPreviewKind::Bytes);
    QAbstractItemModel* dump = preview->DumpView()->model();
    EXPECT_EQ(dump->rowCount(), 19); // 300 bytes, 16 a line
    EXPECT_TRUE(
        dump->data(dump->index(1, 0)).toString().startsWith(QStringLiteral("0010  70 77 7E 85")))
        << dump->data(dump->index(1, 0)).toString().toStdString();

    // Looks for the first file-information block from row 0 on; the preview shows it as values.
    Select(window->SpectrumFile().FindBlockOfType(0, btFileInfo));
    EXPECT_EQ(preview->Kind(), TPreviewKind::Values);
    EXPECT_FALSE(preview->TextView()->toPlainText().isEmpty());

    // Hidden, the panel draws nothing while the selection moves, and never changes the list.
    preview->hide();
    Settle();
    long drawn = preview->Refreshes();
    for (int row = 0; row < window->SpectrumFile().Count(); ++row)
        Select(row);
    EXPECT_EQ(preview->Refreshes(), drawn);
    EXPECT_FALSE(window->SpectrumFile().Modified());
    // Shown again, it catches up with the selection.
    preview->show();
    Settle();
    EXPECT_GT(preview->Refreshes(), drawn);
}

TEST_F(DesktopWindow, PlatformKeysUndoRedoAndDelete) {
    EXPECT_EQ(window->Action("EditUndoAction")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))}));
    EXPECT_EQ(window->Action("EditRedoAction")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                   QKeySequence(QStringLiteral("Ctrl+Y"))}));
    EXPECT_EQ(window->Action("EditDeleteAction")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete)}));

    ShowActive();
    ASSERT_TRUE(window->OpenFile(
        QString::fromStdString(Write("k.tap", sampletapes::ProgramScreenAndCode())), true));
    int count = window->SpectrumFile().Count();
    Select(RowOfName("code"));
    // Delete removes the selected block. Ctrl+Z puts it back, Ctrl+Shift+Z removes it again, and
    // the final Ctrl+Z leaves the deletion on the redo stack.
    Press(Qt::Key_Delete);
    EXPECT_EQ(window->SpectrumFile().Count(), count - 1);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->SpectrumFile().Count(), count);
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->SpectrumFile().Count(), count - 1);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->SpectrumFile().Count(), count);
    // Ctrl+Y redoes, as on the desktop; with nothing to redo it deletes nothing.
    Select(RowOfName("title"));
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window->SpectrumFile().Count(), count - 1);
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window->SpectrumFile().Count(), count - 1);
    EXPECT_GE(RowOfName("title"), 0);
    // Delete in the preview's text deletes nothing.
    window->Preview()->show();
    Settle();
    Select(RowOfName("hello"));
    QTest::keyClick(window->Preview()->TextView(), Qt::Key_Delete);
    Settle();
    EXPECT_EQ(window->SpectrumFile().Count(), count - 1);
    // In a text field of the window Delete edits the text.
    auto* field = new QLineEdit(QStringLiteral("abc"), window->statusBar());
    window->statusBar()->addWidget(field);
    field->show();
    field->setFocus();
    field->setCursorPosition(0);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(field->text(), QStringLiteral("bc"));
    EXPECT_EQ(window->SpectrumFile().Count(), count - 1);
    delete field;
}

TEST_F(DesktopWindow, CaptionMarkFollowsUndoBackToTheSavedState) {
    std::string path = Write("c.tap", sampletapes::ProgramScreenAndCode());
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(path), true));
    Settle();
    // The caption is the program name, four spaces and the path in brackets, with "*" before the
    // path while the file is modified.
    QString clean = QString::fromStdString("Tapeloom    [" + path + "]");
    QString marked = QString::fromStdString("Tapeloom    [*" + path + "]");
    EXPECT_EQ(window->windowTitle(), clean);

    Select(RowOfName("code"));
    window->Action("EditDeleteAction")->trigger();
    Settle();
    EXPECT_EQ(window->windowTitle(), marked);
    // A second change of another kind is a second undo step.
    Select(RowOfName("title"));
    // Moving a block up is a separate undo step, so the first undo keeps the mark and only the
    // second undo returns to the clean caption, an empty modified field and a disabled Save.
    window->Action("EditMoveUpAction")->trigger();
    Settle();
    window->Action("EditUndoAction")->trigger();
    Settle();
    EXPECT_EQ(window->windowTitle(), marked); // the deletion is still there
    window->Action("EditUndoAction")->trigger();
    Settle();
    EXPECT_EQ(window->windowTitle(), clean);
    EXPECT_EQ(window->StatusField(QStringLiteral("ModifiedInfoLabel"))->text(), QString());
    EXPECT_FALSE(window->Action("FileSaveAction")->isEnabled());
    window->Action("EditRedoAction")->trigger();
    Settle();
    EXPECT_EQ(window->windowTitle(), marked);

    // Saved there, undo past it marks the file again and redo clears it.
    ASSERT_TRUE(window->Document().Save());
    Settle();
    EXPECT_EQ(window->windowTitle(), clean);
    window->Action("EditUndoAction")->trigger();
    Settle();
    EXPECT_EQ(window->windowTitle(), marked);
    window->Action("EditRedoAction")->trigger();
    Settle();
    EXPECT_EQ(window->windowTitle(), clean);
}

TEST_F(DesktopWindow, TipsStartWithACapital) {
    // Only tips that begin with a letter are checked; empty tips and tips that start with a digit
    // or a sign are skipped.
    for (QAction* action : window->findChildren<QAction*>()) {
        for (const QString& tip : {action->statusTip(), action->toolTip()})
            if (!tip.isEmpty() && tip.at(0).isLetter())
                EXPECT_TRUE(tip.at(0).isUpper())
                    << action->objectName().toStdString() << ": " << tip.toStdString();
    }
}

TEST_F(DesktopWindow, AboutTellsVersionLicenceAndLibraries) {
    QString shown;
    // The zero-delay timer runs while the About box is shown. It finds the box by its object name,
    // copies its text and accepts it, so trigger returns.
    QTimer::singleShot(0, window.get(), [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box && box->objectName() == QStringLiteral("AboutBox")) {
                shown = box->text();
                box->accept();
            }
    });
    window->Action("AboutAction")->trigger();
    EXPECT_TRUE(shown.contains(QString::fromStdString("Tapeloom " + ProgramVersion())))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Licence"))) << shown.toStdString();
    // Uses qVersion, so the expected text is the Qt version loaded at run time.
    for (const QString& library :
         {QStringLiteral("Qt ") + QString::fromLatin1(qVersion()), QStringLiteral("zlib "),
          QStringLiteral("libarchive "), QStringLiteral("libdeflate ")})
        EXPECT_TRUE(shown.contains(library))
            << library.toStdString() << " in " << shown.toStdString();
}

TEST_F(DesktopWindow, SaveAsFromTheWindowAndADamagedTape) {
    std::string path = Write("s.tap", sampletapes::ProgramScreenAndCode());
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(path), true));
    // The scripted host answers the Save as dialog with this name and the TZX type. The window
    // adds ".tzx", and the status bar then shows the new file type.
    host.saveName = (folder.path() + "/renamed").toStdString();
    host.saveType = ftTzx;
    window->Action("FileSaveAsAction")->trigger();
    Settle();
    std::string written = host.saveName.value() + ".tzx";
    EXPECT_EQ(window->Document().Name().FileName(), written);
    EXPECT_EQ(window->StatusField(QStringLiteral("FileTypeInfoLabel"))->text(),
              QStringLiteral("*.tzx-file"));
    const TSpectrumFile& file = window->SpectrumFile();
    std::string info = file.GetBlockInfo(file.FindBlockOfType(0, btFileInfo));
    // The file-information block is expected to contain the written file's size in bytes.
    EXPECT_NE(info.find(std::to_string(ReadWholeFile(written).bytes.Size())), std::string::npos)
        << info;

    // The tape cut inside its last block: the five blocks before it are offered.
    TByteBuffer cut = sampletapes::ProgramScreenAndCode();
    // Cutting 20 bytes from the end breaks the last block. The host answers Yes to keeping the
    // blocks read before the error, and the kept tape opens marked as modified under its bare file
    // name.
    cut.resize(cut.size() - 20);
    std::string damaged = Write("damaged.tap", cut);
    host.answers = {TPromptAnswer::Yes};
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(damaged), true));
    Settle();
    EXPECT_NE(host.questions.back().find("Keep the 5 blocks read before the error?"),
              std::string::npos);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tapeloom    [*damaged.tap]"));
    // The "code" header is now the last block, because its data block was lost in the cut.
    EXPECT_EQ(RowOfName("code") + 1, window->SpectrumFile().Count());
}

} // namespace
