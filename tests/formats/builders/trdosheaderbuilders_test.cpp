// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/builders/trdosheaderbuilders.h"

#include "formats/builders/tapeheaderbuilders.h"
#include "formats/disk/trdostestutil.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

namespace {

// Every header built, with a body of the length it announces, written as a
// TRD and as an SCL and read back: the readers list the same blocks.
TEST(TrDosHeaderBuilders, EveryHeaderReadsBackAsBuiltThroughTrdAndScl) {
    TSpectrumFile built;
    trdostest::AddTrdGeometry(built);
    // Pattern with seed 3 fills each body to the length its header announces.
    auto body = [&](int length) {
        built.AddDataBlock(btStandardData, true, trdostest::Pattern(length, 3), -1);
    };
    ASSERT_TRUE(AddTrdosProgramHeader(built, 200, 10, "noline"));
    body(210);
    ASSERT_TRUE(AddTrdosProgramLineHeader(built, 200, 0, 10, "run"));
    body(200);
    ASSERT_TRUE(AddTrdosProgramLineHeader(built, 50, 5, 0, "line0"));
    body(55);
    ASSERT_TRUE(AddTrdosNumberArrayHeader(built, "N", 30, "nums"));
    body(30);
    ASSERT_TRUE(AddTrdosCharArrayHeader(built, "t", 12, "text"));
    body(12);
    ASSERT_TRUE(AddTrdosCodeHeader(built, 40000, 1234, "a long code name"));
    body(1234);
    ASSERT_TRUE(AddTrdosScreenHeader(built, "pic"));
    body(6912);
    // A custom type letter, 777 as its start and no autostart.
    ASSERT_TRUE(AddTrdosCustomHeader(built, 'X', 10, 777, kTrdosNoAutostart, "odd"));
    body(10);
    ASSERT_TRUE(AddTrdosCustomHeader(built, 'D', 9, 0, 0, "word0"));
    body(9);
    ASSERT_TRUE(AddTrdosPrintHeader(built, 0, 100, "print"));
    body(100);
    // The text summary of the built list is what both readers must reproduce. The test checks that
    // it is not empty, so a comparison of two empty texts cannot pass.
    std::string expected = trdostest::FileBlocks(built);
    ASSERT_FALSE(expected.empty());

    for (int fileType : {static_cast<int>(ftTrd), static_cast<int>(ftScl)}) {
        SCOPED_TRACE(fileType);
        TSpectrumFile read;
        // The list is written as TRD or SCL bytes and read into a fresh list each time.
        trdostest::Read(read, fileType, trdostest::Write(built, fileType));
        EXPECT_EQ(trdostest::FileBlocks(read), expected);
    }
}

TEST(TrDosHeaderBuilders, RecordFieldsAndRefusals) {
    TSpectrumFile file;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(AddTrdosNumberArrayHeader(file, "b", 5, "a name too long"));
    std::span<const std::uint8_t> record = file.GetBlockData(0);
    // The record is 15 bytes: an 8-byte name, the type letter at byte 8, and the variable code at
    // byte 14.
    ASSERT_EQ(record.size(), 15u);
    EXPECT_EQ(std::string(record.begin(), record.begin() + 8), "a name t");
    EXPECT_EQ(record[8], 'D');
    // 'b' gives 98 − 97 + 0x81 = 0x82.
    EXPECT_EQ(record[14], 'b' - 97 + 0x81);

    EXPECT_FALSE(AddTrdosProgramLineHeader(file, 60000, 6000, 1, "big", &prompt));
    EXPECT_EQ(prompt.messages, std::string(kProgramTooLongMessage) + "\n");
    EXPECT_FALSE(AddTrdosCharArrayHeader(file, "", 5, "arr"));
    // A print file of 5000 bytes is refused.
    EXPECT_FALSE(AddTrdosPrintHeader(file, 0, 5000, "too long"));
    // Only the first record remains; the refusals added nothing.
    EXPECT_EQ(file.Count(), 1);
}

} // namespace
