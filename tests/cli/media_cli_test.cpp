// SPDX-License-Identifier: GPL-3.0-or-later
// convert moves files between tapes and disks in one step: a tape becomes a
// disk and back, and what a disk cannot hold needs --force.

#include "cli/clicommands.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "formats/loadsave.h"
#include "shell/fileio.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder; Run clears both streams so each check sees only that
// call's output and exit code.
class CliMedia : public ::testing::Test {
  protected:
    void SetUp() override { folder = scratch_.Path(); }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, out, err);
    }

    // A tape of a program and a code file, and whatever extra adds.
    std::string WriteTape(const std::string& name, bool withText) {
        // A program header "loader" with 20 bytes of 0x0D, then a code header for 300 bytes at
        // 40000 with 300 bytes of 0xC9, each paused 1000. The file is saved in the format named by
        // the extension, and a prompt answers Yes to any question.
        TSpectrumFile tape;
        EXPECT_TRUE(AddTapeProgramLineHeader(tape, 20, 0, 1000, "loader", 0));
        tape.AddDataBlock(btStandardData, false, TByteBuffer(20, 0x0D), 1000);
        EXPECT_TRUE(AddTapeCodeHeader(tape, 40000, 300, 1000, "game code"));
        tape.AddDataBlock(btStandardData, false, TByteBuffer(300, 0xC9), 1000);
        if (withText) tape.AddItem(btText, false, {"instructions"});
        TFixedPrompt yes(TPromptAnswer::Yes);
        TSaveOutcome saved = SaveToStream(tape, name, ftNone, yes);
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(Path(name), saved.bytes, error)) << error;
        return Path(name);
    }

    TScratchFolder scratch_;
    fs::path folder;
    std::ostringstream out, err;
};

// Each disk type goes tape → disk → TZX and is listed again. The expected names show each medium's
// rule: dsk upper-cases and drops the space, trd and scl cut the name to 8 characters, mgt and img
// keep it whole.
TEST_F(CliMedia, TapeToEveryDiskTypeAndBack) {
    std::string tape = WriteTape("game.tzx", false);
    ASSERT_EQ(Run({"list", tape}), 0);
    const std::string listed = out.str();
    struct TCase {
        const char* extension;
        const char* program; // the names each medium gives the two files
        const char* code;
    };
    const TCase cases[] = {{"dsk", "LOADER", "GAMECODE"},
                           {"trd", "loader", "game cod"},
                           {"scl", "loader", "game cod"},
                           {"mgt", "loader", "game code"},
                           {"img", "loader", "game code"}};
    for (const TCase& c : cases) {
        const std::string extension = c.extension;
        SCOPED_TRACE(extension);
        std::string disk = Path("game." + extension);
        ASSERT_EQ(Run({"convert", tape, disk}), 0) << err.str();
        std::string back = Path("back_" + extension + ".tzx");
        ASSERT_EQ(Run({"convert", disk, back}), 0) << err.str();
        ASSERT_EQ(Run({"list", back}), 0);
        // The files come back by name, LINE 0 and all.
        EXPECT_NE(out.str().find("PROGR \"" + std::string(c.program) + "\" LINE 0"),
                  std::string::npos)
            << out.str();
        EXPECT_NE(out.str().find("BYTES \"" + std::string(c.code) + "\" CODE 40000,300"),
                  std::string::npos)
            << out.str();
    }
    // The listing of the source tape, taken before the loop, must show the original lower-case
    // name.
    EXPECT_NE(listed.find("PROGR \"loader\" LINE 0"), std::string::npos);
}

// The extra text item cannot go on a dsk: without --force the exit code is 3 and no disk is made;
// with --force the code file is written under the dsk name "GAMECODE".
TEST_F(CliMedia, WhatADiskCannotHoldNeedsForce) {
    std::string tape = WriteTape("story.tzx", true);
    std::string disk = Path("story.dsk");
    EXPECT_EQ(Run({"convert", tape, disk}), 3);
    EXPECT_FALSE(fs::exists(disk));
    EXPECT_EQ(Run({"convert", tape, disk, "--force"}), 0) << err.str();
    ASSERT_EQ(Run({"list", disk}), 0);
    EXPECT_NE(out.str().find("BYTES \"GAMECODE\" CODE 40000,300"), std::string::npos) << out.str();
}

} // namespace
