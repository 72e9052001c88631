// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/explode.h"
#include "model/groupops.h"
#include "model/selectionops.h"
#include "model/tapeheader.h"
#include "model/blocklisttext.h"
#include "model/crc32.h"

#include <gtest/gtest.h>

namespace {

// Each character of the text becomes one byte of the buffer.
TByteBuffer Bytes(std::string_view text) { return TByteBuffer(text.begin(), text.end()); }

// The block numbers are the group numbers, listed row by row, so one vector compare checks a
// file's whole grouping.
std::vector<int> Numbers(const TSpectrumFile& file) {
    std::vector<int> numbers;
    for (int i = 0; i < file.Count(); ++i) numbers.push_back(file.GetBlockNumber(i));
    return numbers;
}

// The row types are listed in order, so one compare checks a file's whole layout.
std::vector<int> Types(const TSpectrumFile& file) {
    std::vector<int> types;
    for (int i = 0; i < file.Count(); ++i) types.push_back(file.GetBlockType(i));
    return types;
}

// A tape header + data pair as a tape reader leaves it (two groups).
void AddCodePair(TSpectrumFile& file, const std::string& name, int start, TByteBuffer data) {
    // The header follows the Spectrum tape layout: type 3 (code) in byte 0, a space-padded name in
    // bytes 1 to 10, then little-endian length, start and a third word. For data "data" at 32768,
    // bytes 11 to 14 are 4, 0, 0x00, 0x80.
    TByteBuffer header(17, ' ');
    header[0] = 3;
    std::copy(name.begin(), name.end(), header.begin() + 1);
    int length = static_cast<int>(data.size());
    header[11] = static_cast<std::uint8_t>(length & 0xFF);
    header[12] = static_cast<std::uint8_t>(length >> 8);
    header[13] = static_cast<std::uint8_t>(start & 0xFF);
    header[14] = static_cast<std::uint8_t>(start >> 8);
    header[15] = 0;
    header[16] = 0x80;
    // The block is a flag byte 0, the 17 header bytes and an XOR checksum of the header, 19 bytes
    // in all.
    TByteBuffer block{0};
    block.insert(block.end(), header.begin(), header.end());
    block.push_back(XorOf(header));
    // The header is classed by its content, so a start of 16384 with 6912 bytes becomes a screen
    // header elsewhere in these tests. The data block is added with false, so it gets a group of
    // its own.
    AddStandardTapeBlock(file, block, 1000);
    file.AddDataBlock(btStandardData, false, std::move(data), 1000);
}

void AddTurbo(TSpectrumFile& file) {
    // With true the addition joins the group of the block before it; the seven numbers are its
    // parameters.
    file.AddItem(btTurboDataAddition, true, {2168, 667, 735, 855, 1710, 3223, 8});
}

TEST(SelectionOps, DeleteExtendsToAdditions) {
    TSpectrumFile file;
    AddCodePair(file, "a", 32768, Bytes("data"));
    AddTurbo(file);                                   // rows 0, 1 + 2 (group 2)
    AddCodePair(file, "b", 32768, Bytes("more"));     // rows 3, 4
    TBlockSelection selection{1};
    // Deleting the selected data row also removes its turbo addition in row 2, so the count is 2.
    // The rows left are renumbered 1, 2, 3.
    EXPECT_EQ(DeleteSelection(file, selection, true, true), 2);
    EXPECT_EQ(Types(file), (std::vector<int>{btCodeHeader, btCodeHeader, btStandardData}));
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 3}));
    // The selection stays on row 1, which now holds the second header.
    EXPECT_EQ(selection.Rows(), std::vector<int>{1});

    // The turbo action deletes the addition alone.
    TSpectrumFile turbo;
    AddCodePair(turbo, "a", 32768, Bytes("data"));
    AddTurbo(turbo);
    TBlockSelection onData{1};
    // Only a row that is a turbo addition offers the turbo action. Deleting it leaves the header
    // and data, numbered 1 and 2.
    EXPECT_FALSE(CanEditTurboData(turbo, onData));
    TBlockSelection onAddition{2};
    ASSERT_TRUE(CanEditTurboData(turbo, onAddition));
    EXPECT_EQ(DeleteTurboData(turbo, onAddition), 1);
    EXPECT_EQ(Types(turbo), (std::vector<int>{btCodeHeader, btStandardData}));
    EXPECT_EQ(Numbers(turbo), (std::vector<int>{1, 2}));
}

TEST(SelectionOps, CopyKeepsGroupingAndPasteGoesBeforeTheGroup) {
    TSpectrumFile file;
    AddCodePair(file, "a", 32768, Bytes("data"));
    AddTurbo(file);                      // groups: 1 | 2 2
    AddCodePair(file, "b", 32768, Bytes("xy")); // 3 | 4
    TSpectrumFile clipboard;
    TBlockSelection sameGroup{1, 2};
    CopySelection(file, sameGroup, clipboard, true, false);
    // Two rows of one group keep a shared number in the clipboard, while rows taken from two
    // groups get 1 and 2.
    EXPECT_EQ(Numbers(clipboard), (std::vector<int>{1, 1}));
    TBlockSelection twoGroups{0, 3};
    TSpectrumFile other;
    CopySelection(file, twoGroups, other, true, false);
    EXPECT_EQ(Numbers(other), (std::vector<int>{1, 2}));

    // With the second row of group 2 selected, the paste goes before row 1.
    TBlockSelection onSecond{2};
    // Row 2 is inside group 2, so the paste goes before row 1, the group's first row, and the
    // group is not split. The pasted data and addition become group 2, and the groups after them
    // move to 3, 4 and 5.
    PasteBlocks(file, onSecond, clipboard);
    EXPECT_EQ(Types(file), (std::vector<int>{btCodeHeader, btStandardData, btTurboDataAddition,
                                             btStandardData, btTurboDataAddition, btCodeHeader,
                                             btStandardData}));
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 2, 3, 3, 4, 5}));
    // The selection moves to the two pasted rows.
    EXPECT_EQ(onSecond.Rows(), (std::vector<int>{1, 2}));
    // The pasted copy holds the same bytes as the copied data block.
    EXPECT_EQ(file.GetBlockDataCopy(1), Bytes("data"));

    // Nothing selected: appended, the selection left alone.
    TBlockSelection none;
    // The two clipboard groups are appended as groups 6 and 7.
    PasteBlocks(file, none, other);
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 2, 3, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(none.Empty());
}

TEST(SelectionOps, LoneAdditionJoinsTheGroupBeforeTheRow) {
    TSpectrumFile file;
    AddCodePair(file, "a", 32768, Bytes("data")); // 1 | 2
    AddCodePair(file, "b", 32768, Bytes("xy"));   // 3 | 4
    TSpectrumFile clipboard;
    // The addition is added with false, so in the clipboard it stands alone in its own group.
    clipboard.AddItem(btTurboDataAddition, false, {1, 2, 3, 4, 5, 6, 7});
    TBlockSelection onHeader{2};
    // Pasted before the second header, the lone addition takes number 2 and joins the group of
    // data "a" above it, instead of starting a group of its own.
    PasteBlocks(file, onHeader, clipboard);
    EXPECT_EQ(Types(file), (std::vector<int>{btCodeHeader, btStandardData, btTurboDataAddition,
                                             btCodeHeader, btStandardData}));
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 2, 3, 4}));
}

TEST(SelectionOps, MovingPassesWholeGroups) {
    // A header and its data in one group: moving the first block down passes both.
    TSpectrumFile grouped;
    grouped.AddDataBlock(btStandardData, false, Bytes("mover"), -1);
    AddCodePair(grouped, "a", 32768, Bytes("data"));
    grouped.ShiftBlockNumbers(2, -1); // as a reader that learns the grouping late
    // Before the shift the numbers were 1, 2, 3. Lowering them by one from row 2 puts the header
    // and its data in one group.
    ASSERT_EQ(Numbers(grouped), (std::vector<int>{1, 2, 2}));
    TBlockSelection selection{0};
    // Moving row 0 down passes the whole two-row group, so "mover" lands in row 2. Renumbering
    // from the top gives 1, 1, 2, and the selection follows the block.
    ASSERT_TRUE(MoveSelectionDown(grouped, selection));
    EXPECT_EQ(Types(grouped), (std::vector<int>{btCodeHeader, btStandardData, btStandardData}));
    EXPECT_EQ(grouped.GetBlockDataCopy(2), Bytes("mover"));
    EXPECT_EQ(Numbers(grouped), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(selection.Rows(), std::vector<int>{2});
    EXPECT_FALSE(MoveSelectionDown(grouped, selection)); // already last

    // Apart, it passes the header only.
    TSpectrumFile apart;
    apart.AddDataBlock(btStandardData, false, Bytes("mover"), -1);
    AddCodePair(apart, "a", 32768, Bytes("data"));
    TBlockSelection first{0};
    // With header and data in separate groups, the block passes only the header and lands in row
    // 1.
    ASSERT_TRUE(MoveSelectionDown(apart, first));
    EXPECT_EQ(apart.GetBlockDataCopy(1), Bytes("mover"));
    EXPECT_EQ(Numbers(apart), (std::vector<int>{1, 2, 3}));

    // Up again, as a group of two with its turbo addition kept whole.
    TSpectrumFile withTurbo;
    AddCodePair(withTurbo, "a", 32768, Bytes("data"));
    AddTurbo(withTurbo); // 1 | 2 2
    TBlockSelection data{1};
    // Moving the data up takes its group, the data and its addition, above the header. The
    // selection grows to cover both rows.
    ASSERT_TRUE(MoveSelectionUp(withTurbo, data));
    EXPECT_EQ(Types(withTurbo), (std::vector<int>{btStandardData, btTurboDataAddition, btCodeHeader}));
    EXPECT_EQ(Numbers(withTurbo), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(data.Rows(), (std::vector<int>{0, 1}));
    // The group is already at the top, so a second move up is refused.
    EXPECT_FALSE(MoveSelectionUp(withTurbo, data));
}

TEST(GroupOps, JoiningRules) {
    struct Case {
        int previous;
        int type;
        bool allowed;
    };
    const Case cases[] = {
        {btScreenSection, btStandardData, true}, {btStandardData, btProgramHeader, false},
        {btStandardData, btTurboDataAddition, true}, {btStandardData, btPureDataAddition, true},
        {35, btTurboDataAddition, false},          {86, 89, true},
        {86, btStandardData, false},               {53, 54, true},
        {245, 246, true},                          {246, 245, false},
        {btProgramHeader, btProgramHeader, false},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        // Each case builds a two-row file from type numbers, with no joining, and asks whether row
        // 1 may join row 0's group.
        file.AddItem(BlockTypeOfNumber(c.previous), false, {});
        file.AddItem(BlockTypeOfNumber(c.type), false, {});
        EXPECT_EQ(CanAppendToPrevious(file, 1), c.allowed) << c.previous << " <- " << c.type;
    }
    // Only the first block of the directly following group may join.
    TSpectrumFile file;
    file.AddItem(btStandardData, false, {});
    file.AddItem(btStandardData, false, {});
    // The three rows are numbered 1, 2, 2, because the third joins the second.
    file.AddItem(btStandardData, true, {});
    // Joining row 1 to the group before it brings the rest of its group along, so all three rows
    // end up in group 1.
    EXPECT_TRUE(AppendToPrevious(file, 1));
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 1, 1}));
    // Row 0 has no group before it, so it cannot join.
    EXPECT_FALSE(AppendToPrevious(file, 0));
}

TEST(GroupOps, Separate) {
    TSpectrumFile file;
    file.AddDataBlock(btScreenSection, false, Bytes("a"), -1);
    file.AddDataBlock(btStandardData, true, Bytes("b"), -1);
    AddTurbo(file);
    file.AddDataBlock(btStandardData, false, Bytes("c"), -1); // 1 1 1 | 2
    // The four rows are numbered 1, 1, 1, 2. Row 0 already starts its group, so there is nothing
    // to split off.
    EXPECT_FALSE(CanSeparate(file, 0));
    EXPECT_TRUE(Separate(file, 1));
    // Splitting at row 1 makes it and its addition a new group 2, and the last group moves to 3.
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_FALSE(CanSeparate(file, 2)); // the turbo addition stays with its block
    // Row 3 already starts its own group, so it cannot be separated either.
    EXPECT_FALSE(CanSeparate(file, 3));
}

// 48K of memory from 16384 whose system variables describe a BASIC program.
TByteBuffer MemoryImage() {
    TByteBuffer memory(49152);
    // The fill pattern makes the bytes vary, so a section that is moved or cut wrongly shows up
    // when the bytes are compared.
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Each word is stored low byte first, at its address minus 16384, the start of the image.
    auto word = [&](int address, int value) {
        memory[static_cast<std::size_t>(address - 16384)] = static_cast<std::uint8_t>(value & 0xFF);
        memory[static_cast<std::size_t>(address - 16384 + 1)] = static_cast<std::uint8_t>(value >> 8);
    };
    word(23635, 23755);  // PROG
    word(23627, 23855);  // VARS
    word(23641, 23906);  // E_LINE
    word(23730, 32767);  // RAMTOP
    word(23675, 65368);  // UDG
    word(23732, 65535);  // P_RAMT
    return memory;
}

TEST(Explode, ScreenAfterAScreenHeader) {
    TSpectrumFile file;
    // A 6912-byte code block at 16384 makes the header a screen header.
    AddCodePair(file, "pic", 16384, TByteBuffer(6912, 0x55));
    ASSERT_EQ(file.GetBlockType(0), btScreenHeader);
    TBlockSelection selection;
    // Exploding the data row gives a single section. It takes the name "  Screen data", keeps
    // address 16384 and keeps the data block's pause of 1000.
    TExplodeResult result = ExplodeBlock(file, selection, 1);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.sectionCount, 1);
    EXPECT_EQ(Types(file), (std::vector<int>{btScreenHeader, btScreenSection}));
    EXPECT_EQ(file.GetBlockName(1), "  Screen data");
    EXPECT_EQ(file.GetBlockAddress(1), 16384);
    EXPECT_EQ(file.GetBlockPause(1), 1000);
}

TEST(Explode, MemoryImageSplitsAndImplodesBack) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, MemoryImage(), 2000);
    AddTurbo(file);
    file.SetBlockAddress(0, 16384);
    // The record is saved before exploding, so the imploded block can be compared with it.
    std::string record = file.GetBlockRecord(0);
    TBlockSelection selection;
    TExplodeResult result = ExplodeBlock(file, selection, 0);
    ASSERT_TRUE(result.ok);
    // The 48K image splits into eight sections, and the turbo addition stays after them.
    EXPECT_EQ(Types(file), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, btTurboDataAddition}));
    int total = 0;
    for (int i = 0; i < 8; ++i) total += file.GetBlockLength(i);
    EXPECT_EQ(total, 49152);
    // The program section runs from PROG to VARS, 23855 minus 23755, which is 100 bytes.
    EXPECT_EQ(file.GetBlockLength(3), 100); // program
    EXPECT_EQ(file.GetBlockAddress(3, true), 23755);
    // The last section takes over the block's pause of 2000.
    EXPECT_EQ(file.GetBlockPause(7), 2000);
    // The sections and the addition all stay in group 1, just as the block and its addition were.
    EXPECT_EQ(Numbers(file), std::vector<int>(9, 1));

    // Imploding any section joins the whole run back.
    TFragmentRun run = GetFragmentRun(file, 4);
    // Asking from row 4, in the middle of the run, finds rows 0 to 7 and notes that an addition
    // follows.
    EXPECT_TRUE(run.isRun && run.first == 0 && run.last == 7 && run.additionFollows);
    TBlockSelection onSection{4};
    TFixedPrompt prompt(TPromptAnswer::Ok);
    ASSERT_TRUE(ImplodeSelected(file, onSection, prompt));
    ASSERT_EQ(file.Count(), 2);
    // The joined block matches the saved record and the built image byte for byte, and the
    // addition is left as row 1.
    EXPECT_EQ(file.GetBlockRecord(0), record);
    EXPECT_EQ(file.GetBlockDataCopy(0), MemoryImage());
    EXPECT_EQ(file.GetBlockType(1), btTurboDataAddition);
}

TEST(Explode, ProgramByItsHeader) {
    // The header says 80 program bytes plus the variables. With 20 this adds up to the 100 data
    // bytes and the block is split. With 30 it comes to 110, and the block is left whole with a
    // message.
    for (auto [variables, ok] : {std::pair{20, true}, std::pair{30, false}}) {
        TSpectrumFile file;
        file.AddDataBlock(btProgramLineHeader, false, TByteBuffer(17), -1, {"prog", 10, 80, variables});
        file.AddDataBlock(btStandardData, false, TByteBuffer(100, 1), -1);
        TBlockSelection selection{1};
        TFixedPrompt prompt(TPromptAnswer::Ok);
        EXPECT_EQ(ExplodeSelected(file, selection, prompt), ok);
        if (ok) {
            EXPECT_EQ(Types(file), (std::vector<int>{btProgramLineHeader, 13, 14}));
            EXPECT_EQ(file.GetBlockLength(1), 80);
            EXPECT_EQ(file.GetBlockLength(2), 20);
            EXPECT_TRUE(prompt.messages.empty());
        } else {
            EXPECT_EQ(file.Count(), 2);
            EXPECT_EQ(prompt.messages, "Block cannot be exploded properly!\n");
        }
    }
}

TEST(Explode, CodeOutsideTheMapKeepsItsStart) {
    TSpectrumFile file;
    AddCodePair(file, "code", 32768, TByteBuffer(100));
    TBlockSelection selection;
    // Code at 32768 is not split, and the block keeps its start address and its row.
    EXPECT_FALSE(ExplodeBlock(file, selection, 1).ok);
    EXPECT_EQ(file.GetBlockAddress(1), 32768);
    EXPECT_EQ(file.Count(), 2);
}

TEST(Implode, GroupRangeBecomesAMetaBlockAndBack) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, Bytes("before"), -1);
    file.AddItem(btGroupStart, false, {"Intro"});
    AddCodePair(file, "a", 32768, Bytes("data"));
    AddTurbo(file);
    file.AddItem(btGroupEnd, false, {});
    file.AddDataBlock(btStandardData, false, Bytes("after"), -1);
    std::vector<std::string> records;
    for (int i = 0; i < file.Count(); ++i) records.push_back(file.GetBlockRecord(i));

    // Starting from row 3, inside the range, the search finds the group start at row 1, the group
    // end at row 5 and the title.
    TGroupRange range = FindGroupRange(file, 3);
    EXPECT_TRUE(range.ok);
    EXPECT_EQ(range.startIndex, 1);
    EXPECT_EQ(range.endIndex, 5);
    EXPECT_EQ(range.title, "Intro");

    TSpectrumFile group;
    // Rows 1 to 5 are copied, both ends included, and serialized, so the imploded content can be
    // checked against them.
    AppendBlocks(group, file, 1, 5);
    TByteBuffer serialized;
    ASSERT_EQ(SaveLMF(group, serialized, true, nullptr), TLmfResult::Ok);

    TBlockSelection selection{3};
    TFixedPrompt prompt(TPromptAnswer::Ok);
    ASSERT_TRUE(ImplodeSelected(file, selection, prompt));
    // Seven rows, with five replaced by one meta block, leave three.
    ASSERT_EQ(file.Count(), 3);
    EXPECT_EQ(file.GetBlockType(1), btMetaBlock);
    // The content is the group's serialized form, its length and CRC too,
    // though it is made only when asked for.
    EXPECT_EQ(file.GetBlockLength(1), static_cast<int>(serialized.size()));
    // Column 6 of the list item holds the CRC of the serialized group.
    EXPECT_EQ(file.FillListItem(1).subItems[6], Crc32Text(serialized));
    EXPECT_EQ(file.GetBlockBytes(1).Copy(), serialized);
    EXPECT_EQ(file.GetBlockDataCopy(1), serialized);
    EXPECT_EQ(file.GetBlockInfo(1), "Title:\"Intro\"");
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(selection.Rows(), std::vector<int>{1});

    ASSERT_TRUE(ExplodeSelected(file, selection, prompt));
    ASSERT_EQ(file.Count(), static_cast<int>(records.size()));
    // Exploding the meta block restores every row's record and selects the five rows it produced.
    for (int i = 0; i < file.Count(); ++i) EXPECT_EQ(file.GetBlockRecord(i), records[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(selection.Rows(), (std::vector<int>{1, 2, 3, 4, 5}));

    // Nothing to implode outside a range or run.
    TBlockSelection outside{0};
    EXPECT_FALSE(ImplodeSelected(file, outside, prompt));
    // Row 0 lies outside any group range or run, so nothing is imploded and the prompt shows the
    // message.
    EXPECT_EQ(prompt.messages, "Blocks cannot be imploded properly!\n");
}

TEST(Explode, AllAfterLoading) {
    TSpectrumFile file;
    AddCodePair(file, "pic", 16384, TByteBuffer(6912, 1));
    AddCodePair(file, "code", 32768, TByteBuffer(10, 2));
    file.AddItem(btGroupStart, false, {"G"});
    file.AddItem(btGroupEnd, false, {});
    TBlockSelection selection{2};
    // The group start and end at rows 4 and 5 are imploded into one meta block at row 4.
    ASSERT_TRUE(ImplodeGroupRange(file, selection, 4)); // a META BLOCK at row 4
    // Without the flag only the screen data is exploded, so the count is 1. The code data and the
    // meta block stay as they are.
    EXPECT_EQ(ExplodeAll(file, false), 1);
    EXPECT_EQ(Types(file), (std::vector<int>{btScreenHeader, btScreenSection, btCodeHeader, btStandardData, btMetaBlock}));
    // With the flag the meta block is unpacked as well, back to its two rows, giving six rows in
    // six groups.
    ExplodeAll(file, true);
    EXPECT_EQ(file.GetBlockType(4), 42);
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(AutoExpand, ListedLengthsWithoutExpand) {
    TSpectrumFile file;
    for (int length : {6913, 6912, 6911, 49152})
        file.AddDataBlock(btStandardData, false, TByteBuffer(static_cast<std::size_t>(length)), -1);
    file.SetBlockExpand(3, 100);
    // The list uses both commas and semicolons. Blocks of the listed lengths 6911 and 6913 get
    // 6912, and the unlisted 6912 keeps -1. The 49152 block keeps the 100 it already had.
    ApplyAutoExpand(file, "6911,6913; 49152");
    EXPECT_EQ(file.GetBlockExpand(0), 6912);
    EXPECT_EQ(file.GetBlockExpand(1), -1);
    EXPECT_EQ(file.GetBlockExpand(2), 6912);
    EXPECT_EQ(file.GetBlockExpand(3), 100);
    TSpectrumFile second;
    second.AddDataBlock(btStandardData, false, TByteBuffer(6911), -1);
    // A length not in the list is left unchanged.
    ApplyAutoExpand(second, "6913");
    EXPECT_EQ(second.GetBlockExpand(0), -1);
}

} // namespace

namespace {

TEST(Explode, CustomFlagBlocksStayWhole) {
    TSpectrumFile file;
    file.AddDataBlock(btScreenHeader, false, TByteBuffer(17), -1, {"pic"});
    file.AddDataBlock(btCustomData, false, TByteBuffer(6912), -1, {7});
    TBlockSelection selection;
    // A custom data block with flag 7 is not split, even after a screen header, and its info still
    // shows the flag.
    EXPECT_FALSE(ExplodeBlock(file, selection, 1).ok);
    EXPECT_EQ(file.GetBlockType(1), btCustomData);
    EXPECT_EQ(file.GetBlockInfo(1), "Flag:7");
}

} // namespace
