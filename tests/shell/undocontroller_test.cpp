// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/diskimage.h"
#include "formats/tape/lmfformat.h"
#include "shell/undocontroller.h"

#include <gtest/gtest.h>

namespace {

// The blocks of a list as comparable records and data.
std::vector<std::string> Contents(const TSpectrumFile& file) {
    // Each block becomes its record text and its data joined by "|", so two lists compare equal
    // only when every block matches in order, record and bytes.
    std::vector<std::string> contents;
    for (int i = 0; i < file.Count(); ++i) {
        TByteBuffer data = file.GetBlockDataCopy(i);
        contents.push_back(file.GetBlockRecord(i) + "|" + std::string(data.begin(), data.end()));
    }
    return contents;
}

// A window's worth of editing: each operation records its undo point first.
class UndoControllerTest : public ::testing::Test {
protected:
    // Eight custom data blocks, each "block i" followed by 1500 copies of the letter 'a' + i, so
    // every block differs from the others and a misplaced block shows in Contents.
    void SetUp() override {
        for (int i = 0; i < 8; ++i) {
            std::string text = "block " + std::to_string(i) + std::string(1500, static_cast<char>('a' + i));
            file.AddDataBlock(btCustomData, false, TByteBuffer(text.begin(), text.end()), 1000);
        }
        // Cleared so that a test seeing Modified() after Undo knows the reload set it.
        file.SetModified(false);
        // Starts every test from an empty history: as PendingCodeAndMerging shows, ucRestart
        // leaves List().Count() at 0.
        undo.RecordUndoPoint(ucRestart, {});
    }

    // The undo point is recorded before the change, so the stored state is the list as it was
    // before the deletion.
    void Delete(int row) {
        undo.RecordUndoPoint(ucDeleteSelection, Selected(row));
        file.DeleteBlock(row);
    }
    // The row must be at least 1 to move up. For example, MoveUp(5) copies block 5, deletes it and
    // inserts the copy at row 4, so the old block 4 becomes block 5; the guard spans both the
    // delete and the insert.
    void MoveUp(int row) {
        undo.RecordUndoPoint(ucMoveBlocksUp, Selected(row));
        std::string record = file.GetBlockRecord(row);
        TByteBuffer data = file.GetBlockDataCopy(row);
        TUpdateGuard guard(file);
        file.DeleteBlock(row);
        file.InsertBlockRecord(row - 1, record, false, std::move(data));
    }
    // A one-row selection with the focus on that same row, as a click on the row would give.
    static TBlockSelection Selected(int row) {
        TBlockSelection selection{row};
        selection.focused = row;
        return selection;
    }

    TSpectrumFile file;
    // Declared after file because it takes file in its initializer, and members are built in
    // declaration order.
    TUndoController undo{file};
};

// Repeats of the pending operation code merge into the entry recorded by the first one, so one
// Undo goes back past all three deletions.
TEST_F(UndoControllerTest, ThreeDeletionsAreOneStep) {
    auto before = Contents(file);
    Delete(1);
    Delete(1);
    Delete(4);
    EXPECT_EQ(undo.List().Count(), 1);
    EXPECT_EQ(undo.UndoHint(), "Undo: Delete selection");
    TUndoResult result = undo.Undo(Selected(4));
    EXPECT_TRUE(result.done);
    EXPECT_EQ(result.loadCode, TLmfResult::Ok);
    EXPECT_EQ(Contents(file), before);
    EXPECT_TRUE(file.Modified());
    // The restored selection is the one recorded with the first Delete(1), not the selections of
    // the later deletions or the Selected(4) passed to Undo.
    EXPECT_EQ(result.selection.Rows(), std::vector<int>{1});
    EXPECT_EQ(result.selection.focused, 1);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_TRUE(undo.CanRedo());
}

// Delete(2) leaves 7 blocks and MoveUp(5) swaps blocks 4 and 5. Two undos walk back through both
// states, and two redos walk forward through them again.
TEST_F(UndoControllerTest, DeleteMoveUpAndUndoTwice) {
    auto original = Contents(file);
    Delete(2);
    auto afterDelete = Contents(file);
    MoveUp(5);
    auto afterMove = Contents(file);
    EXPECT_EQ(undo.UndoHint(), "Undo: Move block(s) up");

    undo.Undo(Selected(4));
    EXPECT_EQ(Contents(file), afterDelete);
    EXPECT_EQ(undo.UndoHint(), "Undo: Delete selection");
    EXPECT_EQ(undo.RedoHint(), "Redo: Move block(s) up");

    undo.Undo(Selected(5));
    EXPECT_EQ(Contents(file), original);
    // With nothing left to undo, the hint falls back to the generic text that HintText("$undo")
    // gives on an empty history.
    EXPECT_EQ(undo.UndoHint(), "removes the last changes");
    EXPECT_EQ(undo.RedoHint(), "Redo: Delete selection");
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.Undo({}).done);

    undo.Redo({});
    EXPECT_EQ(Contents(file), afterDelete);
    TUndoResult redone = undo.Redo({});
    EXPECT_TRUE(redone.done);
    EXPECT_EQ(Contents(file), afterMove);
    // Redo returns the selection that was passed to the Undo which left this state.
    EXPECT_EQ(redone.selection.Rows(), std::vector<int>{4}); // as shown when the first undo began
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_FALSE(undo.Redo({}).done);
    EXPECT_EQ(undo.RedoHint(), "restores the last changes");
}

TEST_F(UndoControllerTest, NewOperationAfterUndoDropsTheRedoSteps) {
    auto original = Contents(file);
    Delete(0);
    MoveUp(3);
    undo.Undo({});
    undo.Undo({});
    ASSERT_TRUE(undo.CanRedo());
    // Recording a new operation while redo steps exist discards them, so the list's history forks
    // here.
    Delete(6);
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.RedoHint(), "restores the last changes");
    EXPECT_EQ(undo.UndoHint(), "Undo: Delete selection");
    auto afterNewDelete = Contents(file);
    undo.Undo({});
    EXPECT_EQ(Contents(file), original);
    undo.Redo({});
    EXPECT_EQ(Contents(file), afterNewDelete);
}

TEST_F(UndoControllerTest, NewOperationAfterUndoKeepsNamingTheUndoneOperation) {
    // Delete, move up, undo the move, then move down: the state after the
    // delete is stored again, and undoing back to it still undoes a delete.
    Delete(0);
    MoveUp(3);
    undo.Undo({});
    // Records the state after the delete a second time, under a new code, without changing the
    // list.
    undo.RecordUndoPoint(ucMoveBlocksDown, {});
    undo.Undo({}); // back to the state after the delete
    EXPECT_EQ(undo.UndoHint(), "Undo: Delete selection");
    EXPECT_EQ(undo.RedoHint(), "Redo: Move block(s) down");
}

TEST_F(UndoControllerTest, NewOperationAfterRedoToTheEndStoresNoStateTwice) {
    Delete(0);
    auto afterDelete = Contents(file);
    undo.Undo({});
    undo.Redo({});
    Delete(3);
    // Redo to the end leaves the current state already stored, so the new delete adds one entry:
    // the original state and the state after the first delete.
    EXPECT_EQ(undo.List().Count(), 2);
    undo.Undo({});
    EXPECT_EQ(Contents(file), afterDelete);
    EXPECT_EQ(undo.UndoHint(), "Undo: Delete selection");
    undo.Undo({});
    EXPECT_EQ(file.Count(), 8);
}

TEST_F(UndoControllerTest, RedoAfterUndo) {
    Delete(3);
    auto afterDelete = Contents(file);
    undo.Undo({});
    EXPECT_EQ(file.Count(), 8);
    EXPECT_EQ(undo.RedoHint(), "Redo: Delete selection");
    undo.Redo({});
    EXPECT_EQ(Contents(file), afterDelete);
    EXPECT_EQ(undo.UndoHint(), "Undo: Delete selection");
}

// "$undo" and "$redo" become the current hints, "$undo|more" gives the same text as "$undo" here,
// and any other text is shown unchanged.
TEST_F(UndoControllerTest, HintTexts) {
    struct Case {
        const char* hint;
        const char* shown;
    };
    const Case empty[] = {
        {"$undo", "removes the last changes"},
        {"$redo", "restores the last changes"},
        {"$undo|more", "removes the last changes"},
        {"moves the current selection up", "moves the current selection up"},
    };
    for (const Case& c : empty) EXPECT_EQ(undo.HintText(c.hint), c.shown);
    Delete(0);
    EXPECT_EQ(undo.HintText("$undo"), "Undo: Delete selection");
    EXPECT_EQ(undo.HintText("$redo"), "restores the last changes");
    undo.Undo({});
    EXPECT_EQ(undo.HintText("$undo"), "removes the last changes");
    EXPECT_EQ(undo.HintText("$redo"), "Redo: Delete selection");
}

// Each step: a repeated code merges, ucIgnore and the unknown code 99 change nothing, a new code
// adds an entry, and ucRestart empties the history. OnStateChanged fires on all seven calls, even
// those that record nothing.
TEST_F(UndoControllerTest, PendingCodeAndMerging) {
    int refreshed = 0;
    undo.OnStateChanged = [&] { ++refreshed; };
    struct Step {
        int code;
        int expectedCount;
        int expectedPending;
    };
    const Step steps[] = {
        {ucModifyBlock, 1, ucModifyBlock},  {ucModifyBlock, 1, ucModifyBlock},
        {ucIgnore, 1, ucModifyBlock},       {ucPasteFromClipboard, 2, ucPasteFromClipboard},
        {ucExplodeBlock, 3, ucExplodeBlock}, {99, 3, ucExplodeBlock},
        {ucRestart, 0, ucRestart},
    };
    for (const Step& step : steps) {
        undo.RecordUndoPoint(step.code, {});
        EXPECT_EQ(undo.List().Count(), step.expectedCount) << step.code;
        EXPECT_EQ(undo.PendingCode(), step.expectedPending) << step.code;
    }
    EXPECT_EQ(refreshed, 7);
}

TEST_F(UndoControllerTest, FailedSnapshotRecordsNothing) {
    Delete(0);
    // Values that do not fit the type's format cannot be written.
    file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2}, -1);
    file.SetBlockType(file.Count() - 1, btCustomData);
    // The failed point leaves the count, the pending code and the hint as they were after the
    // delete.
    EXPECT_FALSE(undo.RecordUndoPoint(ucMoveBlocksDown, {}));
    EXPECT_EQ(undo.List().Count(), 1);
    EXPECT_EQ(undo.PendingCode(), ucDeleteSelection);
    EXPECT_EQ(undo.UndoHint(), "Undo: Delete selection");
    // Undo cannot store the state shown either, but still goes back to the
    // last stored state rather than past it.
    TUndoResult result = undo.Undo({});
    EXPECT_TRUE(result.done);
    EXPECT_EQ(file.Count(), 8);
    // The state that could not be stored cannot be redone.
    EXPECT_FALSE(undo.CanRedo());
}

TEST_F(UndoControllerTest, UndoReloadsInOneBracketAndKeepsTheDiskImage) {
    struct TImage : TDiskImage {
        std::string LoadedText() const override { return "DSK-image loaded"; }
    };
    auto image = std::make_unique<TImage>();
    TDiskImage* kept = image.get();
    file.SetDiskImage(std::move(image));
    Delete(2);
    int notified = 0;
    file.OnModified = [&](TSpectrumFile&) { ++notified; };
    undo.Undo({});
    // The whole reload raises OnModified once, and the disk image object survives it as the same
    // pointer.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(file.DiskImage(), kept);
}

TEST_F(UndoControllerTest, RestoredSelectionStaysInsideTheList) {
    TBlockSelection wide{5, 6, 7};
    wide.focused = 7;
    undo.RecordUndoPoint(ucDeleteSelection, wide);
    file.DeleteBlock(7);
    file.DeleteBlock(6);
    file.DeleteBlock(5);
    // The rows still shown as selected are stored with the shorter list.
    TUndoResult back = undo.Undo(wide);
    EXPECT_EQ(back.selection.Rows(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(back.selection.focused, 7);
    TUndoResult result = undo.Redo({});
    ASSERT_TRUE(result.done);
    EXPECT_EQ(file.Count(), 5);
    // On redo those rows lie past the end of the five-block list, so the selection comes back
    // empty with no focused row.
    EXPECT_TRUE(result.selection.Empty());
    EXPECT_EQ(result.selection.focused, -1);
}

// Five operations alternate between Delete and MoveUp, so no two in a row merge; states[0] to
// states[5] are the lists before and after each one.
TEST_F(UndoControllerTest, RangeLimitsTheSteps) {
    undo.SetRange(2);
    std::vector<std::vector<std::string>> states{Contents(file)};
    for (int step = 0; step < 5; ++step) {
        if (step % 2) MoveUp(4);
        else Delete(0);
        states.push_back(Contents(file));
    }
    EXPECT_EQ(undo.List().Count(), 2);
    undo.Undo({});
    EXPECT_EQ(Contents(file), states[4]);
    undo.Undo({});
    // With the range at two, one undo is all that is left: the second changes nothing, and redo
    // still reaches the newest state.
    EXPECT_EQ(Contents(file), states[4]); // the older states are gone
    EXPECT_FALSE(undo.CanUndo());
    undo.Redo({});
    EXPECT_EQ(Contents(file), states[5]);
}

} // namespace
