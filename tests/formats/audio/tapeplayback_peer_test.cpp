// SPDX-License-Identifier: GPL-3.0-or-later
// Tape playback against audio2tape: the samples played for a selection of
// blocks apart from each other, recorded as they would sound, decode into
// the records of exactly the selected blocks.

#include "formats/audio/audiostream.h"
#include "formats/audio/tapeplayback.h"
#include "formats/loadsave.h"
#include "formats/tape/tapformat.h"
#include "model/blocktypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRate = 44100;
// audio2tape misses a pilot that starts with the recording.
constexpr std::int64_t kSilenceSamples = kRate / 5;

void Load(TSpectrumFile& file, const fs::path& path) {
    TLoadOutcome loaded = LoadFile(file, ReadBytes(path), path.filename().string(), TLoadOptions{});
    ASSERT_GT(file.Count(), 0) << path << ": " << loaded.message;
}

TByteBuffer Records(const TSpectrumFile& file) {
    TByteBuffer out;
    SaveTAP(file, out, nullptr);
    return out;
}

TEST(TapePlaybackPeer, Audio2tapeDecodesTheSelectedBlocksFromThePlayedSamples) {
    REQUIRE_PEER("audio2tape");
    fs::path source = fs::path(TAPELOOM_SHARED_TESTDATA) / "tap" / "sjasmplus_relocate.tap";
    REQUIRE_SAMPLES(fs::exists(source), source.string());
    TSpectrumFile tape;
    Load(tape, source);
    // The second and the last tape record, with a record left out between.
    std::vector<int> records;
    for (int row = 0; row < tape.Count(); ++row)
        if (TapeBlockTypes().Contains(tape.GetBlockType(row))) records.push_back(row);
    ASSERT_GE(records.size(), 4u);
    std::vector<int> chosen{records[1], records.back()};
    TSpectrumFile selected;
    CopyPlaybackBlocks(tape, chosen, selected);
    TByteBuffer expected = Records(selected);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(expected != Records(tape));

    TTapePlayback playback(tape, chosen, kRate);
    TByteBuffer wav;
    {
        TAudioWriter writer(wav, kRate, 16, TAudioContainer::Wav);
        std::vector<std::int16_t> piece(kSilenceSamples, -kPlaybackAmplitude);
        writer.Write(piece);
        while (std::size_t count = playback.Read(piece))
            writer.Write(std::span(piece.data(), count));
        ASSERT_TRUE(writer.Close()) << writer.Error();
    }
    TScratchFolder folder;
    WriteBytes(folder / "played.wav", wav);
    TPeerRun run =
        RunPeer("audio2tape " + Quoted(folder / "played.wav") + " " + Quoted(folder / "peer.tzx"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    TSpectrumFile decoded;
    Load(decoded, folder / "peer.tzx");
    EXPECT_TRUE(Records(decoded) == expected) << "audio2tape decoded other data";
}

} // namespace
