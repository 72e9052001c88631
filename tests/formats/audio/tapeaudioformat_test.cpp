// SPDX-License-Identifier: GPL-3.0-or-later
// Tape audio without peers: what we write reads back into the same blocks at
// every rate and sample size, in WAV and FLAC; a damaged block keeps its data
// and is reported; and files that are no usable recording give a message
// instead of blocks. Turbo blocks: turboaudio_test.

#include "formats/audio/tapeaudioformat.h"

#include "formats/loadsave.h"
#include "formats/tape/tapformat.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"
#include "support/sampletapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// A header and data pair as tape records.
void SampleTape(TSpectrumFile& file, std::size_t dataSize, unsigned seed) {
    TByteBuffer header = {3, 'a', 'u', 'd', 'i', 'o', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0x80, 0, 0};
    header[11] = static_cast<std::uint8_t>(dataSize);
    header[12] = static_cast<std::uint8_t>(dataSize >> 8);
    AddStandardTapeBlock(file, StandardTapeBlock(0x00, header), 1000);
    AddStandardTapeBlock(file, StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(dataSize, seed)), 1000);
}

// The tape records of a list, as the TAP writer gives them.
TByteBuffer Records(const TSpectrumFile& file) {
    TByteBuffer out;
    SaveTAP(file, out, nullptr);
    return out;
}

TByteBuffer Write(const TSpectrumFile& file, const std::string& name, std::int64_t rate = 0,
                  int bits = 0) {
    TWriteRequest request{name, ftWav, nullptr, nullptr};
    request.audioSampleRate = rate;
    request.audioBitsPerSample = bits;
    TByteBuffer out;
    TFormatResult result = WriteTapeAudioFile(file, out, request);
    EXPECT_TRUE(result.ok) << result.message << ' ' << result.detail;
    return out;
}

TFormatResult Read(TSpectrumFile& file, std::span<const std::uint8_t> bytes) {
    TReadRequest request;
    request.bytes = bytes;
    request.fileName = "tape.wav";
    request.fileType = ftWav;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    return ReadTapeAudioFile(file, request);
}

struct TRoundTripCase {
    const char* name;
    std::int64_t rate;
    int bits;
};

class TapeAudioRoundTrip : public testing::TestWithParam<TRoundTripCase> {};

TEST_P(TapeAudioRoundTrip, BlocksReadBackWithTheirData) {
    const TRoundTripCase& c = GetParam();
    TSpectrumFile tape;
    SampleTape(tape, 300, 7);
    TByteBuffer audio = Write(tape, c.name, c.rate, c.bits);
    ASSERT_FALSE(audio.empty());
    EXPECT_TRUE(LooksLikeTapeAudio(audio));
    TSpectrumFile back;
    TFormatResult read = Read(back, audio);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.message, "");
    EXPECT_EQ(Records(back), Records(tape));
    // The pause after each block comes back within a millisecond or two.
    ASSERT_GE(back.Count(), 2);
    EXPECT_NEAR(back.GetBlockPause(back.Count() - 2), 1000, 3);
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndSizes, TapeAudioRoundTrip,
    testing::Values(TRoundTripCase{"default.wav", 0, 0}, TRoundTripCase{"r22050.wav", 22050, 16},
                    TRoundTripCase{"r48000_8bit.wav", 48000, 8},
                    TRoundTripCase{"r96000.wav", 96000, 16},
                    TRoundTripCase{"flac44100.flac", 44100, 16},
                    TRoundTripCase{"flac22050_8bit.flac", 22050, 8}),
    [](const testing::TestParamInfo<TRoundTripCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(TapeAudio, ALastBlockWithoutPauseKeepsItsLastBit) {
    TSpectrumFile tape;
    AddStandardTapeBlock(tape, StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(8, 12)), 0);
    TSpectrumFile back;
    ASSERT_TRUE(Read(back, Write(tape, "t.wav")).ok);
    EXPECT_EQ(Records(back), Records(tape));
}

TEST(TapeAudio, WavHeaderCarriesRateAndSampleSize) {
    TSpectrumFile tape;
    SampleTape(tape, 20, 3);
    TByteBuffer wav = Write(tape, "t.wav", 48000, 8);
    ASSERT_GE(wav.size(), 44u);
    auto u32 = [&](std::size_t at) {
        return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24;
    };
    EXPECT_EQ(u32(24), 48000u);             // sampling rate
    EXPECT_EQ(wav[22], 1);                  // mono
    EXPECT_EQ(wav[34], 8);                  // bits per sample
    TByteBuffer flac = Write(tape, "t.flac");
    ASSERT_GE(flac.size(), 4u);
    EXPECT_EQ(std::string(flac.begin(), flac.begin() + 4), "fLaC");
}

TEST(TapeAudio, UnsupportedRatesAndSizesAreRefused) {
    TSpectrumFile tape;
    SampleTape(tape, 20, 3);
    for (auto [rate, bits] : {std::pair{11025L, 16}, std::pair{44100L, 24}}) {
        TWriteRequest request{"t.wav", ftWav, nullptr, nullptr};
        request.audioSampleRate = rate;
        request.audioBitsPerSample = bits;
        TByteBuffer out;
        TFormatResult result = WriteTapeAudioFile(tape, out, request);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(out.empty());
    }
}

TEST(TapeAudio, ABlockWithAWrongChecksumKeepsItsDataAndIsReported) {
    TSpectrumFile tape;
    TByteBuffer good = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(50, 1));
    TByteBuffer bad = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(60, 2));
    bad.back() ^= 0x5A;
    AddStandardTapeBlock(tape, good, 500);
    AddStandardTapeBlock(tape, bad, 500);
    TByteBuffer audio = Write(tape, "t.wav");
    TSpectrumFile back;
    TFormatResult read = Read(back, audio);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(Records(back), Records(tape));
    int secondNumber = back.GetBlockNumber(back.Count() - 1);
    EXPECT_EQ(read.message, "The checksum of block " + std::to_string(secondNumber) + " is wrong.");
}

// An 8-bit recording with dither: the silences hiss at a level or two, which
// is no signal and must not come back as recordings between the blocks.
TEST(TapeAudio, DitherInTheSilencesStaysSilence) {
    TSpectrumFile tape;
    SampleTape(tape, 300, 7);
    TByteBuffer audio = Write(tape, "t.wav", 44100, 8);
    std::size_t data = 12;
    while (data + 8 <= audio.size() && !std::equal(audio.begin() + static_cast<std::ptrdiff_t>(data),
                                                   audio.begin() + static_cast<std::ptrdiff_t>(data) + 4, "data"))
        ++data;
    ASSERT_LT(data + 8, audio.size());
    unsigned seed = 1;
    for (std::size_t at = data + 8; at < audio.size(); ++at) {
        seed = seed * 1103515245u + 12345u;
        int noisy = audio[at] + static_cast<int>((seed >> 16) % 5) - 2; // -2..+2 levels
        audio[at] = static_cast<std::uint8_t>(std::clamp(noisy, 0, 255));
    }
    TSpectrumFile back;
    ASSERT_TRUE(Read(back, audio).ok);
    for (int i = 0; i < back.Count(); ++i)
        EXPECT_NE(back.GetBlockType(i), btCswRecording) << "block " << i;
    EXPECT_EQ(Records(back), Records(tape));
}

// A generalized pilot of 400 * 65535 repeats of 255 pulses plays for over
// 500 hours from a few hundred bytes: the writer stops at the longest tape
// and says so, instead of building hundreds of gigabytes.
TEST(TapeAudio, ATapeLongerThanACassetteIsRefused) {
    TSpectrumFile file;
    sampletapes::AddEndlessPilotTone(file);
    TByteBuffer out;
    TTapeAudioSave saved = SaveTapeAudio(file, out, 22050, 8, false, nullptr);
    EXPECT_EQ(saved.code, TTapeAudioResult::TooLong);
    EXPECT_EQ(TapeAudioMessage(saved.code), "The tape plays too long for an audio file.");
}

// Tapes whose whole signal is a few pulses, or none that a sample can hold.
// What is written must read back; silence is refused by the writer, since
// its reader would find no tape in it.
struct TFewPulsesCase {
    const char* name;
    TByteBuffer pzx;
    int recordedPulses; // -1: the writer refuses
    int samplesEach;    // the length of every recorded pulse; 0: not checked
};

TByteBuffer PzxTape(std::initializer_list<std::uint8_t> blocks) {
    TByteBuffer pzx = {'P', 'Z', 'X', 'T', 2, 0, 0, 0, 1, 0};
    pzx.insert(pzx.end(), blocks);
    return pzx;
}

TEST(TapeAudio, AFewPulsesReadBackAsARecordingAndSilenceIsRefused) {
    std::vector<TFewPulsesCase> cases = {
        // One bit starting high with no tail, then a zero-length pulse and two short ones.
        {"bit and short pulses",
         PzxTape({'D', 'A', 'T', 'A',  17, 0,    0, 0,    1, 0,    0,    0x80, 0,
                  0,   2,   2,   0x57, 3,  0x57, 3, 0xAE, 6, 0xAE, 6,    1,    'P',
                  'U', 'L', 'S', 6,    0,  0,    0, 0,    0, 2,    0x80, 0xC8, 0}),
         2, 0},
        // Three pulses of 2000 T-states (25.2 samples at 44100 Hz): low
        // (joining the lead-in), high, low.
        {"three pulses", PzxTape({'P', 'U', 'L', 'S', 4, 0, 0, 0, 3, 0x80, 0xD0, 7}), 2, 25},
        {"a pause only", PzxTape({'P', 'A', 'U', 'S', 4, 0, 0, 0, 0xE0, 0x67, 0x35, 0}), -1, 0},
        // 40 T-states low, then 1 high: over before the next sample starts.
        {"a pulse shorter than a sample", PzxTape({'P', 'U', 'L', 'S', 4, 0, 0, 0, 40, 0, 1, 0}),
         -1, 0},
    };
    for (const TFewPulsesCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrumFile tape;
        TLoadOutcome loaded = LoadFile(tape, c.pzx, "pulses.pzx", TLoadOptions{});
        ASSERT_EQ(loaded.type, ftPzx) << loaded.message;
        TWriteRequest request{"t.wav", ftWav, nullptr, nullptr};
        TByteBuffer audio;
        TFormatResult written = WriteTapeAudioFile(tape, audio, request);
        if (c.recordedPulses < 0) {
            EXPECT_FALSE(written.ok);
            EXPECT_EQ(written.code, TResultCode(TTapeAudioResult::NothingToWrite));
            EXPECT_TRUE(audio.empty());
            continue;
        }
        ASSERT_TRUE(written.ok) << written.message;
        TSpectrumFile back;
        TFormatResult read = Read(back, audio);
        ASSERT_TRUE(read.ok) << read.message;
        std::vector<int> recordings;
        for (int i = 0; i < back.Count(); ++i)
            if (back.GetBlockType(i) == btCswRecording) recordings.push_back(i);
        ASSERT_EQ(recordings.size(), 1u);
        // One RLE byte per pulse, each shorter than 256 samples.
        std::span<const std::uint8_t> rle = back.GetBlockData(recordings[0]);
        EXPECT_EQ(static_cast<int>(rle.size()), c.recordedPulses);
        for (std::uint8_t samples : rle) {
            EXPECT_NE(samples, 0);
            if (c.samplesEach > 0) {
                EXPECT_NEAR(samples, c.samplesEach, 1);
            }
        }
    }
}

struct TBadFileCase {
    const char* name;
    TByteBuffer bytes;
    TTapeAudioResult code;
};

TByteBuffer Truncated(TByteBuffer bytes, std::size_t size) {
    bytes.resize(std::min(bytes.size(), size));
    return bytes;
}

TByteBuffer LyingHeader(TByteBuffer wav) {
    // The data chunk claims far more than the file holds, and 40000 channels.
    for (std::size_t at = 12; at + 8 <= wav.size(); ++at)
        if (std::equal(wav.begin() + static_cast<std::ptrdiff_t>(at),
                       wav.begin() + static_cast<std::ptrdiff_t>(at) + 4, "data")) {
            wav[at + 4] = wav[at + 5] = wav[at + 6] = 0xFF;
            wav[at + 7] = 0x7F;
            break;
        }
    wav[22] = 0x40;
    wav[23] = 0x9C;
    return wav;
}

TByteBuffer Silence() {
    // Half a second of nothing through libsndfile's own writer.
    TByteBuffer wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                       16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0,
                       16, 0, 'd', 'a', 't', 'a', 0x88, 0x58, 0, 0};
    wav.resize(wav.size() + 22050 * 2, 0);
    std::uint32_t riff = static_cast<std::uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return wav;
}

TEST(TapeAudio, UnusableFilesGiveAMessageAndNoBlocks) {
    TSpectrumFile tape;
    SampleTape(tape, 100, 9);
    TByteBuffer wav = Write(tape, "t.wav");
    std::string text = "10 PRINT \"this is no audio\"\n";
    std::vector<TBadFileCase> cases = {
        {"silence", Silence(), TTapeAudioResult::NoSignal},
        {"cut in the header", Truncated(wav, 30), TTapeAudioResult::NotAudio},
        {"lying header", LyingHeader(wav), TTapeAudioResult::NotAudio},
        {"text", TByteBuffer(text.begin(), text.end()), TTapeAudioResult::NotAudio},
        {"empty", TByteBuffer{}, TTapeAudioResult::NotAudio},
    };
    for (const TBadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrumFile file;
        TFormatResult read = Read(file, c.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.code, TResultCode(c.code));
        EXPECT_EQ(read.message, TapeAudioMessage(c.code));
        EXPECT_FALSE(read.message.empty());
        EXPECT_EQ(file.Count(), 0);
    }
}

TEST(TapeAudio, ARecordingCutShortKeepsTheBlocksBeforeTheCut) {
    TSpectrumFile tape;
    SampleTape(tape, 1000, 9);
    TByteBuffer wav = Write(tape, "t.wav");
    TSpectrumFile back;
    TFormatResult read = Read(back, Truncated(wav, wav.size() * 3 / 4));
    ASSERT_TRUE(read.ok) << read.message;
    TSpectrumFile headerOnly;
    AddStandardTapeBlock(headerOnly, TapeBlockBytes(tape, 0).bytes, 0);
    TByteBuffer records = Records(back);
    TByteBuffer header = Records(headerOnly);
    ASSERT_GT(records.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), records.begin()));
    // The cut data block keeps what was read, and its checksum fails.
    EXPECT_NE(read.message.find("is wrong"), std::string::npos) << read.message;
}

// Progress that asks to stop at once.
class TStoppingProgress : public TProgress {
  public:
    void SetMaximum(std::int64_t value) override { maximum = value; }
    void SetPosition(std::int64_t value) override { position = value; }
    bool Stopped() const override { return true; }
    std::int64_t maximum = -1, position = -1;
};

TEST(TapeAudio, StoppingALoadLeavesTheListAlone) {
    TSpectrumFile tape;
    SampleTape(tape, 2000, 11);
    TByteBuffer wav = Write(tape, "t.wav");
    TSpectrumFile file;
    TStoppingProgress progress;
    TReadRequest request;
    request.bytes = wav;
    request.fileName = "t.wav";
    request.fileType = ftWav;
    request.progress = &progress;
    TFormatResult read = ReadTapeAudioFile(file, request);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.code, TResultCode(TTapeAudioResult::Stopped));
    EXPECT_EQ(read.message, "");
    EXPECT_EQ(file.Count(), 0);
    EXPECT_GT(progress.maximum, 0);
    EXPECT_GT(progress.position, 0);
    EXPECT_LT(progress.position, progress.maximum);
}

} // namespace
