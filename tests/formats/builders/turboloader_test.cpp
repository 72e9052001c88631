// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/builders/loaderprograms.h"
#include "formats/builders/turboloadcode.h"
#include "formats/builders/turbotimings.h"

#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Points at the routine's assembly source, two levels above the test data folder.
const std::filesystem::path kRoutineSource =
    std::filesystem::path(TAPELOOM_TEST_DATA) / "../../src/formats/builders/z80/turboload.asm";

// Saves the list under the given name and type in a scratch folder and returns the named tool's
// output for that file.
std::string Listing(const TSpectrumFile& file, int fileType, std::string_view name,
                    std::string_view peer) {
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TSaveOutcome saved = SaveAsFileType(file, name, FileTypeOfNumber(fileType), prompt);
    EXPECT_EQ(saved.type, fileType) << saved.message;
    TScratchFolder folder;
    WriteBytes(folder / name, saved.bytes);
    TPeerRun run = RunPeer(std::string(peer) + " " + Quoted(folder / name));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
}

// The search restarts one character past each hit, so overlapping matches count: "aa" in "aaa"
// counts 2.
std::size_t Count(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Indexes of the blocks that are not timing items, and whether each is followed by one.
struct TTurboLayout {
    std::vector<int> blocks;
    // For each collected block, the pause of the timing item joined after it.
    std::vector<int> timingPauses; // -2: no timing item after the block
};

TTurboLayout Layout(const TSpectrumFile& file) {
    TTurboLayout layout;
    for (int i = 0; i < file.Count(); ++i) {
        // Timing items are attached to the block before them, not collected as blocks.
        if (file.GetBlockType(i) == btTurboDataAddition) continue;
        layout.blocks.push_back(i);
        bool timed = file.GetBlockType(i + 1) == btTurboDataAddition;
        layout.timingPauses.push_back(timed ? file.GetBlockPause(i + 1) : -2);
        if (timed) {
            // A timing item must carry the same block number as the block it belongs to.
            EXPECT_EQ(file.GetBlockNumber(i + 1), file.GetBlockNumber(i)) << "joined to its block";
            EXPECT_EQ(file.GetBlockInfo(i + 1),
                      "Pilot pulse length:2165;  1st sync pulses:714;  2nd sync pulses:714;  "
                      "0-Bit pulse length:475;  1-Bit pulse length:951;  Pilot tone pulses:4868;  "
                      "Last bits:8");
        }
    }
    return layout;
}

TEST(TurboLoader, EveryBlockAfterTheRoutineHasTheFastTimings) {
    TSpectrumFile file;
    ASSERT_TRUE(AddTurboLoader(file, 1, "LOADER", "GAME"));
    TTurboLayout layout = Layout(file);
    // Two program pairs plus two code pairs.
    ASSERT_EQ(layout.blocks.size(), 8u);
    std::vector<int> types;
    for (int i : layout.blocks)
        types.push_back(file.GetBlockType(i));
    EXPECT_EQ(types, (std::vector<int>{btProgramLineHeader, btProgramSection, btCodeHeader,
                                       btStandardData, btCodeHeader, btStandardData,
                                       btProgramLineHeader, btProgramSection}));
    // The loader program and the routine keep standard timings. The four blocks after them are
    // timed: pause 0 except the last, which has 1000.
    EXPECT_EQ(layout.timingPauses, (std::vector<int>{-2, -2, -2, -2, 0, 0, 0, 1000}));
    // The routine loads at 64036 and its length is that of the carried code.
    EXPECT_EQ(file.GetBlockName(layout.blocks[2]),
              "BYTES \"turboload\" CODE 64036," + std::to_string(TurboLoadCode().size()));
    auto code = file.GetBlockData(layout.blocks[3]);
    EXPECT_TRUE(
        std::equal(code.begin(), code.end(), TurboLoadCode().begin(), TurboLoadCode().end()));
    EXPECT_EQ(file.GetBlockName(layout.blocks[4]), "BYTES \"\" CODE 0,1");
    EXPECT_EQ(file.GetBlockName(layout.blocks[0]), "PROGR \"LOADER\" LINE 0");
}

TEST(TurboLoader, ScreenVersionTimesTheScreenAndTheProgram) {
    TSpectrumFile file;
    ASSERT_TRUE(AddTurboScreenLoader(file, 2, "LOADER", "GAME", "TITLE"));
    TTurboLayout layout = Layout(file);
    // In the screen version, all four timed blocks have pause 1000.
    EXPECT_EQ(layout.timingPauses, (std::vector<int>{-2, -2, -2, -2, 1000, 1000, 1000, 1000}));
    ASSERT_EQ(layout.blocks.size(), 8u);
    // Block 5 is the screen data, carried at turbo speed.
    std::span<const std::uint8_t> screen = file.GetBlockData(layout.blocks[5]);
    ASSERT_EQ(screen.size(), 6912u);
    EXPECT_TRUE(std::all_of(screen.end() - 768, screen.end(), [](auto b) { return b == 56; }));
}

TEST(TurboLoader, PeersListTheLoaderAndReadTheTimings) {
    TSpectrumFile file;
    ASSERT_TRUE(AddTurboLoader(file, 1, "LOADER", "GAME"));
    REQUIRE_PEER("listbasic");
    std::string listing = Listing(file, ftTap, "turbo.tap", "listbasic");
    // CLEAR 64035 sits one byte below the routine's start at 64036, where USR calls it.
    for (std::string_view line :
         {"1 BORDER 1: PAPER 1: INK 1: CLEAR 64035",
          "2 LOAD \"turboload\"CODE : LET l=USR 64036: LOAD \"\"CODE : REM Workaround for bug",
          "Add optional code LOADings here, beginning with LET l=USR 64036",
          "4 LET l=USR 64036: LOAD \"GAME\""})
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;

    REQUIRE_PEER("tzxlist");
    std::string blocks = Listing(file, ftTzx, "turbo.tzx", "tzxlist");
    // The four blocks after the routine are turbo speed data blocks with our timings.
    EXPECT_EQ(Count(blocks, "(Turbo Speed Data)"), 4u) << blocks;
    for (std::string_view timing :
         {"4868 pilot pulses of 2165 tstates", "Sync pulses of 714 and 714 tstates",
          "Data bits are 475 (reset) and 951 (set) tstates", "(8 bits in last byte used)"})
        EXPECT_EQ(Count(blocks, timing), 4u) << timing << "\n" << blocks;
    // A standard tape header block is 19 bytes: flag, 17 header bytes and checksum.
    EXPECT_EQ(Count(blocks, "Data length: 19 bytes"), 2u) << blocks; // the two headers
    EXPECT_EQ(Count(blocks, "Pause length: 0 ms"), 3u) << blocks;    // all but the last
}

// The carried bytes are the source assembled with the timings of turbotimings.h.
TEST(TurboLoader, RoutineIsItsSourceAssembled) {
    REQUIRE_PEER("pasmo");
    ASSERT_TRUE(std::filesystem::exists(kRoutineSource)) << kRoutineSource;
    TScratchFolder folder;
    // The timings file is written beside the copy, where the assembler run in that folder can read
    // it.
    std::filesystem::copy_file(kRoutineSource, folder / "turboload.asm");
    {
        // The inner block closes the stream, so the file is complete before pasmo runs.
        std::ofstream timings(folder / "turbotimings.inc");
        timings << "PILOT EQU " << kTurboPilotPulse << "\n"
                << "SYNC1 EQU " << kTurboFirstSyncPulse << "\n"
                << "SYNC2 EQU " << kTurboSecondSyncPulse << "\n"
                << "ZERO EQU " << kTurboZeroBitPulse << "\n"
                << "ONE EQU " << kTurboOneBitPulse << "\n";
    }
    TPeerRun run = RunPeer("cd " + Quoted(folder.Path()) + " && pasmo --bin turboload.asm out.bin");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    TByteBuffer assembled = ReadBytes(folder / "out.bin");
    ASSERT_FALSE(assembled.empty());
    std::span<const std::uint8_t> carried = TurboLoadCode();
    // The assembled bytes must equal the carried routine byte for byte.
    EXPECT_EQ(assembled, TByteBuffer(carried.begin(), carried.end()));
}

} // namespace
