// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a list with blocks repaired or voted from a recording: the question
// names them, No saves nothing, Yes writes their bytes and no mark, and the
// file read back holds sound blocks of those bytes.

#include "shell/blocksoundness.h"

#include "formats/loadsave.h"
#include "model/blockorigin.h"
#include "model/blocktypes.h"
#include "model/tapeheader.h"
#include "shell/documentflows.h"
#include "shell/fileio.h"
#include "support/scriptedhost.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Three standard blocks of three bytes each are built; block 0 is marked repaired with one
// repaired bit and block 2 voted from take 1, and then the list is handed to the document.
class UnsureBlocksFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        TSpectrumFile tape;
        AddStandardTapeBlock(tape, StandardTapeBlock(0xFF, TByteBuffer{1, 2, 3}), 1000);
        AddStandardTapeBlock(tape, StandardTapeBlock(0xFF, TByteBuffer{4, 5, 6}), 1000);
        AddStandardTapeBlock(tape, StandardTapeBlock(0xFF, TByteBuffer{7, 8, 9}), 1000);
        TBlockOrigin repaired;
        repaired.status = TBlockSoundness::Repaired;
        repaired.repairedBits = {{2, 5}};
        tape.SetBlockOrigin(0, repaired);
        TBlockOrigin voted;
        voted.status = TBlockSoundness::Voted;
        voted.take = 1;
        tape.SetBlockOrigin(2, voted);
        document.File().ReplaceContent(tape);
    }
    std::string Path(const std::string& name) const { return (scratch_.Path() / name).string(); }

    TScratchFolder scratch_;
    TSettings settings;
    TScriptedHost host;
    TDocument document{settings, host};
};

TEST_F(UnsureBlocksFlow, TheSaveQuestionNamesRepairedAndVotedBlocks) {
    const TSpectrumFile& file = document.File();
    EXPECT_EQ(UnsureBlocks(file), (std::vector<int>{0, 2}));
    std::string question = UnsureBlocksQuestion(file, UnsureBlocks(file));
    // The repaired bit {2, 5} is expected to read as "bit 2.5", and the stored take 1 as "take 2".
    EXPECT_NE(question.find(file.GetBlockNumberText(0) + " repaired (bit 2.5)"), std::string::npos)
        << question;
    EXPECT_NE(question.find(file.GetBlockNumberText(2) + " voted, take 2"), std::string::npos)
        << question;
    // Block 1 carries no origin, so its number followed by a space must not appear in the
    // question.
    EXPECT_EQ(question.find(file.GetBlockNumberText(1) + " "), std::string::npos) << question;
    EXPECT_NE(BlockSoundnessText(file, 0).find("2.5"), std::string::npos);
    EXPECT_EQ(BlockSoundnessText(file, 1), "");

    // Answering No must make the save fail, create no file and record one question that matches
    // UnsureBlocksQuestion word for word.
    host.answers = {TPromptAnswer::No};
    EXPECT_FALSE(document.SaveToFile(Path("no.tzx"), ftTzx));
    EXPECT_FALSE(fs::exists(Path("no.tzx")));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], question);

    host.answers = {TPromptAnswer::Yes};
    ASSERT_TRUE(document.SaveToFile(Path("yes.tzx"), ftTzx));
    TFileReadResult written = ReadWholeFile(Path("yes.tzx"));
    ASSERT_TRUE(written.ok);
    TSpectrumFile back;
    ASSERT_EQ(LoadFile(back, written.bytes.Span(), "yes.tzx", {}).type, ftTzx);
    int blocks = 0;
    // After the Yes save the file read back holds all three tape blocks, none with an origin and
    // each counted as Sound, so the marks are not written out.
    for (int row = 0; row < back.Count(); ++row) {
        if (FileInformationTypes().Contains(back.GetBlockType(row))) continue;
        ++blocks;
        EXPECT_EQ(back.GetBlockOrigin(row), nullptr);
        EXPECT_EQ(BlockSoundness(back, row), TBlockSoundness::Sound);
    }
    EXPECT_EQ(blocks, 3);
}

} // namespace
