// SPDX-License-Identifier: GPL-3.0-or-later
// The CSW reader and writer against fuse-emulator-utils: files made by
// tapeconv and the shared samples load, and what we save plays back (per
// tape2pulses) exactly as the original.

#include "formats/tape/cswformat.h"

#include "model/filetypes.h"
#include "formats/loadsave.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Block type numbers for the CSW description, signal level and recording items; they become types
// through BlockTypeOfNumber.
constexpr int kDescription = 250, kLevel = 249, kRecording = 242;

// tape2pulses' listing of a tape: one line per pulse.
std::string PulseListing(const fs::path& tape, const TScratchFolder& folder) {
    // The listing is named after the tape's file name, so the original and its "copy_" file get
    // separate listings in the same folder.
    fs::path listing = folder / (tape.filename().string() + ".pulses");
    TPeerRun run = RunPeer("tape2pulses " + Quoted(tape) + " " + Quoted(listing));
    // EXPECT rather than ASSERT, because a function returning a string cannot use ASSERT. After a
    // failure it still reads whatever listing exists.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    TByteBuffer bytes = ReadBytes(listing);
    return std::string(bytes.begin(), bytes.end());
}

// Counts newline characters; with one line per pulse this is the pulse count, and a last line
// without a newline is not counted.
std::int64_t Lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// Loads a CSW file, saves it again, and compares the pulses of both.
void CheckRoundTrip(const fs::path& original, const TScratchFolder& folder) {
    SCOPED_TRACE(original.string());
    TSpectrumFile file;
    TLoadOutcome loaded =
        LoadFile(file, ReadBytes(original), original.filename().string(), TLoadOptions{});
    ASSERT_EQ(loaded.type, ftCsw) << loaded.message;
    // The search starts at block 0, so the first recording is used if there are several.
    int recording = file.FindBlockOfType(0, BlockTypeOfNumber(kRecording));
    ASSERT_GE(recording, 0);
    TBlockValuesResult values = file.GetBlockValues(recording);
    ASSERT_TRUE(values.ok);

    // Any question would be answered Cancel. The check that no question was asked makes a save
    // that needs to prompt fail the test.
    TFixedPrompt prompt(TPromptAnswer::Cancel);
    // The type is left to the save (ftNone with a .csw name), and it must still come out as CSW.
    TSaveOutcome saved = SaveToStream(file, "copy.csw", ftNone, prompt);
    ASSERT_EQ(saved.type, ftCsw) << saved.message;
    EXPECT_TRUE(prompt.questions.empty());
    fs::path copy = folder / ("copy_" + original.filename().string());
    WriteBytes(copy, saved.bytes);

    std::string before = PulseListing(original, folder);
    std::string after = PulseListing(copy, folder);
    // The recording's second value is the pulse count it holds, and tape2pulses must list exactly
    // that many pulses for the original.
    EXPECT_EQ(Lines(before), std::stoll(values.values.at(1)));
    // EXPECT_TRUE on == so that a failure prints one line rather than two whole pulse listings.
    EXPECT_TRUE(before == after) << "the pulses differ after saving";
}

// Every test here needs tape2pulses and tapeconv, so SetUp skips the whole fixture when either is
// missing.
class CswPeers : public testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PEER("tape2pulses");
        REQUIRE_PEER("tapeconv");
    }
    TScratchFolder folder_;
};

// zmakebas turns a short BASIC loop into a TAP, and tapeconv turns that into a CSW; that CSW is
// the input to the load and round-trip checks.
TEST_F(CswPeers, TapeconvRecordingsLoadAsThreeItemsAndSaveWithTheSamePulses) {
    REQUIRE_PEER("zmakebas");
    // The temporary stream is closed at the end of the statement, so the program text is complete
    // on disk before zmakebas runs.
    std::ofstream(folder_ / "prog.bas") << "10 FOR i=1 TO 10\n20 PRINT i\n30 NEXT i\n";
    ASSERT_EQ(RunPeer("zmakebas -n loop -o " + Quoted(folder_ / "prog.tap") + " " +
                      Quoted(folder_ / "prog.bas"))
                  .exitCode,
              0);
    ASSERT_EQ(
        RunPeer("tapeconv " + Quoted(folder_ / "prog.tap") + " " + Quoted(folder_ / "prog.csw"))
            .exitCode,
        0);

    TSpectrumFile file;
    ASSERT_EQ(LoadFile(file, ReadBytes(folder_ / "prog.csw"), "prog.csw", TLoadOptions{}).type,
              ftCsw);
    std::vector<int> types;
    for (int i = 0; i < file.Count(); ++i)
        types.push_back(file.GetBlockType(i));
    // Three file items come first, then the CSW description, level and recording items.
    EXPECT_EQ(types, (std::vector<int>{btFileType, btFileInfo, btVersionInfo, kDescription, kLevel,
                                       kRecording}));
    CheckRoundTrip(folder_ / "prog.csw", folder_);
}

TEST_F(CswPeers, SharedSamplesKeepTheirPulses) {
    int checked = 0;
    for (const fs::path& path : SampleFiles("csw", ".csw")) {
        TSpectrumFile file;
        TByteBuffer bytes = ReadBytes(path);
        ASSERT_EQ(LoadFile(file, bytes, path.filename().string(), TLoadOptions{}).type, ftCsw)
            << path;
        int recording = file.FindBlockOfType(0, BlockTypeOfNumber(kRecording));
        ASSERT_GE(recording, 0) << path;
        // A recording of length zero cannot be round-tripped; instead the save must refuse it with
        // the missing-pulses message.
        if (file.GetBlockLength(recording) == 0) {
            // A recording without pulses loads but has nothing to save.
            TFixedPrompt prompt(TPromptAnswer::Cancel);
            EXPECT_EQ(SaveToStream(file, "x.csw", ftNone, prompt).message, "Missing pulses!");
            continue;
        }
        CheckRoundTrip(path, folder_);
        ++checked;
    }
    // At least one sample with pulses must have gone through the round trip.
    EXPECT_GE(checked, 1);
}

} // namespace
