// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/builders/plus3headerbuilders.h"

#include "formats/builders/tapeheaderbuilders.h"
#include "formats/disk/dsktestutil.h"
#include "formats/disk/plus3dosheader.h"
#include "model/blocktypes.h"

#include <gtest/gtest.h>

namespace {

// Block indexes in list order of every type that IsPlus3dosHeaderType accepts, the headerless file
// included, as the count of 8 below shows.
std::vector<int> Plus3HeaderIndexes(const TSpectrumFile& file) {
    std::vector<int> indexes;
    for (int i = 0; i < file.Count(); ++i)
        if (IsPlus3dosHeaderType(file.GetBlockType(i))) indexes.push_back(i);
    return indexes;
}

// Every header built, with a body of the length it announces, written to a
// +3 disk and read back: the reader lists the same header blocks.
TEST(Plus3HeaderBuilders, EveryHeaderReadsBackAsBuiltThroughADisk) {
    TSpectrumFile built;
    // Gives the list a new, empty disk to add files to.
    dsktest::NewDiskList(built);
    auto body = [&](int length) {
        built.AddDataBlock(btStandardData, true, dsktest::Pattern(length, 7), -1);
    };
    // 200 bytes of program plus 10 of variables, so the body is 210.
    ASSERT_TRUE(AddPlus3ProgramHeader(built, 200, 10, "NOLINE.BAS", "..."));
    body(210);
    ASSERT_TRUE(AddPlus3ProgramLineHeader(built, 200, 0, 10, "RUN.BAS", "R.A"));
    body(200);
    ASSERT_TRUE(AddPlus3NumberArrayHeader(built, "n", 30, "NUMS", "..."));
    body(30);
    ASSERT_TRUE(AddPlus3CharArrayHeader(built, "T", 12, "TEXT.DAT", "..."));
    body(12);
    ASSERT_TRUE(AddPlus3CodeHeader(built, 40000, 1234, "LONGFILENAME.BINARY", "..."));
    body(1234);
    ASSERT_TRUE(AddPlus3ScreenHeader(built, "PIC.SCR", "..."));
    body(6912);
    ASSERT_TRUE(AddPlus3CustomHeader(built, 7, 10, 2, 1, "ODD", "..."));
    body(10);
    // A headerless file still gets a header block of its own, and its body is the file's raw
    // bytes.
    ASSERT_TRUE(AddPlus3HeaderlessFile(built, "RAW.TXT", "..."));
    body(100);

    TSpectrumFile read;
    dsktest::LoadDsk(read, dsktest::SaveDsk(built));
    std::vector<int> builtHeaders = Plus3HeaderIndexes(built);
    std::vector<int> readHeaders = Plus3HeaderIndexes(read);
    // One block for each of the eight builders called above.
    ASSERT_EQ(builtHeaders.size(), 8u);
    ASSERT_EQ(readHeaders.size(), builtHeaders.size());
    // The disk lists its files by name.
    for (int b : builtHeaders) {
        SCOPED_TRACE(built.GetBlockName(b));
        bool found = false;
        for (int r : readHeaders) {
            if (read.GetBlockName(r) != built.GetBlockName(b)) continue;
            found = true;
            EXPECT_EQ(read.GetBlockType(r), built.GetBlockType(b));
            EXPECT_EQ(read.GetBlockInfo(r), built.GetBlockInfo(b));
            // The whole header block is compared, the name record included.
            EXPECT_EQ(read.GetBlockDataCopy(r), built.GetBlockDataCopy(b));
            EXPECT_EQ(read.GetBlockLength(r + 1), built.GetBlockLength(b + 1));
        }
        EXPECT_TRUE(found);
    }
}

TEST(Plus3HeaderBuilders, NameChecksumAndRefusals) {
    TSpectrumFile file;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(AddPlus3ProgramLineHeader(file, 100, 0, 1, "game.bas", "...", &prompt));
    std::span<const std::uint8_t> data = file.GetBlockData(0);
    ASSERT_EQ(data.size(), kHeaderBlockSize);
    // The name is padded to 8 characters and keeps the dot before its 3-character extension, 12
    // bytes in all.
    EXPECT_EQ(std::string(data.begin(), data.begin() + 12), "game    .bas");
    std::span<const std::uint8_t> header = data.subspan(kNameRecordSize);
    // The header's byte 127 must hold the checksum that Plus3dosChecksum computes over the header.
    EXPECT_EQ(header[127], Plus3dosChecksum(header));
    // 228 is the 100 program bytes plus the 128-byte +3DOS header.
    EXPECT_EQ(Plus3dosFileLength(header), 228u);
    EXPECT_EQ(file.GetBlockName(0), "PROGR \"game.bas\" LINE 1");

    // 60000 + 6000 is over 65535, so the header is refused and the message is sent to the prompt.
    EXPECT_FALSE(AddPlus3ProgramHeader(file, 60000, 6000, "big.bas", "...", &prompt));
    EXPECT_EQ(prompt.messages, std::string(kProgramTooLongMessage) + "\n");
    EXPECT_FALSE(AddPlus3NumberArrayHeader(file, "", 5, "arr", "..."));
    // A variable name starting with a digit is refused like an empty one.
    EXPECT_FALSE(AddPlus3CharArrayHeader(file, "9", 5, "arr", "..."));
    EXPECT_EQ(file.Count(), 1);

    ASSERT_TRUE(AddPlus3HeaderlessFile(file, "raw", "..."));
    // A headerless file's block holds only the name record.
    EXPECT_EQ(file.GetBlockLength(1), static_cast<int>(kNameRecordSize));
}

} // namespace
