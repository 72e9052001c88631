// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/builders/tapeheaderbuilders.h"

#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The blocks after the file information items a reader puts first.
std::vector<int> ContentIndexes(const TSpectrumFile& file) {
    std::vector<int> indexes;
    for (int i = 0; i < file.Count(); ++i)
        if (!FileInformationTypes().Contains(file.GetBlockType(i))) indexes.push_back(i);
    return indexes;
}

// Every builder's header followed by a data block of the length it announces,
// written as TAP and as TZX and read back: the readers classify the headers
// exactly as the builders made them.
TEST(TapeHeaderBuilders, EveryHeaderReadsBackAsBuiltThroughTapAndTzx) {
    TSpectrumFile built;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(AddTapeProgramHeader(built, 300, 20, 1000, "noline", &prompt));
    ASSERT_TRUE(AddTapeProgramLineHeader(built, 300, 20, 1000, "withline", 10, &prompt));
    ASSERT_TRUE(AddTapeNumberArrayHeader(built, "Q", 40, 1000, "numbers"));
    ASSERT_TRUE(AddTapeCharArrayHeader(built, "s$", 12, 1000, "letters"));
    ASSERT_TRUE(AddTapeCodeHeader(built, 32768, 500, 1000, "a very long code name"));
    ASSERT_TRUE(AddTapeScreenHeader(built, "pic", 1000));
    ASSERT_TRUE(AddTapeCustomHeader(built, 7, 99, 1000, "odd", 1234, 4321));
    ASSERT_TRUE(AddTapeBrokenHeader(built, 3, 10, 1000, "broken", 0x5A, 32768, 100));
    built.AddDataBlock(btStandardData, false, TByteBuffer(10, 0x11), 1000);
    EXPECT_TRUE(prompt.messages.empty());

    for (int fileType : {static_cast<int>(ftTap), static_cast<int>(ftTzx)}) {
        SCOPED_TRACE(fileType);
        TSaveOutcome saved = SaveAsFileType(built, "out", FileTypeOfNumber(fileType), prompt);
        ASSERT_EQ(saved.type, fileType) << saved.message;
        TSpectrumFile read;
        TLoadOutcome loaded =
            LoadFile(read, saved.bytes, fileType == ftTap ? "x.tap" : "x.tzx", TLoadOptions{});
        ASSERT_EQ(loaded.type, fileType) << loaded.message;
        std::vector<int> indexes = ContentIndexes(read);
        ASSERT_EQ(std::ssize(indexes), built.Count());
        for (int i = 0; i < built.Count(); ++i) {
            int r = indexes[static_cast<std::size_t>(i)];
            SCOPED_TRACE(built.GetBlockName(i));
            EXPECT_EQ(read.GetBlockType(r), built.GetBlockType(i));
            EXPECT_EQ(read.GetBlockName(r), built.GetBlockName(i));
            EXPECT_EQ(read.GetBlockInfo(r), built.GetBlockInfo(i));
            EXPECT_EQ(read.GetBlockDataCopy(r), built.GetBlockDataCopy(i));
        }
    }
}

TEST(TapeHeaderBuilders, FieldsNamesAndRefusals) {
    TSpectrumFile file;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    // Program and variables together over 65535: the message, nothing added.
    EXPECT_FALSE(AddTapeProgramLineHeader(file, 60000, 6000, -1, "big", 1, &prompt));
    EXPECT_EQ(prompt.messages, std::string(kProgramTooLongMessage) + "\n");
    EXPECT_EQ(file.Count(), 0);

    // A long name keeps its first ten characters.
    ASSERT_TRUE(AddTapeCodeHeader(file, 30000, 10, -1, "ABCDEFGHIJKLMNOPQRST"));
    std::span<const std::uint8_t> code = file.GetBlockData(0);
    EXPECT_EQ(std::string(code.begin() + 1, code.begin() + 11), "ABCDEFGHIJ");
    EXPECT_EQ(file.GetBlockName(0), "BYTES \"ABCDEFGHIJ\" CODE 30000,10");

    // An upper-case array variable is stored and shown in lower case.
    ASSERT_TRUE(AddTapeNumberArrayHeader(file, "A", 5, -1, "arr"));
    EXPECT_EQ(file.GetBlockData(1)[14], 0x81);
    EXPECT_NE(file.GetBlockInfo(1).find("a()"), std::string::npos);

    // A variable name not starting with a letter (or none) is refused.
    for (std::string_view bad : {"", "1", "$", " a"}) {
        EXPECT_FALSE(AddTapeNumberArrayHeader(file, bad, 5, -1, "arr")) << bad;
        EXPECT_FALSE(AddTapeCharArrayHeader(file, bad, 5, -1, "arr")) << bad;
    }
    EXPECT_EQ(file.Count(), 2);
}

} // namespace
