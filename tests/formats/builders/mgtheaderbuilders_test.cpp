// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/builders/mgtheaderbuilders.h"

#include "formats/builders/tapeheaderbuilders.h"
#include "formats/disk/mgtfile.h"
#include "formats/disk/trdostestutil.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

namespace {

// Adds the geometry items the MGT writer lays files out on: 2 sides, 80 tracks, 10 sectors of 512
// bytes. The 1600 blocks equal 2 × 80 × 10, and the reserved and FAT items, 20480 and 4, and 20480
// and 80, pass through as given.
void AddMgtGeometry(TSpectrumFile& file) {
    file.AddItem(btDiskFormatType, false, {"MGT (double-sided, 80 tracks)"});
    file.AddItem(btDiskFormatSides, true, {2});
    file.AddItem(btDiskFormatTracks, true, {80});
    file.AddItem(btDiskFormatSectors, true, {10, 512});
    file.AddItem(btDiskSpecificationBlocks, true, {512, 1600});
    file.AddItem(btDiskSpecificationReserved, true, {20480, 4});
    file.AddItem(btDiskSpecificationFat, true, {20480, 80});
}

// Relies on every MGT header type lying in the range btMgtProgramHeader to btMgtSamFileHeader; a
// header type outside that range would not be collected.
std::vector<int> MgtHeaderIndexes(const TSpectrumFile& file) {
    std::vector<int> indexes;
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (type >= btMgtProgramHeader && type <= btMgtSamFileHeader) indexes.push_back(i);
    }
    return indexes;
}

// Every header built, with a body of the length it announces, written as an
// MGT image and read back: the reader lists the same header blocks, their
// read-only and hidden attributes included.
TEST(MgtHeaderBuilders, EveryHeaderReadsBackAsBuiltThroughAnImage) {
    TSpectrumFile built;
    AddMgtGeometry(built);
    // Each header is followed by a data block of the length it announces, filled by Pattern with
    // seed 5, so the writer has a body to store for it.
    auto body = [&](int length) {
        built.AddDataBlock(btStandardData, true, trdostest::Pattern(length, 5), -1);
    };
    // 300 bytes of program plus 20 of variables, so the body below is 320. "RH" sets the read-only
    // and hidden attributes.
    ASSERT_TRUE(AddMgtProgramHeader(built, 300, 20, 23755, {"noline", "RH"}));
    body(320);
    ASSERT_TRUE(AddMgtProgramLineHeader(built, 300, 0, 23755, 10, {"loader", ".."}));
    body(300);
    ASSERT_TRUE(AddMgtNumberArrayHeader(built, "T", 600, 40000, {"table", ".."}));
    body(600);
    ASSERT_TRUE(AddMgtCharArrayHeader(built, "s", 60, 40000, {"strings", ".."}));
    body(60);
    ASSERT_TRUE(AddMgtCodeHeader(built, 32768, 2000, 0, {"a long code name", ".."}));
    body(2000);
    ASSERT_TRUE(AddMgtCodeHeader(built, 32768, 100, 32770, {"autocode", "R."}));
    body(100);
    ASSERT_TRUE(AddMgtScreenHeader(built, 0, {"title", ".."}));
    body(6912);
    ASSERT_TRUE(AddMgtScreenHeader(built, 30000, {"autoscr", ".H"}));
    body(6912);
    ASSERT_TRUE(AddMgtOpentypeHeader(built, 70000, {"stream", ".."}));
    body(70000);
    ASSERT_TRUE(AddMgtCreateHeader(built, 1500, {"created", ".."}));
    body(1500);
    ASSERT_TRUE(AddMgtExecuteHeader(built, {"exec", ".."}));
    // The execute header announces no length of its own, so its body is sized in whole sectors, as
    // the comment on the special file below explains.
    body(510);
    ASSERT_TRUE(AddMgtCustomHeader(built, mftSpecial, 3, 20, 1, 2, 3, {"special", ".."}));
    body(510); // a file without a tape header is read as whole sectors

    TSpectrumFile read;
    // The list is written as MGT image bytes, then read into a fresh list, so only what survives
    // the image is compared.
    trdostest::Read(read, ftMgt, trdostest::Write(built, ftMgt));
    std::vector<int> builtHeaders = MgtHeaderIndexes(built);
    std::vector<int> readHeaders = MgtHeaderIndexes(read);
    // Headers are matched by position, so the counts must agree before the loop indexes both
    // vectors.
    ASSERT_EQ(readHeaders.size(), builtHeaders.size());
    for (std::size_t i = 0; i < builtHeaders.size(); ++i) {
        int b = builtHeaders[i], r = readHeaders[i];
        SCOPED_TRACE(built.GetBlockName(b));
        EXPECT_EQ(read.GetBlockType(r), built.GetBlockType(b));
        EXPECT_EQ(read.GetBlockName(r), built.GetBlockName(b));
        EXPECT_EQ(read.GetBlockInfo(r), built.GetBlockInfo(b));
        // The block right after each header is its body, so equal lengths show that the body sizes
        // survive the image.
        EXPECT_EQ(read.GetBlockLength(r + 1), built.GetBlockLength(b + 1));
    }
}

TEST(MgtHeaderBuilders, RecordBytesFoldersAndRefusals) {
    TSpectrumFile file;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    // The header is built with no autostart line; "games" is its folder.
    ASSERT_TRUE(AddMgtProgramHeader(file, 100, 5, 23755, {"prog", "RH", "games"}));
    std::span<const std::uint8_t> record = file.GetBlockData(0);
    ASSERT_EQ(record.size(), kMgtRecordSize);
    EXPECT_EQ(record[10], 1);
    EXPECT_EQ(record[11], 1);
    EXPECT_EQ(record[12], 1);
    // Two-byte fields are little-endian. Bytes 15–16 hold 105, which is 100 of program plus 5 of
    // variables. Bytes 17–18 hold the start 23755, bytes 19–20 the program length, and bytes 21–22
    // hold 65535 for a header made without a line.
    EXPECT_EQ(record[15] | (record[16] << 8), 105);
    EXPECT_EQ(record[17] | (record[18] << 8), 23755);
    EXPECT_EQ(record[19] | (record[20] << 8), 100);
    EXPECT_EQ(record[21] | (record[22] << 8), 65535);
    // The folder is shown before the name, joined by a slash.
    EXPECT_EQ(file.GetBlockName(0), "PROGR \"games/prog\"");

    ASSERT_TRUE(AddMgtNumberArrayHeader(file, "A", 5, 40000, {"arr", ".."}));
    // The upper-case "A" is stored as 0x81, the same code that lower-case a gets.
    EXPECT_EQ(file.GetBlockData(1)[19], 0x81);
    EXPECT_EQ(file.GetBlockData(1)[20], 255);

    // 60000 + 6000 = 66000, which is over 65535, so the header is refused and the message goes
    // through the prompt.
    EXPECT_FALSE(AddMgtProgramLineHeader(file, 60000, 6000, 0, 1, {"big", ".."}, &prompt));
    EXPECT_EQ(prompt.messages, std::string(kProgramTooLongMessage) + "\n");
    // An empty variable name is refused without any message.
    EXPECT_FALSE(AddMgtCharArrayHeader(file, "", 5, 0, {"arr", ".."}));
    // Only the two accepted headers were added; each refusal left the list unchanged.
    EXPECT_EQ(file.Count(), 2);
}

} // namespace
