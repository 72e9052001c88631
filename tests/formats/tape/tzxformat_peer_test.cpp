// SPDX-License-Identifier: GPL-3.0-or-later
// The TZX reader and writer against fuse-emulator-utils: a tape saved again
// lists the same blocks in tzxlist and plays the same pulses in tape2pulses,
// and TZX to TAP agrees with tapeconv.

#include "formats/tape/tzxreader.h"
#include "formats/tape/tzxwriter.h"

#include "model/filetypes.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// tzxlist's listing without the line naming the file.
std::string Listing(const fs::path& path, int& exitCode) {
    // The exit code goes back through exitCode so that the caller can tell a tape tzxlist refused
    // from one it listed; the text is returned either way.
    TPeerRun run = RunPeer("tzxlist " + Quoted(path));
    exitCode = run.exitCode;
    std::istringstream lines(run.output);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Listing of", 0) != 0) kept += line + "\n";
    return kept;
}

// Nothing when the peer fails.
std::optional<std::string> Pulses(const fs::path& path, const fs::path& out) {
    // The output file is removed first so that pulses an earlier call left under the same name
    // can't be read as this tape's.
    fs::remove(out);
    TPeerRun run = RunPeer("tape2pulses " + Quoted(path) + " " + Quoted(out));
    // A failed run gives an empty optional, which CheckResaved reads as "nothing to compare
    // against".
    if (run.exitCode != 0) return {};
    TByteBuffer bytes = ReadBytes(out);
    return std::string(bytes.begin(), bytes.end());
}

TSaveOutcome SaveAnyway(const TSpectrumFile& file, std::string_view name) {
    // The prompt answers Yes to any question the save asks, for instance about blocks it can't
    // carry over, so the save goes on. With ftNone the name decides the format: "copy.tzx" comes
    // back as ftTzx and "ours.tap" as ftTap.
    TFixedPrompt yes(TPromptAnswer::Yes);
    return SaveToStream(file, name, ftNone, yes);
}

// Loads a tape, saves it as TZX, and compares both files in the peers' eyes.
// Says whether the peers compared anything.
bool CheckResaved(const fs::path& path, const TScratchFolder& folder) {
    SCOPED_TRACE(path.string());
    int listedRc = 0;
    std::string listed = Listing(path, listedRc);
    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, ReadBytes(path), path.filename().string(), TLoadOptions{});
    // A tape that tzxlist rejects and we don't load either is agreement, but nothing was compared,
    // so it counts as false.
    if (listedRc != 0 && loaded.type == 0) return false; // refused by both
    // Only one direction is enforced: what the peer lists we must load. We may load tapes the peer
    // refuses.
    if (listedRc == 0) {
        EXPECT_NE(loaded.type, 0) << loaded.message;
    }
    // A failed load has nothing to save; when the peer had listed the tape, the expectation above
    // has already reported it.
    if (loaded.type == 0) return false;
    TSaveOutcome saved = SaveAnyway(file, "copy.tzx");
    EXPECT_EQ(saved.type, ftTzx) << saved.message;
    if (saved.type != ftTzx) return false;
    // Each call writes the same copy.tzx in the shared folder, so the copy of the previous sample
    // is overwritten.
    fs::path copy = folder / "copy.tzx";
    WriteBytes(copy, saved.bytes);
    int copyRc = 0;
    std::string relisted = Listing(copy, copyRc);
    bool compared = false;
    // Peer comparisons need a listing of the original to compare against, so they run only when
    // tzxlist accepted it.
    if (listedRc == 0) {
        EXPECT_EQ(copyRc, 0);
        EXPECT_EQ(relisted, listed);
        std::optional<std::string> theirs = Pulses(path, folder / "a.txt");
        std::optional<std::string> ours = Pulses(copy, folder / "b.txt");
        // Pulses count as compared only when tape2pulses could play the original. If it plays the
        // original but fails on our copy, ours is empty and the expectation fails.
        if (theirs) {
            EXPECT_EQ(ours, theirs);
            compared = true;
        }
    }
    // Our own reading of the copy gives the same list.
    TSpectrumFile again;
    // Independently of the peers, our reader must take back what our writer produced, as a TZX
    // with the same number of items.
    EXPECT_EQ(LoadFile(again, saved.bytes, "copy.tzx", TLoadOptions{}).type, ftTzx);
    EXPECT_EQ(again.Count(), file.Count());
    // Differing counts stop the per-item checks, because indexing both lists by the same i would
    // then pair unrelated items.
    if (again.Count() != file.Count()) return compared;
    // The first three items are the file information items, which the copy may describe
    // differently; every later item must match in type, name, info and data.
    for (int i = 3; i < file.Count(); ++i) {
        EXPECT_EQ(again.GetBlockType(i), file.GetBlockType(i)) << i;
        EXPECT_EQ(again.GetBlockName(i), file.GetBlockName(i)) << i;
        EXPECT_EQ(again.GetBlockInfo(i), file.GetBlockInfo(i)) << i;
        EXPECT_TRUE(std::ranges::equal(again.GetBlockData(i), file.GetBlockData(i))) << i;
    }
    return compared;
}

class TzxPeers : public testing::Test {
  protected:
    void SetUp() override {
        // All three tools are required before any test in this fixture runs; snap2tzx is required
        // separately, inside the one test that uses it.
        for (const char* peer : {"tzxlist", "tape2pulses", "tapeconv"}) REQUIRE_PEER(peer);
    }
};

TEST_F(TzxPeers, SampleTapesSaveToTheSameBlocksAndPulses) {
    TScratchFolder folder;
    std::vector<fs::path> files = SampleFiles("tzx", ".tzx");
    // TSX samples go through the same TZX reader and writer, so they are checked alongside.
    for (const auto& path : SampleFiles("tsx", ".tsx")) files.push_back(path);
    ASSERT_FALSE(files.empty());
    std::size_t compared = 0;
    for (const fs::path& path : files) compared += CheckResaved(path, folder) ? 1 : 0;
    // Most samples are plain enough for the peers; a run where they compared
    // (almost) nothing checked nothing.
    EXPECT_GE(compared * 2, files.size()) << compared << " of " << files.size() << " compared";
}

TEST_F(TzxPeers, TapeconvAndSnap2tzxTapesSaveToTheSameBlocksAndPulses) {
    TScratchFolder folder;
    int made = 0;
    std::vector<fs::path> taps = SampleFiles("tap", ".tap");
    // Only every fourth TAP sample is converted, which keeps the run short: with 10 samples,
    // indices 0, 4 and 8 are used.
    for (std::size_t k = 0; k < taps.size(); k += 4) {
        const fs::path& tap = taps[k];
        fs::path tzx = folder / (tap.stem().string() + ".tzx");
        // Samples that tapeconv can't convert are skipped, not counted as failures.
        if (RunPeer("tapeconv " + Quoted(tap) + " " + Quoted(tzx)).exitCode != 0) continue;
        if (CheckResaved(tzx, folder)) ++made;
    }
    EXPECT_GE(made, 2);
    REQUIRE_PEER("snap2tzx");
    int fromSnapshots = 0;
    for (const fs::path& snapshot : SampleFiles("sna", ".sna")) {
        fs::path tzx = folder / (snapshot.stem().string() + ".tzx");
        // snap2tzx takes the output path after -o and then the snapshot.
        if (RunPeer("snap2tzx -o " + Quoted(tzx) + " " + Quoted(snapshot)).exitCode != 0) continue;
        if (CheckResaved(tzx, folder)) ++fromSnapshots;
    }
    EXPECT_GT(fromSnapshots, 0) << "no snap2tzx tape was compared";
}

// TAP -> TZX by tapeconv, then TZX -> TAP by us and by tapeconv: all three agree.
TEST_F(TzxPeers, TzxToTapAgreesWithTapeconv) {
    TScratchFolder folder;
    int compared = 0;
    std::vector<fs::path> sources = SampleFiles("tap", ".tap");
    for (const fs::path& path : SampleFiles("tzx", ".tzx")) sources.push_back(path);
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.string());
        fs::path tzx = source;
        // TAP sources are first made into a TZX by tapeconv; TZX sources are used as they are.
        // from.tzx is overwritten for each TAP source.
        if (source.extension() == ".tap") {
            tzx = folder / "from.tzx";
            if (RunPeer("tapeconv " + Quoted(source) + " " + Quoted(tzx)).exitCode != 0) continue;
        }
        TLoadOptions flat;
        // Groups are not imploded, so each data block stays a separate item and the standard-block
        // check below sees every one.
        flat.implodeTzxGroups = false;
        TSpectrumFile file;
        if (LoadFile(file, ReadBytes(tzx), "x.tzx", flat).type != ftTzx) continue;
        // Only tapes of standard blocks have one TAP form.
        bool standard = true;
        for (int i = 0; i < file.Count(); ++i) {
            TBlockTypeId type = file.GetBlockType(i);
            bool data = !file.GetBlockData(i).empty();
            // A tape counts as standard only if every item that carries data is a tape block type
            // and no item is an addition type. Otherwise a TAP holds the tape in more than one
            // way, and the two converters could each be right and still differ.
            if (data && !TapeBlockTypes().Contains(type)) standard = false;
            if (AdditionTypes().Contains(type)) standard = false;
        }
        if (!standard) continue;
        fs::path theirs = folder / "theirs.tap";
        // Removed first so that a TAP tapeconv left for an earlier source can't be compared if
        // tapeconv writes nothing this time.
        fs::remove(theirs);
        if (RunPeer("tapeconv " + Quoted(tzx) + " " + Quoted(theirs)).exitCode != 0) continue;
        TSaveOutcome ours = SaveAnyway(file, "ours.tap");
        ASSERT_EQ(ours.type, ftTap);
        EXPECT_EQ(ours.bytes, ReadBytes(theirs));
        TByteBuffer original = ReadBytes(source);
        // When the source was a real TAP, the TAP → TZX → TAP round trip must also reproduce its
        // original bytes exactly.
        if (source.extension() == ".tap" && ResolveLoadType(ftTap, original) == ftTap) {
            EXPECT_EQ(ours.bytes, original);
        }
        ++compared;
    }
    // At least ten tapes must have passed every filter; fewer would mean the test checked next to
    // nothing.
    EXPECT_GE(compared, 10);
}

} // namespace
