// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's flows around a save: the header changer after the save
// question, the selection across a save, the question after opening an
// archive member, and a file whose name misleads about its type.

#include "formats/loadsave.h"
#include "mainwindowfixture.h"
#include "model/blocktypes.h"
#include "shell/fileio.h"
#include "support/archivewriter.h"
#include "support/sampletapes.h"
#include "ui/headerchangerform.h"
#include "ui/mainform.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Every test opens the window first; both overwrite confirmations are set to raYes, so a save goes
// ahead without adding a question to the host.
class MainWindowFlows : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        // Saves replace the file without asking.
        window->Settings().Options.ConfirmOverwritingFiles = raYes;
        window->Settings().Options.ConfirmOverwritingBackupFiles = raYes;
    }
    // Writes the bytes into the fixture's folder and returns the path; a failed write only records
    // a test failure, and the path is still returned.
    std::string Write(const QString& name, const TByteBuffer& bytes) {
        std::string path = (folder.path() + "/" + name).toStdString();
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(path, bytes, error));
        return path;
    }
    // Returns the first row whose name contains the text, or -1 when no row does.
    int RowOfName(const std::string& text) {
        for (int row = 0; row < File().Count(); ++row)
            if (File().GetBlockName(row).find(text) != std::string::npos) return row;
        return -1;
    }
    // Runs the events that are pending once, so that work queued by an action has run before the
    // checks.
    void Settle() { QApplication::processEvents(); }
};

// A program that starts at line 0, and some code.
TByteBuffer LineZeroProgramAndCode() {
    using namespace sampletapes;
    // Two records, each a header with flag 0 followed by its data with flag 255: a program named x
    // holding BasicProgram(), then a four-byte code block named c.
    TByteBuffer tape;
    TByteBuffer program = BasicProgram();
    AddRecord(
        tape, 0,
        Header(0, "x", static_cast<int>(program.size()), 0, static_cast<int>(program.size())));
    AddRecord(tape, 255, program);
    AddRecord(tape, 0, Header(3, "c", 4, 32768, 32768));
    AddRecord(tape, 255, TByteBuffer{1, 2, 3, 4});
    return tape;
}

TEST_F(MainWindowFlows, HeaderChangerAfterSavingConvertsTheSelectionItStartedWith) {
    ASSERT_TRUE(
        window->OpenFile(QString::fromStdString(Write("x.tap", LineZeroProgramAndCode())), true));
    const int program = RowOfName("PROGR \"x\"");
    ASSERT_GE(program, 0);
    ASSERT_EQ(File().GetBlockType(program), btProgramLineHeader);
    // A change, so that the header changer first asks to save.
    window->ApplySelection(TBlockSelection{RowOfName("\"c\"") + 1});
    window->Action("EditDeleteAction")->trigger();
    ASSERT_TRUE(File().Modified());
    const int stepsBefore = window->Undo().List().Count();

    TBlockSelection selection{program, program + 1};
    selection.focused = program;
    window->ApplySelection(selection);
    window->setbuttonstates();
    ASSERT_TRUE(window->Action("HeaderChangerAction")->isEnabled());
    host.answers = {TPromptAnswer::Yes};
    bool shown = false;
    WhenShown<THeaderChangerForm>(
        [](THeaderChangerForm& form) {
            // The row for family hfDsk is hfDsk - 1.
            form.FamilyList()->setCurrentRow(hfDsk - 1);
            form.OkButton()->click();
        },
        &shown);
    window->Action("HeaderChangerAction")->trigger();
    EXPECT_TRUE(shown);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].find("has been changed. Do you want to save it?"),
              std::string::npos);
    EXPECT_EQ(File().GetBlockType(program), btPlus3ProgramLineHeader)
        << File().GetBlockName(program);
    EXPECT_NE(File().GetBlockName(program).find("LINE 0"), std::string::npos)
        << File().GetBlockName(program);
    EXPECT_EQ(window->CurrentSelection().Rows(), (std::vector<int>{program, program + 1}));
    EXPECT_EQ(window->Undo().List().Count(), stepsBefore + 1);
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().GetBlockType(program), btProgramLineHeader);
    window->Action("EditRedoAction")->trigger();
    ASSERT_EQ(File().GetBlockType(program), btPlus3ProgramLineHeader);

    // Converting what is converted already changes nothing: no undo step.
    window->ApplySelection(selection);
    // The undo count, the pending code and the redo state are captured, so that a second
    // conversion can be shown to leave all three alone.
    const int steps = window->Undo().List().Count();
    const int pending = window->Undo().PendingCode();
    const bool couldRedo = window->Undo().CanRedo();
    WhenShown<THeaderChangerForm>([](THeaderChangerForm& form) {
        form.FamilyList()->setCurrentRow(hfDsk - 1);
        form.OkButton()->click();
    });
    window->Action("HeaderChangerAction")->trigger();
    EXPECT_EQ(window->Undo().List().Count(), steps);
    EXPECT_EQ(window->Undo().PendingCode(), pending);
    EXPECT_EQ(window->Undo().CanRedo(), couldRedo);
    EXPECT_EQ(window->CurrentSelection().Rows(), (std::vector<int>{program, program + 1}));
}

// After a delete has marked the file as changed, a plain save keeps the selected rows and the
// focused row. After a move-down, Save As into the same TAP type also keeps them.
TEST_F(MainWindowFlows, ASaveKeepsTheSelectionAndTheCurrentRow) {
    ASSERT_TRUE(window->OpenFile(
        QString::fromStdString(Write("k.tap", sampletapes::ProgramScreenAndCode())), true));
    // The block after the "code" header is deleted, so there is something to save.
    window->ApplySelection(TBlockSelection{RowOfName("code") + 1});
    window->Action("EditDeleteAction")->trigger();
    ASSERT_TRUE(File().Modified());
    const int title = RowOfName("title");
    TBlockSelection selection{title, title + 1};
    selection.focused = title + 1;
    window->ApplySelection(selection);
    window->Action("FileSaveAction")->trigger();
    Settle();
    ASSERT_FALSE(File().Modified());
    EXPECT_EQ(window->CurrentSelection().Rows(), (std::vector<int>{title, title + 1}));
    EXPECT_EQ(window->CurrentSelection().focused, title + 1);

    // Save as into the same type keeps the list, and so its selection.
    window->ApplySelection(TBlockSelection{RowOfName("hello")});
    window->Action("EditMoveDownAction")->trigger();
    ASSERT_TRUE(File().Modified());
    // Moving "hello" down can shift the "title" rows, so they are looked up again.
    const int moved = RowOfName("title");
    selection = TBlockSelection{moved, moved + 1};
    selection.focused = moved;
    window->ApplySelection(selection);
    // The host answers the save-as dialog with this name and the TAP type.
    host.saveName = (folder.path() + "/copy.tap").toStdString();
    host.saveType = ftTap;
    window->Action("FileSaveAsAction")->trigger();
    Settle();
    ASSERT_EQ(window->Document().Name().FileName(), *host.saveName);
    EXPECT_EQ(window->CurrentSelection().Rows(), (std::vector<int>{moved, moved + 1}));
    EXPECT_EQ(window->CurrentSelection().focused, moved);
}

// Opening another file after an archive member asks nothing while the member is unchanged. Once a
// block has been deleted it asks to save into the temp file folder, and No drops the change. Run
// file asks to save the member to disk even when it is unchanged; Cancel ends that question.
TEST_F(MainWindowFlows, AnUnchangedArchiveMemberIsLeftWithoutAQuestion) {
    const TByteBuffer bytes = sampletapes::ProgramScreenAndCode();
    const std::string tape(bytes.begin(), bytes.end());
    std::string zip = Write("games.zip", MakeTestArchive({{"game.tap", tape}}, TTestArchive::Zip));
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(zip), true, QStringLiteral("game.tap")));
    ASSERT_TRUE(window->Document().Name().FromArchive());
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    // The streamed front() is only evaluated when the expectation fails, that is, when there is a
    // question to show.
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    EXPECT_EQ(window->Document().Name().FileName(), some);

    // Changed, it asks; No leaves the changes.
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(zip), true, QStringLiteral("game.tap")));
    window->ApplySelection(TBlockSelection{RowOfName("code")});
    window->Action("EditDeleteAction")->trigger();
    host.answers = {TPromptAnswer::No};
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "The file must be saved to disk, otherwise the changes are lost.\r\n"
              "Do you want to save the file (it will be stored in the temp file folder)?");

    // Run file hands the program a file on disk: an unchanged member is saved first all the same.
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(zip), true, QStringLiteral("game.tap")));
    host.questions.clear();
    host.answers = {TPromptAnswer::Cancel};
    window->Action("RunFileAction")->trigger();
    ASSERT_EQ(host.questions.size(), 1u);
    // rfind with a start position of 0 can only match at the very beginning, so a result of 0
    // means the question starts with this text.
    EXPECT_EQ(
        host.questions[0].rfind("The file must be saved to disk before it can be executed.", 0), 0u)
        << host.questions[0];
}

// The tape of the samples as a TZX file.
TByteBuffer SampleTzx(TPrompt& prompt) {
    // Loads the sample TAP bytes and saves them again as a TZX through SaveAsFileType, returning
    // the TZX bytes; the prompt is passed to the save.
    const TByteBuffer tap = sampletapes::ProgramScreenAndCode();
    TSpectrumFile blocks;
    EXPECT_NE(LoadFile(blocks, tap, "p.tap", {}).type, ftNone);
    TSaveOutcome tzx = SaveAsFileType(blocks, "p.tzx", ftTzx, prompt);
    EXPECT_EQ(tzx.type, ftTzx);
    return tzx.bytes;
}

// A TZX named .tap is what its bytes say wherever the window reads it, as
// tapeloom-cli reads it: whole, and cut short (its blocks before the damage
// are offered, and the message is the TZX reader's, not the TAP reader's).
TEST_F(MainWindowFlows, ATzxNamedTapIsReadAsTzxAlsoWhenDamaged) {
    const TByteBuffer tzx = SampleTzx(host);
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Write("renamed.tap", tzx)), true));
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    EXPECT_EQ(window->Document().Name().FileType(), ftTzx);
    EXPECT_GE(RowOfName("hello"), 0);
    EXPECT_GE(RowOfName("code"), 0);

    TByteBuffer cut = tzx;
    // Dropping the last 20 bytes cuts into the last block's data, as the comment on this line
    // says.
    cut.resize(cut.size() - 20); // inside the last block's data
    std::string whole = (folder.path() + "/cut.tzx").toStdString();
    std::string damaged = Write("cut.tap", cut);
    TSpectrumFile asTzx;
    // The expected message is taken by loading the cut bytes under a .tzx name, so it is the TZX
    // reader's own wording. The question shown when the same bytes are opened as cut.tap must
    // contain it, and must not contain the TAP reader's "Invalid block length!".
    const std::string tzxMessage = LoadFile(asTzx, cut, whole, {}).message;
    ASSERT_FALSE(tzxMessage.empty());
    // Yes keeps the blocks read before the error: the file then ends with the "code" header, whose
    // data block was the one cut short.
    host.answers = {TPromptAnswer::Yes};
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(damaged), true));
    ASSERT_EQ(host.questions.size(), 1u) << (host.messages.empty() ? "" : host.messages.front());
    EXPECT_NE(host.questions[0].find(tzxMessage), std::string::npos) << host.questions[0];
    EXPECT_EQ(host.questions[0].find("Invalid block length!"), std::string::npos)
        << host.questions[0];
    EXPECT_NE(host.questions[0].find("Keep the 5 blocks read before the error?"), std::string::npos)
        << host.questions[0];
    EXPECT_EQ(window->Document().Name().FileType(), ftTzx);
    EXPECT_EQ(RowOfName("code") + 1, File().Count());
}

} // namespace
