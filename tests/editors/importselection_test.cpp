// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/importselection.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

namespace {

// Blocks whose data starts with the given bytes, one group each.
void Fill(TSpectrumFile& file, std::initializer_list<int> firstBytes) {
    // Each value becomes one two-byte standard data block whose first byte is that value, so later
    // checks can tell blocks apart by FirstBytes alone.
    for (int first : firstBytes)
        file.AddDataBlock(btStandardData, false, TByteBuffer{static_cast<std::uint8_t>(first), 0},
                          -1);
}

// Reads each row's first data byte in order, writing -1 for a row whose data is empty, so one
// vector shows both the content and the order of blocks.
std::vector<int> FirstBytes(const TSpectrumFile& file) {
    std::vector<int> bytes;
    for (int row = 0; row < file.Count(); ++row)
        bytes.push_back(file.GetBlockData(row).empty() ? -1 : file.GetBlockData(row)[0]);
    return bytes;
}

// Collects GetBlockNumber for each row, so a test can check that block numbers were redone after
// an insert.
std::vector<int> Numbers(const TSpectrumFile& file) {
    std::vector<int> numbers;
    for (int row = 0; row < file.Count(); ++row)
        numbers.push_back(file.GetBlockNumber(row));
    return numbers;
}

TEST(ImportSelection, TicksAndTheirStatus) {
    TImportSelection ticks(5);
    EXPECT_EQ(ticks.StatusText(), "all blocks checked");
    // Toggling rows 0, 2 and 4 unticks three of the five ticked rows, which leaves 2 ticked, as
    // the status text then counts.
    for (int row : {0, 2, 4})
        ticks.Toggle(row);
    EXPECT_EQ(ticks.StatusText(), "2 block(s) of 5 checked");
    EXPECT_EQ(ticks.TickedCount(), 2);
    ticks.UnSelectAll();
    EXPECT_EQ(ticks.StatusText(), "all blocks unchecked");
    ticks.SelectAll();
    EXPECT_EQ(ticks.StatusText(), "all blocks checked");
    // Row 9 is past the five rows and row -1 is before the first, so neither call changes a tick
    // and all 5 from SelectAll stay.
    ticks.Toggle(9); // beyond the rows: nothing
    ticks.SetTicked(-1, false);
    EXPECT_EQ(ticks.TickedCount(), 5);
}

TEST(ImportSelection, UntickedBlocksAreLeftOut) {
    TSpectrumFile imported;
    Fill(imported, {1, 2, 3});
    TImportSelection ticks(imported.Count());
    // Unticking row 1 of blocks 1, 2, 3 makes KeepTicked drop the block starting with 2 and return
    // true, leaving 1 and 3 in order.
    ticks.Toggle(1);
    ASSERT_TRUE(ticks.KeepTicked(imported));
    EXPECT_EQ(FirstBytes(imported), (std::vector<int>{1, 3}));

    TSpectrumFile none;
    Fill(none, {1, 2, 3});
    TImportSelection nothing(none.Count());
    // With nothing ticked, KeepTicked returns false and the file still ends up with no blocks at
    // all.
    nothing.UnSelectAll();
    EXPECT_FALSE(nothing.KeepTicked(none));
    EXPECT_EQ(none.Count(), 0);
}

TEST(ImportSelection, InsertedInFrontOfTheSelectedRowOrAppended) {
    TSpectrumFile imported;
    Fill(imported, {1, 3});
    // In front of the selected row, renumbered, the inserted rows selected.
    TSpectrumFile file;
    Fill(file, {10, 20, 30});
    // Row 1 is selected, so blocks 1 and 3 go in front of the block starting with 20, every block
    // is renumbered 1 to 5, the selection moves to the two inserted rows 1 and 2, and the file is
    // marked modified.
    TBlockSelection selection{1};
    InsertImportedBlocks(file, selection, imported);
    EXPECT_EQ(FirstBytes(file), (std::vector<int>{10, 1, 3, 20, 30}));
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(selection.Rows(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(file.Modified());
    // Nothing selected: at the end.
    TSpectrumFile appended;
    Fill(appended, {10, 20});
    // With an empty selection the imported blocks are appended after the last block, 20.
    TBlockSelection empty;
    InsertImportedBlocks(appended, empty, imported);
    EXPECT_EQ(FirstBytes(appended), (std::vector<int>{10, 20, 1, 3}));
    EXPECT_EQ(Numbers(appended), (std::vector<int>{1, 2, 3, 4}));
    // Nothing to insert changes nothing.
    TSpectrumFile unchanged;
    Fill(unchanged, {10});
    // The modified flag is cleared first so the check below shows that inserting an empty file
    // does not set it.
    unchanged.SetModified(false);
    TBlockSelection first{0};
    InsertImportedBlocks(unchanged, first, TSpectrumFile{});
    EXPECT_EQ(unchanged.Count(), 1);
    EXPECT_FALSE(unchanged.Modified());
}

// The information items a load puts at the top describe the other file:
// the dialog never offers them and the insert never takes them.
TEST(ImportSelection, FileInformationIsNeverTakenOver) {
    TSpectrumFile imported;
    // Information items are added first, so they sit above the data blocks 1 and 3 that Fill
    // appends next.
    AddFileInfoItems(imported, ftTzx, "12345678", true, 100);
    const int information = imported.Count();
    ASSERT_GE(information, 2);
    Fill(imported, {1, 3});
    TSpectrumFile file;
    Fill(file, {10, 20});
    TBlockSelection selection{1};
    // Only data blocks 1 and 3 arrive at row 1, and the selection covers just those two rows, so
    // the information items were neither inserted nor selected.
    InsertImportedBlocks(file, selection, imported);
    EXPECT_EQ(FirstBytes(file), (std::vector<int>{10, 1, 3, 20}));
    EXPECT_EQ(selection.Rows(), (std::vector<int>{1, 2}));

    // RemoveFileInformation strips the items from the imported file itself, leaving its two data
    // blocks.
    RemoveFileInformation(imported);
    EXPECT_EQ(FirstBytes(imported), (std::vector<int>{1, 3}));
    // Nothing but information: nothing to insert.
    TSpectrumFile onlyInformation;
    AddFileInfoItems(onlyInformation, ftTap, "12345678", true, 100);
    TSpectrumFile unchanged;
    Fill(unchanged, {10});
    unchanged.SetModified(false);
    TBlockSelection none;
    // A file holding only information counts as nothing to insert: the count and the modified flag
    // stay as they were.
    InsertImportedBlocks(unchanged, none, onlyInformation);
    EXPECT_EQ(unchanged.Count(), 1);
    EXPECT_FALSE(unchanged.Modified());
}

} // namespace
