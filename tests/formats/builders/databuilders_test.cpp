// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/builders/databuilders.h"

#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

namespace {

// The tape data blocks read back from a TZX as they were built.
TEST(DataBuilders, TapeDataBlocksReadBackAsBuilt) {
    TByteBuffer bytes{1, 2, 3, 4, 5};
    TSpectrumFile built;
    // One block of each tape data kind, all built from the same five bytes.
    ASSERT_TRUE(AddCustomDataBlock(built, 5, 0x42, 1000, bytes));
    ASSERT_TRUE(AddBrokenStandardDataBlock(built, 5, 0x99, 1000, bytes));
    ASSERT_TRUE(AddBrokenCustomDataBlock(built, 5, 0x42, 1000, bytes, 0x77));
    ASSERT_TRUE(AddDataBlock(built, btStandardData, 5, false, 1000, bytes));
    TFixedPrompt prompt(TPromptAnswer::Yes);
    // The Yes prompt lets the save go ahead without stopping for confirmation.
    TSaveOutcome saved = SaveAsFileType(built, "x.tzx", ftTzx, prompt);
    ASSERT_EQ(saved.type, ftTzx) << saved.message;
    TSpectrumFile read;
    ASSERT_EQ(LoadFile(read, saved.bytes, "x.tzx", TLoadOptions{}).type, ftTzx);
    std::vector<int> content;
    // The load adds information blocks, so only the other blocks are matched against the built
    // list, in order.
    for (int i = 0; i < read.Count(); ++i)
        if (!FileInformationTypes().Contains(read.GetBlockType(i))) content.push_back(i);
    ASSERT_EQ(std::ssize(content), built.Count());
    for (int i = 0; i < built.Count(); ++i) {
        int r = content[static_cast<std::size_t>(i)];
        EXPECT_EQ(read.GetBlockType(r), built.GetBlockType(i));
        EXPECT_EQ(read.GetBlockInfo(r), built.GetBlockInfo(i));
        // Every block must give back the original five bytes.
        EXPECT_EQ(read.GetBlockDataCopy(r), bytes);
    }
}

TEST(DataBuilders, LengthsIdentifiersAndMissingPictures) {
    TSpectrumFile file;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TByteBuffer one{7};
    EXPECT_FALSE(AddFragmentBlock(file, 2, one, -1));
    EXPECT_FALSE(AddDataBlock(file, btStandardData, 0, false, -1, one));
    // An identifier of 256 does not fit a byte.
    EXPECT_FALSE(AddExceptionRuleBlock(file, 1, one, 256));
    // An empty picture is refused, and the refusal message goes through the prompt.
    EXPECT_FALSE(AddPictureBlock(file, 0, {}, "pic", "PNG", &prompt));
    EXPECT_EQ(prompt.messages, std::string(kMissingPictureMessage) + "\n");
    // None of the refused calls added a block.
    EXPECT_EQ(file.Count(), 0);

    ASSERT_TRUE(AddExceptionRuleBlock(file, 1, one, 255));
    // Identifier 255 is shown in hex as FF.
    EXPECT_EQ(file.GetBlockInfo(0), "ID:FF");
    ASSERT_TRUE(AddFileContentBlock(file, 1, one, "readme.txt"));
    EXPECT_EQ(file.GetBlockInfo(1), "file name:\"readme.txt\"");
    ASSERT_TRUE(AddPictureBlock(file, 1, one, "pic", "PNG", &prompt));
    EXPECT_EQ(file.GetBlockInfo(2), "\"pic\";  Type:PNG");
    ASSERT_TRUE(AddCustomInfoBlock(file, 1, one, "Notes"));
    EXPECT_EQ(file.GetBlockName(3), "  Custom info \"Notes\"");
}

} // namespace
