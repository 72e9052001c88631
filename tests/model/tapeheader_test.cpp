// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/tapeheader.h"

#include "support/blockbytes.h"

#include <gtest/gtest.h>

namespace {

// Raw block bytes with the block type and values that loading them should give. An empty values
// list is not compared.
struct ClassifyCase {
    TByteBuffer block;
    int type;
    TBlockValues values;
};

TEST(StandardTapeBlock, Classifies) {
    const ClassifyCase cases[] = {
        {TapeBlock(0, HeaderBytes(0, "game", 150, 10, 120)), btProgramLineHeader, {"game", "10", "120", "30"}},
        {TapeBlock(0, HeaderBytes(0, "game", 150, 32768, 120)), btProgramHeader, {"game", "120", "30"}},
        {TapeBlock(0, HeaderBytes(0, "short", 100, 32768, 120)), btProgramHeader, {"short", "120", "0"}},
        {TapeBlock(0, HeaderBytes(1, "nums", 20, 0x8100, 0)), btNumberArrayHeader, {"nums", "a()", "20"}},
        {TapeBlock(0, HeaderBytes(2, "text", 9, 0xC200, 0)), btCharArrayHeader, {"text", "b$()", "9"}},
        {TapeBlock(0, HeaderBytes(3, "scr", 6912, 16384, 32768)), btScreenHeader, {"scr"}},
        {TapeBlock(0, HeaderBytes(3, "code", 6913, 16384, 32768)), btCodeHeader, {"code", "16384", "6913"}},
        {TapeBlock(0, HeaderBytes(3, "bad", 6912, 16384, 0), 0x55), btBrokenHeader,
         {"bad", "3", "6912", "16384", "0", "85"}},
        {TapeBlock(0, HeaderBytes(9, "odd", 1, 2, 3)), btCustomHeader, {"odd", "9", "1", "2", "3"}},
        {TapeBlock(0, TByteBuffer{1, 2, 3}), btCustomData, {"0"}},
        {TapeBlock(255, TByteBuffer{1, 2, 3}), btStandardData, {}},
        {TapeBlock(255, TByteBuffer{1, 2, 3}, 7), btBrokenStandardData, {"7"}},
        {TapeBlock(1, TByteBuffer{1, 2, 3}), btCustomData, {"1"}},
        {TapeBlock(1, TByteBuffer{1, 2, 3}, 9), btBrokenCustomData, {"1", "9"}},
        {TByteBuffer{0x42}, btFragmentData, {}},
        {TByteBuffer{}, btFragmentData, {}},
    };
    for (const ClassifyCase& c : cases) {
        TSpectrumFile file;
        AddStandardTapeBlock(file, c.block, -1);
        ASSERT_EQ(file.Count(), 1);
        EXPECT_EQ(file.GetBlockType(0), c.type);
        TBlockValuesResult values = file.GetBlockValues(0);
        EXPECT_TRUE(values.ok) << file.GetBlockName(0);
        if (!c.values.empty()) {
            EXPECT_EQ(values.values, c.values) << file.GetBlockName(0);
        }
        // Writing the block back reproduces the bytes, wrong checksums included.
        TTapeBlockBytes written = TapeBlockBytes(file, 0);
        EXPECT_TRUE(written.ok);
        EXPECT_EQ(written.bytes, c.block) << file.GetBlockName(0);
    }
}

TEST(StandardTapeBlock, ChecksumsFollowChangedBytes) {
    // Loading remembers each block's XOR with its bytes: bytes changed,
    // shortened or shared in part must have their checksum made afresh.
    TSpectrumFile file;
    AddStandardTapeBlock(file, TapeBlock(255, TByteBuffer{1, 2, 3, 4}), -1);
    AddStandardTapeBlock(file, TapeBlock(255, TByteBuffer{5, 6, 7, 8}), -1);
    // Loading remembers the XOR.
    ASSERT_TRUE(file.GetBlockBytes(0).KnownXor().has_value());
    file.SetBlockData(0, TByteBuffer{9, 9, 1});
    // New data gets a checksum made from its own bytes: 255 ^ 9 ^ 9 ^ 1.
    EXPECT_EQ(TapeBlockBytes(file, 0).bytes, TapeBlock(255, TByteBuffer{9, 9, 1}));
    file.SetBlockData(1, file.GetBlockBytes(1).First(2));
    // A two-byte piece of the loaded block does not reuse the remembered XOR of all four bytes.
    EXPECT_EQ(TapeBlockBytes(file, 1).bytes, TapeBlock(255, TByteBuffer{5, 6}));
    TBlockBytes whole(TByteBuffer{1, 2, 3});
    whole.RememberXor(0);
    // Taking a part, from the front or from inside, drops the known XOR, while a whole copy keeps
    // it.
    EXPECT_FALSE(whole.First(2).KnownXor().has_value());
    EXPECT_FALSE(whole.Part(whole.Span().subspan(1)).KnownXor().has_value());
    EXPECT_EQ(TBlockBytes(whole).KnownXor(), std::optional<std::uint8_t>(0));
}

TEST(StandardTapeBlock, ShownTexts) {
    TSpectrumFile file;
    AddStandardTapeBlock(file, TapeBlock(0, HeaderBytes(0, "game", 150, 10, 120)), -1);
    EXPECT_EQ(file.GetBlockName(0), "PROGR \"game\" LINE 10");
    EXPECT_EQ(file.GetBlockInfo(0), "Prog:120;  Vars:30");
    // 17 is the length of a header without its flag and checksum bytes.
    EXPECT_EQ(file.GetBlockLength(0), 17);
    EXPECT_EQ(file.GetBlockPause(0), -1);
}

TEST(StandardTapeBlock, NotEncodable) {
    TSpectrumFile file;
    file.AddDataBlock(btCodeHeader, false, TByteBuffer(5), -1, {"x", 1, 2}); // not 17 bytes
    file.AddDataBlock(btCustomData, false, TByteBuffer(5), -1, {300});     // flag out of range
    file.AddItem(btFileType, false, {"x"});                                // not a tape block
    // Each of these three blocks fails to encode: a header whose data is not 17 bytes, a flag
    // above 255, and an item that is not a tape block.
    for (int i = 0; i < file.Count(); ++i) EXPECT_FALSE(EncodeTapeBlock(file, i).ok) << i;
}

TEST(StandardTapeBlock, SectionsAreWrittenAsFlag255) {
    TSpectrumFile file;
    file.AddDataBlock(btScreenSection, false, TByteBuffer{1, 2}, -1);
    TTapeBlockBytes bytes = TapeBlockBytes(file, 0);
    EXPECT_TRUE(bytes.ok);
    // A section is written as flag 255, then its bytes, then the XOR of the flag and the bytes.
    EXPECT_EQ(bytes.bytes, (TByteBuffer{255, 1, 2, static_cast<std::uint8_t>(255 ^ 1 ^ 2)}));
}

} // namespace

// The checksum of every length and alignment equals the byte-by-byte one.
TEST(TapeChecksum, XorOfEveryLengthAndAlignment) {
    TByteBuffer bytes(64);
    // Offsets 0 to 8 and every size that fits compare XorOf against a byte-by-byte XOR.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t from = 0; from < 9; ++from)
        for (std::size_t size = 0; from + size <= bytes.size(); ++size) {
            std::uint8_t expected = 0;
            for (std::size_t i = from; i < from + size; ++i) expected ^= bytes[i];
            ASSERT_EQ(XorOf(std::span<const std::uint8_t>(bytes).subspan(from, size)), expected)
                << from << ' ' << size;
        }
}
