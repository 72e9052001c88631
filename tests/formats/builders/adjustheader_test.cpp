// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/builders/adjustheader.h"

#include "formats/builders/mgtheaderbuilders.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "formats/builders/trdosheaderbuilders.h"
#include "formats/disk/plus3dosheader.h"
#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads a little-endian 16-bit word starting at the given offset.
int WordAt(std::span<const std::uint8_t> data, std::size_t at) {
    return data[at] | (data[at + 1] << 8);
}

// Truncates the block, or pads it with zeros, to the given length and stores the result back.
void Resize(TSpectrumFile& file, int index, int length) {
    TByteBuffer data = file.GetBlockDataCopy(index);
    data.resize(static_cast<std::size_t>(length), 0);
    file.SetBlockData(index, std::move(data));
}

TEST(AdjustHeaderToData, ProgramVariablesAndCodeFollowTheirData) {
    TSpectrumFile file;
    ASSERT_TRUE(AddTapeProgramLineHeader(file, 100, 20, -1, "prog", 10));
    file.AddDataBlock(btProgramSection, false, TByteBuffer(100, 1), -1);
    file.AddDataBlock(btVariablesSection, true, TByteBuffer(20, 2), -1);
    ASSERT_TRUE(AddTapeCodeHeader(file, 40000, 50, -1, "code"));
    file.AddItem(btTurboDataAddition, true, {2168, 667, 735, 855, 1710, 8063, 8});
    file.AddDataBlock(btStandardData, false, TByteBuffer(50, 3), -1);

    // Each adjustment is given the old data length, and the header is changed only if it describes
    // that old length.
    Resize(file, 1, 150);
    ASSERT_TRUE(AdjustHeaderToData(file, 1, 100));
    Resize(file, 2, 5);
    ASSERT_TRUE(AdjustHeaderToData(file, 2, 20));
    TTapeHeader header;
    ASSERT_TRUE(DecodeTapeHeader(file.GetBlockData(0), header));
    // The total becomes 150 + 5 and the program part becomes 150, while the line number is kept.
    EXPECT_EQ(header.length, 155);
    EXPECT_EQ(header.param1, 10);
    EXPECT_EQ(header.param2, 150);
    EXPECT_EQ(file.GetBlockInfo(0), "Prog:150;  Vars:5");

    Resize(file, 5, 70);
    ASSERT_TRUE(AdjustHeaderToData(file, 5, 50)); // past the timing item
    ASSERT_TRUE(DecodeTapeHeader(file.GetBlockData(3), header));
    EXPECT_EQ(header.length, 70);
    EXPECT_EQ(header.param1, 40000);
    EXPECT_EQ(file.GetBlockName(3), "BYTES \"code\" CODE 40000,70");

    // The header still written as TAP keeps its right checksum.
    TFixedPrompt prompt(TPromptAnswer::Yes);
    // The rewritten header still passes as a tape block, so its check byte was updated too.
    EXPECT_TRUE(TapeBlockBytes(file, 3).ok);

    // A program header that does not describe the old length, or a total over 65535, stays.
    Resize(file, 1, 160);
    // The program section is 150 bytes long, so a claimed old length of 99 does not match and
    // nothing changes.
    EXPECT_FALSE(AdjustHeaderToData(file, 1, 99));
    Resize(file, 1, 65535);
    // 65535 program bytes plus 5 of variables would pass 65535, so the update is refused.
    EXPECT_FALSE(AdjustHeaderToData(file, 1, 150));
    ASSERT_TRUE(DecodeTapeHeader(file.GetBlockData(0), header));
    EXPECT_EQ(header.param2, 150);

    // Data after a screen header has no length of its own to follow.
    TSpectrumFile screen;
    ASSERT_TRUE(AddTapeScreenHeader(screen, "pic", -1));
    screen.AddDataBlock(btStandardData, false, TByteBuffer(7000, 0), -1);
    EXPECT_FALSE(AdjustHeaderToData(screen, 1, 6912));
}

// A +3DOS header keeps the file length of its bytes 11-14 in step, or a grown
// file would lose its tail when written to disk and read again.
TEST(AdjustHeaderToData, Plus3dosHeaderRewritesFileLengthAndChecksum) {
    // The block is a name record followed by a +3DOS header.
    TByteBuffer block(kHeaderBlockSize, 0);
    std::string name = "CODE    .BIN";
    std::copy(name.begin(), name.end(), block.begin());
    std::string magic = "PLUS3DOS";
    std::copy(magic.begin(), magic.end(), block.begin() + kNameRecordSize);
    std::uint8_t* header = block.data() + kNameRecordSize;
    header[8] = 26;
    header[9] = 1;
    header[11] = 128 + 10; // file length with the header
    header[15] = 3;        // code
    header[16] = 10;       // length
    header[18] = 0x40;     // start 16448
    header[19] = 0x40;
    // Byte 127 holds the checksum over the header that comes before it.
    header[127] = Plus3dosChecksum(std::span<const std::uint8_t>(header, kPlus3dosHeaderSize));
    TSpectrumFile file;
    file.AddDataBlock(btPlus3CodeHeader, false, block, -1, {"CODE.BIN", 16448, 10, ""});
    file.AddDataBlock(btStandardData, false, TByteBuffer(10, 9), -1);

    Resize(file, 1, 300);
    ASSERT_TRUE(AdjustHeaderToData(file, 1, 10));
    std::span<const std::uint8_t> data = file.GetBlockData(0);
    std::span<const std::uint8_t> plus3 = data.subspan(kNameRecordSize, kPlus3dosHeaderSize);
    // The file length counts the 128-byte header plus the new 300 data bytes.
    EXPECT_EQ(Plus3dosFileLength(plus3), 300u + 128u);
    EXPECT_EQ(WordAt(plus3, 16), 300);
    // The start address is left as it was.
    EXPECT_EQ(WordAt(plus3, 18), 16448);
    EXPECT_EQ(plus3[127], Plus3dosChecksum(plus3));
    EXPECT_EQ(file.GetBlockName(0), "BYTES \"CODE.BIN\" CODE 16448,300");
}

TEST(AdjustHeaderToData, MicrodriveHeaderWordsFollowTheData) {
    // type, length, start, program length, line
    TByteBuffer header{0, 30, 0, 0x4B, 0x5D, 30, 0, 1, 0};
    TSpectrumFile file;
    file.AddDataBlock(btMicrodriveProgramLineHeader, false, header, -1, {"run", 1, 30, 0});
    file.AddDataBlock(btProgramSection, false, TByteBuffer(30, 1), -1);
    Resize(file, 1, 40);
    ASSERT_TRUE(AdjustHeaderToData(file, 1, 30));
    std::span<const std::uint8_t> data = file.GetBlockData(0);
    EXPECT_EQ(WordAt(data, 1), 40);
    EXPECT_EQ(WordAt(data, 5), 40);
    // Both length words take the new length 40, and the line word is unchanged.
    EXPECT_EQ(WordAt(data, 7), 1);
    EXPECT_EQ(file.GetBlockInfo(0), "Prog:40;  Vars:0");
}

// The disk families: the header's words where each keeps them, and its texts.
TEST(AdjustHeaderToData, DiskHeadersFollowTheirData) {
    struct TCase {
        const char* what;
        std::function<bool(TSpectrumFile&)> build;
        int dataType;
        std::size_t totalAt, ownAt; // where the total and (for programs) the program length lie
        std::string name;
    };
    // For programs the total and the program length lie at different offsets. For code both checks
    // read the same word, and the name shows the new length 160.
    const std::vector<TCase> cases = {
        {"trdos program",
         [](TSpectrumFile& f) { return AddTrdosProgramLineHeader(f, 100, 0, 5, "p"); },
         btProgramSection, 9, 11, "PROGR \"p\" LINE 5"},
        {"trdos code", [](TSpectrumFile& f) { return AddTrdosCodeHeader(f, 30000, 100, "c"); },
         btStandardData, 11, 11, "BYTES \"c\" CODE 30000,160"},
        {"mgt program",
         [](TSpectrumFile& f) {
             return AddMgtProgramHeader(f, 100, 0, 23755, {"p", ".."});
         },
         btProgramSection, 15, 19, "PROGR \"p\""},
        {"mgt code",
         [](TSpectrumFile& f) {
             return AddMgtCodeHeader(f, 30000, 100, 30001, {"c", ".."});
         },
         btStandardData, 15, 15, "BYTES \"c\" CODE 30000,160"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        ASSERT_TRUE(c.build(file));
        // The case keeps the data block type as a number, and it is turned into a block type here.
        file.AddDataBlock(BlockTypeOfNumber(c.dataType), true, TByteBuffer(100, 1), -1);
        Resize(file, 1, 160);
        ASSERT_TRUE(AdjustHeaderToData(file, 1, 100));
        std::span<const std::uint8_t> data = file.GetBlockData(0);
        EXPECT_EQ(WordAt(data, c.totalAt), 160);
        EXPECT_EQ(WordAt(data, c.ownAt), 160);
        EXPECT_EQ(file.GetBlockName(0), c.name);
    }
}

} // namespace
