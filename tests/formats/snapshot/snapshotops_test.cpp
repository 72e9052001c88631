// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/snapshot/snapshotops.h"

#include "model/bytereader.h"
#include "snapshottestutil.h"

#include <gtest/gtest.h>

namespace {

using namespace snaptest;

// A 16384-byte page whose pattern depends on the page number as seed, so every page in a test
// holds different bytes.
TByteBuffer Page(unsigned seed) {
    return PatternMemory(kRamPageSize, seed);
}

// Appends one RAM page block per entry, in the order given. A repeated number adds a second block
// for that page.
TSpectrumFile& WithPages(TSpectrumFile& file, std::initializer_list<int> pages) {
    for (int page : pages)
        AddRamPage(file, page, Page(static_cast<unsigned>(page)));
    return file;
}

// The seven register items must come out as one block group, indices 0 to 6. Their info texts must
// parse back to the same values.
TEST(RegisterItems, RoundTripThroughTheirTexts) {
    TSpectrumFile file;
    TSnapshotRegisters r = SampleRegisters();
    AddRegisterBlocks(file, r);
    EXPECT_EQ(BlockTypes(file), (std::vector<int>{86, 87, 88, 89, 90, 91, 92}));
    TBlockGroup group = file.GetBlockGroup(0);
    EXPECT_EQ(group.first, 0);
    EXPECT_EQ(group.last, 6);
    EXPECT_EQ(file.GetBlockInfo(0), "A :12  F :34  BC :5678  DE :9ABC  HL :DEF0");
    EXPECT_EQ(file.GetBlockInfo(2), "I :3F  R :55  IX :1357  IY :5C3A  SP :FF40");
    ExpectRegisters(CollectAll(file), r);
}

// With im and iff1 set to -1, two of the seven register blocks are not written. The special set is
// then incomplete while the standard set is still whole.
TEST(RegisterItems, UnknownInterruptStateIsLeftOut) {
    TSpectrumFile file;
    TSnapshotRegisters r = SampleRegisters();
    r.im = -1;
    r.iff1 = -1;
    AddRegisterBlocks(file, r);
    EXPECT_EQ(BlockTypes(file), (std::vector<int>{86, 87, 88, 89, 92}));
    TCollectedRegisters c = CollectAll(file);
    EXPECT_TRUE(c.HasStandard());
    EXPECT_FALSE(c.HasSpecial());
    EXPECT_FALSE(c.im.has_value());
}

// The first register set fills blocks 0 to 6, the port item is block 7 and the second set fills
// blocks 8 to 14. Collecting the whole list takes the later value of a, 0x99.
TEST(CollectRegisters, LaterItemsWinAndRangeLimits) {
    TSpectrumFile file;
    TSnapshotRegisters first = SampleRegisters();
    TSnapshotRegisters second = first;
    second.a = 0x99;
    second.pc = 0x4000;
    AddRegisterBlocks(file, first);
    file.AddItem(btPort7FFD, false, {0x17});
    AddRegisterBlocks(file, second);
    EXPECT_EQ(CollectAll(file).a, 0x99u);
    EXPECT_EQ(CollectAll(file).port7FFD, 0x17u);
    // A range starting at -5 is accepted and still reads block 0 onward. Ending at 6 leaves out
    // the port item and the second set.
    TCollectedRegisters firstOnly = CollectRegisters(file, -5, 6);
    EXPECT_EQ(firstOnly.pc, first.pc);
    EXPECT_FALSE(firstOnly.port7FFD.has_value());
    // Only the main set lies in this range: the standard set is incomplete.
    EXPECT_FALSE(CollectRegisters(file, 8, 8).HasStandard());
    // A range lying wholly past the last block yields no registers at all.
    EXPECT_FALSE(CollectRegisters(file, 100, 200).a.has_value());
}

TEST(CollectRegisters, EditedTextThatNoLongerReadsGivesNothing) {
    TSpectrumFile file;
    AddRegisterBlocks(file, SampleRegisters());
    // Making the main set's text unreadable drops a. Without a, the standard set is incomplete.
    file.SetBlockInfo(0, "A :12  F :34  BC :zz");
    file.SetBlockInfo(4, "IM:A"); // shown in hex, read back in hex
    TCollectedRegisters c = CollectAll(file);
    EXPECT_FALSE(c.a.has_value());
    EXPECT_FALSE(c.HasStandard());
    EXPECT_EQ(c.im, 10);
}

// Pages 0 to 7 get types 24 to 31 and pages 8 to 63 get 174 to 229; page 64 has no type and gets
// 0. A page block has no address or pause text, and FindRamPage finds no block for page 64.
TEST(RamPages, TypesOfPageNumbers) {
    TSpectrumFile file;
    WithPages(file, {0, 7, 8, 63, 64});
    EXPECT_EQ(BlockTypes(file), (std::vector<int>{24, 31, 174, 229, 0}));
    EXPECT_EQ(file.GetBlockLength(2), 16384);
    EXPECT_EQ(file.GetBlockAddress(2), -1);
    EXPECT_EQ(file.GetBlockPauseText(2), "");
    EXPECT_EQ(FindRamPage(file, 8), 2);
    EXPECT_EQ(FindRamPage(file, 5), -1);
    EXPECT_EQ(FindRamPage(file, 64), -1);
}

// The reader holds 16484 bytes. The first read takes 16384 of them. The second read fails without
// consuming the remaining 100, and adds no block.
TEST(RamPages, ReadRamPageNeedsAWholePage) {
    TByteBuffer bytes = PatternMemory(kRamPageSize + 100, 1);
    TByteReader reader(bytes);
    TSpectrumFile file;
    EXPECT_TRUE(ReadRamPage(file, reader, 3));
    EXPECT_FALSE(ReadRamPage(file, reader, 4));
    EXPECT_EQ(reader.Remaining(), 100u);
    EXPECT_EQ(BlockTypes(file), (std::vector<int>{27}));
}

// Both blocks are page 0. Only the first becomes page 9 (type 175). Page 64 has no type, so that
// second retype leaves the list as it was.
TEST(RamPages, RetypeTakesTheFirstPageOnly) {
    TSpectrumFile file;
    WithPages(file, {0, 0});
    RetypeRamPage(file, 0, 9);
    RetypeRamPage(file, 0, 64); // no type for page 64: unchanged
    EXPECT_EQ(BlockTypes(file), (std::vector<int>{175, 24}));
}

// Pages 5, 2 and 0 take addresses 16384, 32768 and 49152 in slot order. A new type-18 block at
// 16384 is appended, holding the three pages joined: 3 × 16384 = 49152 bytes.
TEST(CombinePages, ThreePagesBecomeOneBlockAt16384) {
    TSpectrumFile file;
    WithPages(file, {5, 2, 0});
    auto memory = CombineThreePages(file, 5, 2, 0, false);
    ASSERT_TRUE(memory.has_value());
    ASSERT_EQ(memory->size(), 49152u);
    EXPECT_EQ(BlockTypes(file), (std::vector<int>{29, 26, 24, 18}));
    EXPECT_EQ(file.GetBlockAddress(0), 16384);
    EXPECT_EQ(file.GetBlockAddress(1), 32768);
    EXPECT_EQ(file.GetBlockAddress(2), 49152);
    EXPECT_EQ(file.GetBlockAddress(3), 16384);
    // The appended block must hold exactly the bytes that were returned.
    EXPECT_EQ(file.GetBlockDataCopy(3), *memory);
    TByteBuffer expected = Page(5);
    for (int page : {2, 0}) {
        TByteBuffer part = Page(static_cast<unsigned>(page));
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(*memory, expected);
}

// With the delete flag, the three page blocks go and the non-page item stays. The combined block
// ends at index 1 and reports number 2, so block numbers count from one.
TEST(CombinePages, DeleteFlagRemovesThePages) {
    TSpectrumFile file;
    file.AddItem(btHardwareType, false, {"Spectrum 48k"});
    WithPages(file, {5, 2, 0});
    ASSERT_TRUE(CombineThreePages(file, 5, 2, 0, true));
    EXPECT_EQ(BlockTypes(file), (std::vector<int>{103, 18}));
    EXPECT_EQ(file.GetBlockNumber(1), 2);
}

// Page 2 fills two slots but its block is removed only once. Page 3 was never named, so it stays
// (type 27).
TEST(CombinePages, OnePageInTwoSlotsIsDeletedOnce) {
    TSpectrumFile file;
    WithPages(file, {5, 2, 3});
    ASSERT_TRUE(CombineThreePages(file, 5, 2, 2, true));
    EXPECT_EQ(BlockTypes(file), (std::vector<int>{27, 18}));
}

// Four pages start at address 0 and cover 65536 bytes. The combined block is appended at index 4.
TEST(CombinePages, FourPagesFromAddressZero) {
    TSpectrumFile file;
    WithPages(file, {4, 7, 6, 3});
    auto memory = CombineFourPages(file, 4, 7, 6, 3, false);
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->size(), 65536u);
    EXPECT_EQ(file.GetBlockAddress(4), 0);
    EXPECT_EQ(file.GetBlockAddress(0), 0);
    EXPECT_EQ(file.GetBlockAddress(3), 49152);
}

// Each pass damages page 2's block (index 1) in a different way. The list contents, records and
// data alike, must match the copy taken before the call.
TEST(CombinePages, MissingOrDamagedPageChangesNothing) {
    // A page block that is missing, shortened or lengthened: never read past its data.
    for (int damage = 0; damage < 3; ++damage) {
        TSpectrumFile file;
        WithPages(file, {5, 2, 0});
        if (damage == 0) file.DeleteBlock(1);
        if (damage == 1) file.SetBlockData(1, PatternMemory(100, 3));
        if (damage == 2) file.SetBlockData(1, PatternMemory(kRamPageSize + 1, 3));
        auto before = ListContents(file);
        EXPECT_FALSE(CombineThreePages(file, 5, 2, 0, true).has_value()) << damage;
        EXPECT_EQ(ListContents(file), before) << damage;
    }
}

// Slot 0 holds the ROM, slots 1 to 3 hold RAM pages. A type-230 block is appended whose text names
// each 16K slot by its hex address.
TEST(AddPagedMemory, RomAndAllRamSlots) {
    TSpectrumFile file;
    WithPages(file, {5, 2, 3});
    auto memory = AddPagedMemory(file, {kRomSlot, 5, 2, 3});
    EXPECT_TRUE(memory.has_value());
    EXPECT_EQ(file.GetBlockType(file.Count() - 1), 230);
    EXPECT_EQ(file.GetBlockInfo(file.Count() - 1),
              "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3");

    TSpectrumFile plus3;
    WithPages(plus3, {4, 7, 6, 3});
    EXPECT_EQ(AddPagedMemory(plus3, {4, 7, 6, 3})->size(), 65536u);
    EXPECT_EQ(plus3.GetBlockInfo(plus3.Count() - 1),
              "0000h:RAM 4;  4000h:RAM 7;  8000h:RAM 6;  C000h:RAM 3");

    // Page 7 is absent, so no memory is returned. The type-230 block is still appended.
    TSpectrumFile missing;
    WithPages(missing, {5, 2});
    EXPECT_FALSE(AddPagedMemory(missing, {kRomSlot, 5, 2, 7}).has_value());
    EXPECT_EQ(BlockTypes(missing), (std::vector<int>{29, 26, 230}));
}

// The 49152-byte buffer stands for addresses 16384 to 65535, so address x sits at index x - 16384.
TEST(StackWords, PopAndPushLimits) {
    TByteBuffer memory(49152, 0);
    memory[65533 - 16384] = 0x34;
    memory[65534 - 16384] = 0x12;
    unsigned sp = 65534;
    // Popping at 65534 fails because the new sp would pass 65535, and sp is left as it was. At
    // 65533 the word is read low byte first, 0x34 then 0x12, and sp becomes 65535.
    EXPECT_FALSE(PopWord(memory, sp).has_value());
    EXPECT_EQ(sp, 65534u);
    sp = 65533;
    EXPECT_EQ(PopWord(memory, sp), 0x1234u);
    EXPECT_EQ(sp, 65535u);
    sp = 16383;
    EXPECT_FALSE(PopWord(memory, sp).has_value());

    // A push at 16385 would write below address 16384, so it is refused. At 16386 sp drops to
    // 16384 and the low byte 0xCD lands at index 0.
    sp = 16385;
    EXPECT_FALSE(PushWord(memory, sp, 0xABCD));
    EXPECT_EQ(sp, 16385u);
    sp = 16386;
    EXPECT_TRUE(PushWord(memory, sp, 0xABCD));
    EXPECT_EQ(sp, 16384u);
    EXPECT_EQ(memory[0], 0xCD);
    EXPECT_EQ(memory[1], 0xAB);
    sp = 65535;
    // A value wider than 16 bits is refused. The following push from the same sp then succeeds.
    EXPECT_FALSE(PushWord(memory, sp, 0x10000));
    EXPECT_TRUE(PushWord(memory, sp, 0x5678));
    EXPECT_EQ(sp, 65533u);
    unsigned back = sp;
    EXPECT_EQ(PopWord(memory, back), 0x5678u);

    // A buffer shorter than the 48K image is refused, even though offset 6 lies inside its 100
    // bytes.
    TByteBuffer tooSmall(100);
    sp = 16390;
    EXPECT_FALSE(PopWord(tooSmall, sp).has_value());
    EXPECT_FALSE(PushWord(tooSmall, sp, 1));
}

// The screen, system-variable and program sections join into the full 49152 bytes. The leading
// standard block is cut off from them by the border item and is not used.
TEST(Find48kMemory, JoinsSplitSectionsAndSkipsOtherBlocks) {
    TByteBuffer memory = PatternMemory(49152, 7);
    auto part = [&](std::size_t from, std::size_t size) {
        return TByteBuffer(memory.begin() + static_cast<std::ptrdiff_t>(from),
                           memory.begin() + static_cast<std::ptrdiff_t>(from + size));
    };
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, PatternMemory(1000, 1), -1); // interrupted below
    file.AddItem(btBorderColour, false, {2});
    file.AddDataBlock(btScreenSection, false, part(0, 6912), -1);
    file.AddDataBlock(btSystemVariablesSection, true, part(6912, 1000), -1);
    file.AddDataBlock(btProgramSection, true, part(7912, 49152 - 7912), -1);
    auto found = Find48kMemory(file, 0, file.Count() - 1);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, memory);
    // The same run cut short by the range fails.
    EXPECT_FALSE(Find48kMemory(file, 0, 3).has_value());
}

// Blocks 1 and 2 together hold exactly 49152 bytes. Even so, the test expects no result once the
// run from block 0 has passed that size.
TEST(Find48kMemory, WindowThatPassesNeverSucceeds) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, PatternMemory(40000, 1), -1);
    file.AddDataBlock(btStandardData, false, PatternMemory(20000, 2), -1);
    file.AddDataBlock(btStandardData, false, PatternMemory(29152, 3), -1);
    EXPECT_FALSE(Find48kMemory(file, 0, file.Count() - 1).has_value());
    // A RAM page is no memory section.
    TSpectrumFile pages;
    WithPages(pages, {5, 2, 0});
    EXPECT_FALSE(Find48kMemory(pages, 0, 2).has_value());
}

// An empty list yields nothing. While the first border item holds 8, the valid 3 after it is
// ignored; deleting that first item lets 3 decide.
TEST(FindBorder, FirstItemDecides) {
    TSpectrumFile file;
    EXPECT_FALSE(FindBorder(file).has_value());
    file.AddItem(btBorderColour, false, {8});
    file.AddItem(btBorderColour, false, {3});
    EXPECT_FALSE(FindBorder(file).has_value());
    file.DeleteBlock(0);
    EXPECT_EQ(FindBorder(file), 3);
}

} // namespace
