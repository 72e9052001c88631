// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/lmfformat.h"
#include "model/undolist.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string Snapshot(const TSpectrumFile& file) {
    TByteBuffer bytes;
    EXPECT_EQ(SaveLMF(file, bytes, true, nullptr), TLmfResult::Ok);
    return std::string(bytes.begin(), bytes.end());
}

// Successive states of a block list, each one block edit away from the last.
std::vector<std::string> EditedStates(int count) {
    // A fixed seed, so each call returns the same states.
    std::mt19937 random(12);
    TSpectrumFile file;
    for (int i = 0; i < 40; ++i) {
        // Each block holds 2000 to 5999 random bytes.
        TByteBuffer data(2000 + random() % 4000);
        for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
        file.AddDataBlock(btCustomData, false, std::move(data), 1000);
    }
    std::vector<std::string> states{Snapshot(file)};
    for (int step = 1; step < count; ++step) {
        int index = static_cast<int>(random() % 40);
        TByteBuffer data = file.GetBlockDataCopy(index);
        // One byte of one random block is XORed with 0x55 per step, so neighbouring states differ
        // by one byte.
        data[random() % data.size()] ^= 0x55;
        file.SetBlockData(index, std::move(data));
        states.push_back(Snapshot(file));
    }
    return states;
}

TEST(UndoCodes, NamesAndCodes) {
    const char* names[] = {
        "Restart", "Compose block(s)", "Append turbo data", "Delete selection",
        "Paste from clipboard", "Cut to clipboard", "Undo", "Ignore", "Move block(s) up",
        "Move block(s) down", "Separate block(s)", "Append block(s)", "Modify block",
        "Header changer", "Import file", "Explode block", "Implode blocks",
        "Edit skip/expand values", "Delete turbo data", "Cut turbo data to clipboard",
        "Receive file",
    };
    // The table must list exactly kUndoCodeCount names, checked at compile time.
    static_assert(std::size(names) == kUndoCodeCount);
    for (int code = 0; code < kUndoCodeCount; ++code) EXPECT_EQ(UndoCodeName(code), names[code]);
    // Codes on either side of the range give an empty name.
    EXPECT_EQ(UndoCodeName(-1), "");
    EXPECT_EQ(UndoCodeName(kUndoCodeCount), "");
    // Each named code gives its own name.
    EXPECT_EQ(UndoCodeName(ucDeleteSelection), "Delete selection");
    EXPECT_EQ(UndoCodeName(ucMoveBlocksUp), "Move block(s) up");
    EXPECT_EQ(UndoCodeName(ucReceiveFile), "Receive file");
}

TEST(SelectionElements, RunsRoundTrip) {
    using Values = std::vector<std::uint32_t>;
    // The flag marks a value as the last row of a run starting at the value before it.
    constexpr std::uint32_t end = TSelectionElements::kRunEndBit;
    struct Case {
        std::vector<int> rows;
        Values values;
    };
    // {2, 3, 4, 7} stores run 2-4 as 2 and 4|end, with 7 plain; a two-row run such as {0, 1} still
    // uses start and end; {1, 3, 5} has no runs.
    const Case cases[] = {
        {{2, 3, 4, 7}, {2, 4 | end, 7}},
        {{}, {}},
        {{0}, {0}},
        {{0, 1}, {0, 1 | end}},
        {{1, 3, 5}, {1, 3, 5}},
        {{5, 6, 7, 8, 9, 20, 21}, {5, 9 | end, 20, 21 | end}},
    };
    for (const Case& c : cases) {
        TBlockSelection selection;
        for (int row : c.rows) selection.Select(row);
        TSelectionElements elements;
        elements.Store(selection);
        EXPECT_EQ(elements.Values(), c.values);
        TBlockSelection restored;
        // A list of 100 rows holds every row used here.
        elements.Restore(restored, 100);
        EXPECT_EQ(restored.Rows(), c.rows);
    }
}

TEST(SelectionElements, RestoreIgnoresRowsBeyondTheList) {
    constexpr std::uint32_t end = TSelectionElements::kRunEndBit;
    TSelectionElements elements;
    // Run 1-3, row 6 and a run from 8 to 0x7FFFFFF0, restored into a 7-row list.
    elements.SetValues({1, 3 | end, 6, 8, 0x7FFFFFF0u | end});
    TBlockSelection restored;
    elements.Restore(restored, 7);
    // Only rows below 7 survive: 1, 2, 3 and 6.
    EXPECT_EQ(restored.Rows(), (std::vector<int>{1, 2, 3, 6}));
    // A run end without a start selects nothing.
    elements.SetValues({5 | end});
    TBlockSelection none;
    elements.Restore(none, 100);
    EXPECT_TRUE(none.Empty());
}

TEST(Undolist, EmptyList) {
    Tundolist list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Position(), 0);
    EXPECT_FALSE(list.CanUndo());
    EXPECT_FALSE(list.CanRedo());
    EXPECT_FALSE(list.GetCurrent().ok);
    // An empty list answers with ucIgnore and empty text rather than failing.
    EXPECT_EQ(list.GetCode(0), ucIgnore);
    EXPECT_EQ(list.GetText(0), "");
}

TEST(Undolist, AddStoresStatesAsDeltas) {
    std::vector<std::string> states = EditedStates(8);
    Tundolist list;
    for (std::size_t i = 0; i < states.size(); ++i) {
        // State i selects rows i and i+1, with row i focused.
        TBlockSelection selection{static_cast<int>(i), static_cast<int>(i) + 1};
        selection.focused = static_cast<int>(i);
        list.Add(states[i], ucModifyBlock, selection);
    }
    ASSERT_EQ(list.Count(), 8);
    EXPECT_EQ(list.Position(), 7);
    // The first item stands alone; each later one refers back to its predecessor.
    EXPECT_EQ(list.Item(0).base, nullptr);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.GetText(i), states[static_cast<std::size_t>(i)]) << i;
        if (i > 0) {
            EXPECT_EQ(list.Item(i).base, &list.Item(i - 1));
        }
    }
    // Only the first item holds a whole text.
    std::size_t deltas = list.HeldBytes() - list.Item(0).delta.HeldBytes();
    EXPECT_LT(deltas, states[0].size() / 10);

    list.SetPosition(3);
    TUndoState state = list.GetCurrent();
    ASSERT_TRUE(state.ok);
    EXPECT_EQ(state.text, states[3]);
    EXPECT_EQ(state.focused, 3);
    // Rows 3 and 4 are stored as a run: 3, then 4 with the end flag.
    EXPECT_EQ(state.selection.Values(), (std::vector<std::uint32_t>{3, 4 | TSelectionElements::kRunEndBit}));
    EXPECT_TRUE(list.CanUndo());
    EXPECT_TRUE(list.CanRedo());
}

TEST(Undolist, AddAfterUndoneStepsDropsThem) {
    std::vector<std::string> states = EditedStates(6);
    Tundolist list;
    // Items 0 to 4 get codes 1 to 5.
    for (int i = 0; i < 5; ++i) list.Add(states[static_cast<std::size_t>(i)], i + 1, {});
    list.SetPosition(2);
    // Adding at position 2 drops items 2 to 4 before appending, leaving three.
    list.Add(states[5], ucCutToClipboard, {});
    // Items 0 and 1 remain, the new one follows them.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Position(), 2);
    EXPECT_FALSE(list.CanRedo());
    // Item 1 kept its code 2.
    EXPECT_EQ(list.GetCode(1), 2);
    EXPECT_EQ(list.GetCode(2), ucCutToClipboard);
    EXPECT_EQ(list.GetText(1), states[1]);
    EXPECT_EQ(list.GetText(2), states[5]);
}

TEST(Undolist, CanUndoAndCanRedo) {
    std::vector<std::string> states = EditedStates(3);
    Tundolist list;
    list.Add(states[0], ucRestart, {});
    EXPECT_TRUE(list.CanUndo()); // the one item and the unrecorded state after it
    EXPECT_FALSE(list.CanRedo());
    list.Add(states[1], ucDeleteSelection, {});
    // At position 0 there is nothing older to undo to.
    list.SetPosition(0);
    EXPECT_FALSE(list.CanUndo());
    EXPECT_TRUE(list.CanRedo());
    list.SetPosition(1);
    EXPECT_TRUE(list.CanUndo());
    EXPECT_FALSE(list.CanRedo());
    list.Reset();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.CanUndo());
}

TEST(Undolist, RangeTwoKeepsTheNewestStatesDecodable) {
    std::vector<std::string> states = EditedStates(5);
    Tundolist list;
    // At most two items are kept.
    list.SetRange(2);
    // After five adds only states 3 and 4 remain.
    for (const std::string& state : states) list.Add(state, ucModifyBlock, {});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Position(), 1);
    // The older item holds its whole text, without a base.
    EXPECT_EQ(list.Item(0).base, nullptr);
    // The oldest remaining item is turned into a literal, so it decodes without a base.
    ASSERT_NE(list.Item(0).delta.LiteralText(), nullptr);
    EXPECT_EQ(*list.Item(0).delta.LiteralText(), states[3]);
    EXPECT_EQ(list.Item(1).base, &list.Item(0));
    EXPECT_EQ(list.GetText(0), states[3]);
    EXPECT_EQ(list.GetText(1), states[4]);
}

TEST(Undolist, SetRange) {
    std::vector<std::string> states = EditedStates(6);
    Tundolist list;
    for (const std::string& state : states) list.Add(state, ucModifyBlock, {});
    list.SetPosition(4);
    struct Step {
        int range, expectedRange, expectedCount;
    };
    // 1 and negative values are ignored; a smaller range trims at once.
    const Step steps[] = {{1, 0, 6}, {-3, 0, 6}, {4, 4, 4}, {4, 4, 4}, {10, 10, 4}, {3, 3, 3}};
    for (const Step& step : steps) {
        list.SetRange(step.range);
        EXPECT_EQ(list.Range(), step.expectedRange) << step.range;
        EXPECT_EQ(list.Count(), step.expectedCount) << step.range;
    }
    // Position 4 of 6 became 1 of 3 (items 3, 4, 5).
    EXPECT_EQ(list.Position(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetText(i), states[static_cast<std::size_t>(i) + 3]);
}

TEST(Undolist, TruncateAndRebuildWithoutTheNewestCopy) {
    std::vector<std::string> states = EditedStates(5);
    Tundolist list;
    for (const std::string& state : states) list.Add(state, ucModifyBlock, {});
    // Truncate keeps items 0 to 2 and moves the position to the last of them.
    list.Truncate(3);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Position(), 2);
    EXPECT_EQ(list.GetText(2), states[2]);
    // The next state is encoded against item 2 rebuilt through the chain.
    list.Add(states[4], ucPasteFromClipboard, {});
    EXPECT_EQ(list.GetText(3), states[4]);
    // Item 2 still decodes after a new item is encoded against it.
    EXPECT_EQ(list.GetText(2), states[2]);
}

TEST(Undolist, AddSnapshotHandsBackStorage) {
    std::vector<std::string> states = EditedStates(3);
    Tundolist list;
    TByteBuffer buffer(states[0].begin(), states[0].end());
    // The list takes the buffer's contents and leaves it empty.
    list.AddSnapshot(buffer, ucRestart, {});
    EXPECT_TRUE(buffer.empty());
    buffer.assign(states[1].begin(), states[1].end());
    list.AddSnapshot(buffer, ucModifyBlock, {});
    EXPECT_TRUE(buffer.empty());
    // The second call hands back the storage that held the first text.
    EXPECT_GE(buffer.capacity(), states[0].size()); // the first text's storage
    EXPECT_EQ(list.GetText(0), states[0]);
    EXPECT_EQ(list.GetText(1), states[1]);
}

} // namespace

TEST(Undolist, StatesKeptAsBlocksAreTrimmedAndReturned) {
    Tundolist list;
    list.SetRange(2);
    TSpectrumFile file;
    for (int step = 0; step < 4; ++step) {
        file.AddDataBlock(btStandardData, false, TByteBuffer(100, static_cast<std::uint8_t>(step)), -1);
        // With range 2, four adds leave the states with three and four blocks.
        list.AddImage(file.TakeImage(), ucAppendBlocks, TBlockSelection{step});
    }
    ASSERT_EQ(list.Count(), 2);
    list.SetPosition(0);
    TUndoState state = list.GetCurrent();
    ASSERT_TRUE(state.ok && state.image);
    // The state at position 0 is the image taken with three blocks, selecting row 2 as recorded
    // then.
    EXPECT_EQ(state.image->size(), 3u);
    EXPECT_EQ(state.selection.Values(), std::vector<std::uint32_t>{2});
    // A new state after an undone one drops the items from the position on.
    list.AddImage(file.TakeImage(), ucDeleteSelection, {});
    // At position 0 every item is dropped, so only the new one remains.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetCode(0), ucDeleteSelection);
}
