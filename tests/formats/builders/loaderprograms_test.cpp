// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/builders/loaderprograms.h"

#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Collects each block's type in list order, so a test can check the whole layout of a list with
// one vector comparison.
std::vector<int> Types(const TSpectrumFile& file) {
    std::vector<int> types;
    for (int i = 0; i < file.Count(); ++i)
        types.push_back(file.GetBlockType(i));
    return types;
}

// The listing listbasic prints for the program blocks of the list saved as TAP.
std::string ListBasic(const TSpectrumFile& file) {
    // The prompt answers Yes to any question the save asks, so saving never waits for input. The
    // TAP bytes go into a scratch folder for listbasic, and its output comes back for substring
    // checks. A failed save or run is reported without stopping the test, so the caller still gets
    // whatever output there was.
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TSaveOutcome saved = SaveAsFileType(file, "loader.tap", ftTap, prompt);
    EXPECT_EQ(saved.type, ftTap) << saved.message;
    TScratchFolder folder;
    WriteBytes(folder / "loader.tap", saved.bytes);
    TPeerRun run = RunPeer("listbasic " + Quoted(folder / "loader.tap"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(LoaderPrograms, SimpleLoaderIsTwoProgramsThatListAsWritten) {
    TSpectrumFile file;
    ASSERT_TRUE(AddSimpleLoader(file, 0, "LOADER", "GAME"));
    EXPECT_EQ(Types(file), (std::vector<int>{btProgramLineHeader, btProgramSection,
                                             btProgramLineHeader, btProgramSection}));
    EXPECT_EQ(file.GetBlockName(0), "PROGR \"LOADER\" LINE 10");
    EXPECT_EQ(file.GetBlockName(2), "PROGR \"GAME\" LINE 1");
    // The header's Prog figure equals the length of the program data block that follows it at
    // index 1, and the variables area is empty.
    EXPECT_EQ(file.GetBlockInfo(0), "Prog:" + std::to_string(file.GetBlockLength(1)) + ";  Vars:0");

    REQUIRE_PEER("listbasic");
    std::string listing = ListBasic(file);
    EXPECT_TRUE(Contains(listing, "10 BORDER 0: PAPER 0: INK 0: CLS")) << listing;
    EXPECT_TRUE(Contains(listing, "20 LOAD \"GAME\"")) << listing;
    EXPECT_TRUE(Contains(listing, "Enter your program here or paste it with clipboard function"))
        << listing;
    EXPECT_TRUE(Contains(listing, "2 PAPER 7: INK 0")) << listing;
}

TEST(LoaderPrograms, ScreenLoaderCarriesTheLoadingScreen) {
    TSpectrumFile file;
    // Adding a screen name puts a screen header and its data between the two program pairs.
    ASSERT_TRUE(AddScreenLoader(file, 5, "LOADER", "GAME", "TITLE"));
    EXPECT_EQ(Types(file),
              (std::vector<int>{btProgramLineHeader, btProgramSection, btScreenHeader,
                                btScreenSection, btProgramLineHeader, btProgramSection}));
    std::span<const std::uint8_t> screen = file.GetBlockData(3);
    // 6912 bytes is a Spectrum screen: 6144 bitmap bytes followed by 768 attribute bytes.
    ASSERT_EQ(screen.size(), 6912u);
    // Every byte of the attribute area, the last 768, holds 56.
    EXPECT_TRUE(std::all_of(screen.end() - 768, screen.end(), [](auto b) { return b == 56; }));
    // The first third of the bitmap, 2048 bytes, is blank, while the second third has at least one
    // set byte.
    EXPECT_TRUE(std::all_of(screen.begin(), screen.begin() + 2048, [](auto b) { return b == 0; }));
    EXPECT_TRUE(
        std::any_of(screen.begin() + 2048, screen.begin() + 4096, [](auto b) { return b != 0; }));
    EXPECT_EQ(file.GetBlockName(2), "BYTES \"TITLE\" SCREEN$");

    REQUIRE_PEER("listbasic");
    std::string listing = ListBasic(file);
    EXPECT_TRUE(Contains(listing, "10 BORDER 5: PAPER 5: INK 5: CLS")) << listing;
    EXPECT_TRUE(Contains(listing, "20 LOAD \"TITLE\"SCREEN$ : INK 7: PAPER 7: LOAD \"GAME\""))
        << listing;
    EXPECT_TRUE(Contains(listing, "30 INK 0")) << listing;
}

} // namespace
