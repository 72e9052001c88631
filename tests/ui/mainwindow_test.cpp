// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/lmfformat.h"
#include "model/selectionops.h"
#include "shell/fileio.h"
#include "support/scriptedhost.h"
#include "ui/blocklistmodel.h"
#include "ui/mainform.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <cctype>

namespace {

// One row of the action table: the object name that window->Action looks up, the menu caption with
// the ampersand before the access key, the first key sequence as text (empty for none), and the
// hint expected as both tool tip and status tip once its first letter is capitalised.
struct TExpectedAction {
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* hint;
};

// Every action the window must expose, walked in order by the first test. A missing name stops
// that test at the row, because the lookup is checked with ASSERT_NE. Hints starting with "$undo"
// or "$redo" are placeholders that skip the tip comparison.
const TExpectedAction kExpectedActions[] = {
    {"FileNewAction", "&New ...", "Ctrl+N", "create a new file"},
    {"FileOpenAction", "&Open", "Ctrl+O", "opens an existing file"},
    {"FileSaveAction", "&Save", "Ctrl+S", "saves current file to disk"},
    {"FileSaveAsAction", "Save &as ...", "", "saves blocks into a not existing file"},
    {"FileExportAsAction", "Save a &copy ...", "", "exports the current file to another file to disk"},
    {"RunFileAction", "&Run file", "", "runs the loaded file"},
    {"PlayTapeAction", "P&lay tape", "", "plays the tape from the current block, or the selected blocks, on the sound output"},
    {"StopTapeAction", "S&top tape", "", "stops playing the tape"},
    {"ExitAction", "E&xit", "Ctrl+Q", "exits program"},
    // The menus show the first of an action's keys.
    {"EditUndoAction", "&Undo", "Ctrl+Z", "$undo"},
    {"EditRedoAction", "&Redo", "Ctrl+Shift+Z", "$redo"},
    {"EditCopyAction", "&Copy to clipboard", "Ctrl+C", "copy the selected block(s) to clipboard"},
    {"EditCutAction", "Cu&t to clipboard", "Ctrl+X", "cut the selected block(s) to the clipboard"},
    {"EditPasteAction", "&Paste from clipboard", "Ctrl+V", "paste block(s) from clipboard"},
    {"EditDeleteAction", "&Delete block", "Del", "deletes selected datablock(s)"},
    {"EditMoveUpAction", "Move selection &up", "", "moves the current selection up"},
    {"EditMoveDownAction", "Move selection &down", "", "moves the current selection down"},
    {"EditComposeAction", "C&ompose datablock ...", "", "open datablock composer"},
    {"EditAddTurboAction", "&Add turbo data ...", "", "adds turbo data to the datablock"},
    {"EditModifyAction", "&Modify datablock ...", "", "modify the selected datablock(s)"},
    {"EditExplodeAction", "E&xplode datablock", "Ctrl+E", "explode datablock into sections"},
    {"EditImplodeAction", "&Implode datablocks", "Alt+I", "implode sections to one datablock"},
    {"SeparateBlockAction", "Separates block from &group", "", "separates selected block from block group"},
    {"AppendBlockAction", "A&ppends block to previous", "", "appends block to the previous one"},
    {"EditSkipExpandAction", "Edit address, skip- and expand values", "Alt+A", "edit start address, skipping and expanding values of the selected block"},
    {"DeleteTurboAction", "&Delete turbo data", "", "delete turbo data only"},
    {"CopyTurboAction", "&Copy turbo data to clipboard", "", "copy turbo data only"},
    {"CutTurboAction", "Cu&t turbo data to clipboard", "", "cut turbo data only"},
    {"PasteTurboAction", "&Paste turbo data from clipboard", "", "paste turbo data from clipboard"},
    {"EditQuillpadAction", "E&dit datablock with Quillpad...", "", "edit the selected datablock with Quillpad"},
    {"EditKoloristAction", "E&dit datablock with Kolorist...", "", "edit the selected datablock with Kolorist"},
    {"EditOpforgeAction", "Edit datablock with Opforge...", "", "edit the selected datablock with Opforge"},
    {"AdjustColumnsAction", "&Adjust columns", "", "adjust column widths of the blocks list"},
    {"OptionsAction", "&Options ...", "Alt+O", "opens the options dialog"},
    {"ExportAsBinAction", "Export as binary file (*.bin)", "", "export block as binary file"},
    {"ExportAsScrAction", "Export as screen file (*.scr)", "", "export block as Spectrum screen"},
    {"ExportAsJPGAction", "Export as picture (*.jpg)", "", "export block as JPG-picture"},
    {"ExportAsGIFAction", "Export as picture (*.gif)", "", "export block as GIF-image"},
    {"ExportAsPNGAction", "Export as picture (*.png)", "", "export block as PNG-image"},
    {"ExportAsBMPAction", "Export as bitmap (*.bmp)", "", "export block as bitmap file"},
    {"ExportAsKOLAction", "Export as picture (*.kol)", "", "export block as KOL-image"},
    {"ExportAsKOTAction", "Export as map file (*.kot)", "", "export block as KOT map file"},
    {"SendBlockToKoloristAction", "Send to Kolorist", "", "send block to Kolorist"},
    {"SendBlockToQuillpadAction", "Send to Quillpad", "", "send block to Quillpad"},
    {"SendBlockToGlancerAction", "Send to Glancer", "", "send block to Glancer"},
    {"SendBlockToOpforgeAction", "Send to Opforge", "", "send block to Opforge"},
    {"InsertBlockInAnotherTapeloomAction", "Insert in another Tapeloom", "Alt+S", "insert block(s) in another Tapeloom"},
    {"AppendBlockToAnotherTapeloomAction", "Append to another Tapeloom", "Ctrl+Alt+S", "append block(s) to another Tapeloom"},
    {"CompareAction", "Com&pare with another file ...", "", "compares the current file content with another one"},
    {"ImportFileAction", "&Import file ...", "", "imports another file at the current cursor position"},
    {"HeaderChangerAction", "Header changer", "", "change headers from one type to another"},
    {"ShowDiskImageAction", "Sho&w disk image...", "", "shows the loaded disk image directly"},
    {"ShowDiskProperties", "Show disk &properties ...", "", "shows disk properties"},
    {"SendDiskImageToGlancer", "Se&nd disk image to Glancer", "", "sends the current disk image to Glancer"},
    {"HelpContextAction", "&Context help...", "", "context help"},
    {"AboutAction", "&About Tapeloom ...", "", ""},
};

// Tests of the main window's actions, status bar, clipboard, closing, drops and settings. They use
// the window, folder, host and store members of MainWindowFixture directly.
class MainWindow : public MainWindowFixture {
protected:
    // One pass of the event loop, so queued signals reach the window before its state is read.
    // Tests that check enabled actions call setbuttonstates after it themselves.
    void Settle() { QApplication::processEvents(); }
    // Returns the shown text of the status bar label with the given object name, such as
    // "LinesInfoLabel" or "ModifiedInfoLabel".
    QString Status(const char* field) { return window->StatusField(QString::fromLatin1(field))->text(); }
    // Builds an LMF file of standard data blocks, each three bytes equal to its index (block 0
    // holds 0,0,0 and block 1 holds 1,1,1). It writes the file into the fixture's temporary folder
    // and returns its path. Failures are only recorded by EXPECT, so a path is returned either
    // way.
    std::string WriteLmf(const QString& name, int blocks) {
        TSpectrumFile file;
        for (int i = 0; i < blocks; ++i) file.AddDataBlock(btStandardData, false, TByteBuffer(3, static_cast<std::uint8_t>(i)), -1);
        TByteBuffer bytes;
        EXPECT_EQ(SaveLMF(file, bytes, false, nullptr), TLmfResult::Ok);
        std::string path = (folder.path() + "/" + name).toStdString();
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(path, bytes, error));
        return path;
    }

};

// Compares each table row with the live action. The caption and shortcut are always checked; the
// tool tip and status tip are checked only for rows with a real hint.
TEST_F(MainWindow, ActionsCarryTheirCaptionsShortcutsAndHints) {
    for (const TExpectedAction& expected : kExpectedActions) {
        QAction* action = window->Action(expected.name);
        ASSERT_NE(action, nullptr) << expected.name;
        EXPECT_EQ(action->text(), QString::fromLatin1(expected.caption)) << expected.name;
        // An empty string gives an empty QKeySequence, so a row with "" requires that the action
        // has no shortcut at all.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(expected.shortcut))) << expected.name;
        // Copied into a std::string so its first character can be capitalised in place. For
        // example, "opens an existing file" must show as "Opens an existing file".
        std::string hint = expected.hint;
        // Undo and Redo hints are replaced when shown; an empty hint shows the caption.
        if (hint.empty() || hint.rfind("$undo", 0) == 0 || hint.rfind("$redo", 0) == 0) continue;
        // Tips start with a capital, as the desktop's do.
        hint[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(hint[0])));
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(hint.c_str())) << expected.name;
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(hint.c_str())) << expected.name;
    }
    // The undo hints are the undo list's.
    EXPECT_EQ(window->Action("EditUndoAction")->toolTip(), QStringLiteral("Removes the last changes"));
    EXPECT_EQ(window->Action("EditRedoAction")->toolTip(), QStringLiteral("Restores the last changes"));
    // Collects the titles of all toolbars under the window. Each listed title must appear, but
    // extra bars do not fail the test.
    QStringList bars;
    for (QToolBar* bar : window->findChildren<QToolBar*>()) bars << bar->windowTitle();
    for (const char* bar : {"Browse bar", "Edit bar", "Datablock bar", "Edit turbo bar", "Options bar",
                            "Help bar", "Tools bar", "Send bar"})
        EXPECT_TRUE(bars.contains(QString::fromLatin1(bar))) << bar;
}

// Opens a three-block LMF and follows the caption, status labels, action states and undo tips
// through a delete, an undo and a redo.
TEST_F(MainWindow, StatesStatusAndCaptionFollowTheFile) {
    // An empty argument list, so no file is opened from the command line before the test opens its
    // own.
    window->Start({});
    std::string path = WriteLmf("a.lmf", 3);
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(path), true));
    Settle();
    // Recomputes the enabled states after the open has settled, so the Save and Compose checks
    // below see the current file.
    window->setbuttonstates();
    EXPECT_EQ(window->windowTitle(), QString::fromStdString("Tapeloom    [" + path + "]"));
    EXPECT_EQ(Status("LinesInfoLabel"), QStringLiteral("6 lines")); // with the file items
    EXPECT_EQ(Status("ModifiedInfoLabel"), QString());
    EXPECT_EQ(Status("FileTypeInfoLabel"), QStringLiteral("*.lmf-file"));
    EXPECT_FALSE(window->Action("FileSaveAction")->isEnabled());
    EXPECT_TRUE(window->Action("EditComposeAction")->isEnabled()); // always
    EXPECT_FALSE(window->Action("EditSkipExpandAction")->isEnabled()); // its dialog comes later

    // The three data blocks sit after the three file items, on rows 3 to 5. Selecting 3 and 4
    // picks the first two blocks, so deleting them leaves 6 - 2 = 4 rows.
    window->ApplySelection(TBlockSelection{3, 4});
    Settle();
    window->setbuttonstates();
    EXPECT_EQ(Status("LinesInfoLabel"), QStringLiteral("2 selected"));
    window->Action("EditDeleteAction")->trigger();
    Settle();
    window->setbuttonstates();
    EXPECT_EQ(window->SpectrumFile().Count(), 4);
    EXPECT_EQ(Status("ModifiedInfoLabel"), QStringLiteral("modified"));
    EXPECT_TRUE(window->Action("FileSaveAction")->isEnabled());
    // After a change, the undo tip names the last step instead of the idle "Removes the last
    // changes" checked in the actions test.
    EXPECT_EQ(window->Action("EditUndoAction")->toolTip(), QStringLiteral("Undo: Delete selection"));

    // Undo brings back both the deleted rows (4 back to 6) and the selection of rows 3 and 4. Redo
    // deletes them again, giving 4.
    window->Action("EditUndoAction")->trigger();
    Settle();
    EXPECT_EQ(window->SpectrumFile().Count(), 6);
    EXPECT_EQ(window->CurrentSelection().Rows(), (std::vector<int>{3, 4}));
    window->Action("EditRedoAction")->trigger();
    Settle();
    EXPECT_EQ(window->SpectrumFile().Count(), 4);
}

TEST_F(MainWindow, CopyAndPasteThroughTheClipboard) {
    window->Start({});
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(WriteLmf("a.lmf", 2)), true));
    // Row 3 is the first block, with bytes 0,0,0. The paste runs with the same row selected, so
    // the three rows become 0,0,0 / 0,0,0 / 1,1,1, and the selection stays on row 3.
    window->ApplySelection(TBlockSelection{3});
    window->Action("EditCopyAction")->trigger();
    Settle();
    window->setbuttonstates();
    // Paste is only enabled once the clipboard holds the copied block, which is seen after the
    // event loop runs and the states are recomputed.
    EXPECT_TRUE(window->Action("EditPasteAction")->isEnabled());
    window->ApplySelection(TBlockSelection{3});
    window->Action("EditPasteAction")->trigger();
    Settle();
    ASSERT_EQ(window->SpectrumFile().Count(), 6);
    // The copy of the first block went in front of it.
    EXPECT_EQ(window->SpectrumFile().GetBlockDataCopy(3), TByteBuffer(3, 0));
    EXPECT_EQ(window->SpectrumFile().GetBlockDataCopy(4), TByteBuffer(3, 0));
    EXPECT_EQ(window->SpectrumFile().GetBlockDataCopy(5), TByteBuffer(3, 1));
    EXPECT_EQ(window->CurrentSelection().Rows(), std::vector<int>{3});
}

TEST_F(MainWindow, CloseAsksToSaveChanges) {
    window->Start({});
    // Adding a block directly to the file marks it changed without going through an action.
    // host.answers scripts the reply to the save question.
    window->SpectrumFile().AddDataBlock(btStandardData, false, TByteBuffer(3), -1);
    host.answers = {TPromptAnswer::Cancel};
    window->show();
    // Cancel keeps the window open, so close returns false. The scripted No below lets it close
    // without saving.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(host.questions.back(), "Your file has been changed. Do you want to save it?");
    host.answers = {TPromptAnswer::No};
    EXPECT_TRUE(window->close());
    // The settings were written on the way out.
    EXPECT_TRUE(store.Read("Settings/UndoRange").has_value());
}

// Of two dropped files, only the first is opened. Its name becomes the document's, and its one
// block plus the three file items give a count of 4.
TEST_F(MainWindow, DroppedFilesOpenTheFirst) {
    window->Start({});
    std::string first = WriteLmf("first.lmf", 1);
    std::string second = WriteLmf("second.lmf", 2);
    window->DropFiles({QString::fromStdString(first), QString::fromStdString(second)});
    EXPECT_EQ(window->Document().Name().FileName(), first);
    EXPECT_EQ(window->SpectrumFile().Count(), 4);

    // The file does not exist in the temporary folder, so the load fails and the host receives the
    // drop error.
    window->DropFiles({folder.path() + "/nothing.tap"});
    EXPECT_EQ(host.messages.back(), "Cannot load dropped file!");
}

// With /InHubDeck=yes on the command line, settings are read from the "InHubdeck/" branch.
// UndoRange is therefore 7, not the 9 stored in the plain branch, and the next argument is opened
// as the file.
TEST_F(MainWindow, CommandLineAndSettingsBranch) {
    store.Write("InHubdeck/Settings/UndoRange", "7");
    store.Write("Settings/UndoRange", "9");
    std::string path = WriteLmf("cmd.lmf", 1);
    window->Start({QStringLiteral("/InHubDeck=yes"), QString::fromStdString(path)});
    EXPECT_EQ(window->Settings().Options.UndoRange, 7);
    EXPECT_EQ(window->Document().Name().FileName(), path);
}

// A window that was never started, so the list holds only the added blocks. The blocks are added
// inside the scope of a TUpdateGuard, which is released before the model is queried.
TEST_F(MainWindow, HundredThousandBlocksAreListedOnDemand) {
    TSpectrumFile& file = window->SpectrumFile();
    {
        TUpdateGuard guard(file);
        for (int i = 0; i < 100000; ++i) file.AddDataBlock(btStandardData, false, TByteBuffer(2), -1);
    }
    QAbstractItemModel* model = window->blocksListView()->model();
    EXPECT_EQ(model->rowCount(), 100000);
    // Column 0 numbers rows from one, so the last of the 100000 rows, at index 99999, shows
    // "100000".
    EXPECT_EQ(model->data(model->index(99999, 0), Qt::DisplayRole).toString(), QStringLiteral("100000"));
    // Scrolling to the end and settling makes the view ask for the data of the last rows. The test
    // passes if this finishes.
    window->blocksListView()->scrollToBottom();
    Settle();
}

} // namespace

// Declared after the anonymous namespace closes, yet using the same fixture. On a tape file, both
// disk actions must report exactly one message, the disk-format error.
TEST_F(MainWindow, DiskDialogsNeedADiskImage) {
    window->Start({});
    std::string path = WriteLmf("tape.lmf", 1);
    window->DropFiles({QString::fromStdString(path)});
    for (const char* action : {"ShowDiskProperties", "ShowDiskImageAction"}) {
        // Cleared on each turn, so the size check counts only the message of the action just
        // triggered.
        host.messages.clear();
        window->Action(action)->trigger();
        ASSERT_EQ(host.messages.size(), 1u) << action;
        EXPECT_EQ(host.messages.back(), "File must be a disk format!");
    }
}
