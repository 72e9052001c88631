// SPDX-License-Identifier: GPL-3.0-or-later
// Tape audio against fuse-emulator-utils and sox: the WAV we write is read
// by audio2tape into the same data, tape2wav's WAV is read by us into the
// same data, and ours still reads after sox adds noise, lowers the volume,
// inverts the polarity or resamples. The tapes are a few small shared
// samples with standard blocks only (audio2tape takes about a second per
// second of sound, so the set is kept short).

#include "formats/audio/tapeaudioformat.h"

#include "formats/loadsave.h"
#include "formats/tape/tapformat.h"
#include "model/filetypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Shared(const std::string& name) { return fs::path(TAPELOOM_SHARED_TESTDATA) / name; }

// The tape records of a list (data of standard and turbo blocks).
TByteBuffer Records(const TSpectrumFile& file) {
    TByteBuffer out;
    SaveTAP(file, out, nullptr);
    return out;
}

void Load(TSpectrumFile& file, const fs::path& path, TFileTypeId expected) {
    TLoadOutcome loaded = LoadFile(file, ReadBytes(path), path.filename().string(), TLoadOptions{});
    EXPECT_EQ(loaded.type, expected) << path << ": " << loaded.message;
}

class TapeAudioPeers : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        REQUIRE_PEER("audio2tape");
        REQUIRE_PEER("tape2wav");
        REQUIRE_SAMPLES(fs::exists(Shared(GetParam())), GetParam());
    }
    TScratchFolder folder_;
};

TEST_P(TapeAudioPeers, Audio2tapeReadsOurWavIntoTheSameData) {
    fs::path source = Shared(GetParam());
    TSpectrumFile tape;
    Load(tape, source, FileTypeOfName(source.string()));
    TByteBuffer expected = Records(tape);
    ASSERT_FALSE(expected.empty());
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TSaveOutcome saved = SaveToStream(tape, "tape.wav", ftNone, prompt);
    ASSERT_EQ(saved.type, ftWav) << saved.message;
    WriteBytes(folder_ / "tape.wav", saved.bytes);
    TPeerRun run = RunPeer("audio2tape " + Quoted(folder_ / "tape.wav") + " " +
                           Quoted(folder_ / "peer.tzx"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    TSpectrumFile decoded;
    Load(decoded, folder_ / "peer.tzx", ftTzx);
    EXPECT_TRUE(Records(decoded) == expected) << "audio2tape decoded other data";
}

TEST_P(TapeAudioPeers, WeReadTape2wavsWavIntoTheSameData) {
    fs::path source = Shared(GetParam());
    TSpectrumFile tape;
    Load(tape, source, FileTypeOfName(source.string()));
    TByteBuffer expected = Records(tape);
    ASSERT_FALSE(expected.empty());
    TPeerRun run = RunPeer("tape2wav " + Quoted(source) + " " + Quoted(folder_ / "peer.wav"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    TSpectrumFile decoded;
    Load(decoded, folder_ / "peer.wav", ftWav);
    EXPECT_TRUE(Records(decoded) == expected) << "we decoded other data";
}

INSTANTIATE_TEST_SUITE_P(SharedTapes, TapeAudioPeers,
                         testing::Values("tap/gospeccy_hello.tap", "tap/sjasmplus_relocate.tap",
                                         "tap/peer_zmakebas_keywords.tap",
                                         "tzx/zesarux_circulos.tzx"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

struct TDistortion {
    const char* name;
    // sox effects on the clean recording; {noise} is replaced by a noise
    // file of the same length mixed in at the given level.
    std::string effects;
    double noiseLevel = 0;
};

class TapeAudioDistortions : public testing::TestWithParam<TDistortion> {};

TEST_P(TapeAudioDistortions, OurReaderStillDecodes) {
    REQUIRE_PEER("tape2wav");
    REQUIRE_PEER("sox");
    const std::string sample = "tap/peer_zmakebas_labels.tap";
    REQUIRE_SAMPLES(fs::exists(Shared(sample)), sample);
    const TDistortion& d = GetParam();
    TScratchFolder folder;
    TSpectrumFile tape;
    Load(tape, Shared(sample), ftTap);
    fs::path clean = folder / "clean.wav";
    ASSERT_EQ(RunPeer("tape2wav " + Quoted(Shared(sample)) + " " + Quoted(clean)).exitCode, 0);
    fs::path input = clean;
    if (d.noiseLevel > 0) {
        // sox -m halves both inputs: the noise stays at its level beside the signal.
        fs::path noise = folder / "noise.wav";
        TPeerRun made = RunPeer("sox " + Quoted(clean) + " -b 16 " + Quoted(noise) +
                                " synth whitenoise vol " + std::to_string(d.noiseLevel));
        ASSERT_EQ(made.exitCode, 0) << made.output;
        input = folder / "noisy.wav";
        TPeerRun mixed = RunPeer("sox -m " + Quoted(clean) + " " + Quoted(noise) + " -b 16 " +
                                 Quoted(input));
        ASSERT_EQ(mixed.exitCode, 0) << mixed.output;
    }
    fs::path distorted = folder / "distorted.wav";
    TPeerRun run = RunPeer("sox " + Quoted(input) + " -b 16 " + Quoted(distorted) + " " +
                           d.effects);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    TSpectrumFile decoded;
    Load(decoded, distorted, ftWav);
    EXPECT_TRUE(Records(decoded) == Records(tape)) << d.name << ": other data";
}

INSTANTIATE_TEST_SUITE_P(
    Sox, TapeAudioDistortions,
    testing::Values(TDistortion{"unchanged", "vol 1"}, TDistortion{"inverted", "vol -1"},
                    TDistortion{"quiet_minus40dB", "vol 0.01"},
                    TDistortion{"resampled_22050", "rate 22050"},
                    TDistortion{"noise_30_percent", "vol 1", 0.3},
                    TDistortion{"dc_offset", "dcshift 0.3"},
                    TDistortion{"all_at_once", "vol -0.05 rate 22050", 0.3}),
    [](const testing::TestParamInfo<TDistortion>& info) { return std::string(info.param.name); });

} // namespace
