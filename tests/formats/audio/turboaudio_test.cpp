// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks in other loaders' timings: a tape of turbo data blocks, played as
// audio and read back, gives the same blocks with timings a loader accepts,
// while blocks in the ROM's timing stay standard blocks.

#include "formats/audio/pulsedecoder.h"
#include "formats/audio/tapeaudioformat.h"
#include "formats/audio/tapesignal.h"

#include "formats/loadsave.h"
#include "formats/tape/tapformat.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"

#include "support/sampletapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// How far a pulse may be from what was written for a loader still to take it.
constexpr double kLoaderTolerance = 0.10;
// The sync pulses are only looked for as pulses shorter than the pilot's; the
// edge between them is the one a filtered signal moves most.
constexpr double kSyncTolerance = 0.35;
// The pilot tone's first pulses settle the reader's threshold.
constexpr double kPilotCountTolerance = 0.02;

void AppendU16(TByteBuffer& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

struct TTurbo {
    int pilot, sync1, sync2, zero, one, pilotCount;
    int usedBits = 8;
};

// Flag, data and checksum, the checksum's last 8 - usedBits bits clear: a
// block that ends within its last byte.
TByteBuffer TurboRecord(std::size_t size, unsigned seed, int usedBits) {
    TByteBuffer record = {0xFF};
    TByteBuffer data = sampletapes::PseudoRandomBytes(size, seed);
    record.insert(record.end(), data.begin(), data.end());
    auto unused = static_cast<std::uint8_t>((1u << (8 - usedBits)) - 1);
    record[1] ^= static_cast<std::uint8_t>(XorOf(record) & unused);
    record.push_back(XorOf(record));
    return record;
}

// A TZX of a standard block, then turbo blocks in each timing, then a
// standard block.
TByteBuffer TurboTzx(const std::vector<TTurbo>& turbos) {
    TByteBuffer tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    auto standard = [&](const TByteBuffer& record) {
        tzx.push_back(0x10);
        AppendU16(tzx, 500);
        AppendU16(tzx, static_cast<std::uint32_t>(record.size()));
        tzx.insert(tzx.end(), record.begin(), record.end());
    };
    standard(StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(40, 1)));
    unsigned seed = 10;
    for (const TTurbo& t : turbos) {
        TByteBuffer record = TurboRecord(120, ++seed, t.usedBits);
        tzx.push_back(0x11);
        for (int value : {t.pilot, t.sync1, t.sync2, t.zero, t.one, t.pilotCount})
            AppendU16(tzx, static_cast<std::uint32_t>(value));
        tzx.push_back(static_cast<std::uint8_t>(t.usedBits));
        AppendU16(tzx, 700);
        AppendU16(tzx, static_cast<std::uint32_t>(record.size()));
        tzx.push_back(0);
        tzx.insert(tzx.end(), record.begin(), record.end());
    }
    standard(StandardTapeBlock(0x00, sampletapes::PseudoRandomBytes(17, 2)));
    return tzx;
}

TByteBuffer Records(const TSpectrumFile& file) {
    TByteBuffer out;
    SaveTAP(file, out, nullptr);
    return out;
}

std::vector<int> TurboAdditions(const TSpectrumFile& file) {
    std::vector<int> at;
    for (int i = 0; i < file.Count(); ++i)
        if (file.GetBlockType(i) == btTurboDataAddition) at.push_back(i);
    return at;
}

std::int64_t Value(const TSpectrumFile& file, int index, std::size_t n) {
    TBlockValuesResult values = file.GetBlockValues(index);
    EXPECT_TRUE(values.ok);
    return NumberValueInRange(values.values, n, 0, 65535).value_or(-1);
}

class TurboAudio : public testing::TestWithParam<std::int64_t> {};

TEST_P(TurboAudio, TurboBlocksReadBackAsTurboBlocksWithTheirTimings) {
    std::int64_t rate = GetParam();
    // Faster and slower than the ROM; the fastest only where a sample is
    // short enough to hold its pulses.
    std::vector<TTurbo> turbos = {{1600, 480, 520, 600, 1200, 1500},
                                  {2600, 800, 900, 1100, 2200, 2000},
                                  {1800, 560, 600, 500, 1000, 3000},
                                  {1700, 500, 550, 650, 1300, 1000, 5}};
    TSpectrumFile tape;
    TLoadOutcome loaded = LoadFile(tape, TurboTzx(turbos), "turbo.tzx", TLoadOptions{});
    ASSERT_EQ(loaded.type, ftTzx) << loaded.message;
    TWriteRequest request{"t.wav", ftWav, nullptr, nullptr};
    request.audioSampleRate = rate;
    TByteBuffer audio;
    ASSERT_TRUE(WriteTapeAudioFile(tape, audio, request).ok);

    TSpectrumFile back;
    TTapeAudioLoad read =
        LoadTapeAudio(back, audio, "", static_cast<std::int64_t>(audio.size()), nullptr);
    ASSERT_EQ(read.code, TTapeAudioResult::Ok);
    EXPECT_TRUE(read.badChecksumBlocks.empty());
    for (int i = 0; i < back.Count(); ++i)
        EXPECT_NE(back.GetBlockType(i), btCswRecording) << "block " << i;
    EXPECT_EQ(Records(back), Records(tape));
    std::vector<int> additions = TurboAdditions(back);
    ASSERT_EQ(additions.size(), turbos.size());
    double sample = static_cast<double>(kTapeClockHz) / static_cast<double>(rate);
    for (std::size_t k = 0; k < turbos.size(); ++k) {
        const TTurbo& t = turbos[k];
        SCOPED_TRACE("turbo block " + std::to_string(k));
        int at = additions[k];
        auto near = [&](std::size_t n, int expected, double tolerance) {
            EXPECT_NEAR(static_cast<double>(Value(back, at, n)), expected, tolerance * expected)
                << "value " << n;
        };
        near(0, t.pilot, kLoaderTolerance);
        // Each sync pulse is measured alone: off by up to a sample as well.
        double syncs = static_cast<double>(Value(back, at, 1) + Value(back, at, 2));
        EXPECT_NEAR(syncs, t.sync1 + t.sync2, kSyncTolerance * (t.sync1 + t.sync2) + 2 * sample);
        EXPECT_LT(Value(back, at, 1), t.pilot);
        EXPECT_LT(Value(back, at, 2), t.pilot);
        near(3, t.zero, kLoaderTolerance);
        near(4, t.one, kLoaderTolerance);
        near(5, t.pilotCount, kPilotCountTolerance);
        EXPECT_EQ(Value(back, at, 6), t.usedBits);
        EXPECT_NEAR(back.GetBlockPause(at), 700, 3);
        // The data block before the addition is a sound one read from the recording.
        const TBlockOrigin* origin = back.GetBlockOrigin(at - 1);
        ASSERT_NE(origin, nullptr);
        EXPECT_EQ(origin->status, TBlockSoundness::Sound);
        EXPECT_TRUE(origin->pilot.Known() && origin->sync.Known() && origin->data.Known());
        EXPECT_LT(origin->pilot.last, origin->sync.first);
        EXPECT_LT(origin->sync.last, origin->data.first);
    }
    // The standard blocks stay standard: no addition follows them.
    EXPECT_NE(back.GetBlockType(back.Count() - 1), btTurboDataAddition);
}

INSTANTIATE_TEST_SUITE_P(Rates, TurboAudio, testing::Values(22050, 44100, 48000),
                         [](const testing::TestParamInfo<std::int64_t>& info) {
                             return "r" + std::to_string(info.param);
                         });

TEST(TurboAudio, TheRomsTimingOnACassetteRunningFastOrSlowStaysStandard) {
    std::vector<TTurbo> turbos;
    for (double speed : {0.94, 1.0, 1.06}) {
        auto at = [&](int t) { return static_cast<int>(std::lround(t / speed)); };
        turbos.push_back({at(kStdPilotPulse), at(kStdSync1), at(kStdSync2),
                          at(kStdZeroPulse), at(kStdOnePulse), 3223});
    }
    TSpectrumFile tape;
    ASSERT_EQ(LoadFile(tape, TurboTzx(turbos), "rom.tzx", TLoadOptions{}).type, ftTzx);
    for (std::int64_t rate : {22050, 44100}) {
        SCOPED_TRACE(rate);
        TWriteRequest request{"t.wav", ftWav, nullptr, nullptr};
        request.audioSampleRate = rate;
        TByteBuffer audio;
        ASSERT_TRUE(WriteTapeAudioFile(tape, audio, request).ok);
        TSpectrumFile back;
        ASSERT_EQ(
            LoadTapeAudio(back, audio, "", static_cast<std::int64_t>(audio.size()), nullptr).code,
            TTapeAudioResult::Ok);
        EXPECT_TRUE(TurboAdditions(back).empty());
        EXPECT_EQ(Records(back), Records(tape));
    }
}

TEST(TurboAudio, RomTimingsWithinTheToleranceAreTheRoms) {
    TTapeTiming rom{kStdPilotPulse, 8063, kStdSync1, kStdSync2, kStdZeroPulse,
                    kStdOnePulse,   8};
    EXPECT_TRUE(IsRomTiming(rom));
    // A cassette running 6 % slow.
    TTapeTiming slow = rom;
    for (int* t : {&slow.pilot, &slow.sync1, &slow.sync2, &slow.zero, &slow.one})
        *t = static_cast<int>(std::lround(*t * 1.06));
    EXPECT_TRUE(IsRomTiming(slow));
    TTapeTiming fastBits = rom;
    fastBits.zero = 600;
    fastBits.one = 1200;
    EXPECT_FALSE(IsRomTiming(fastBits));
    TTapeTiming shortPilot = rom;
    shortPilot.pilot = 1600;
    EXPECT_FALSE(IsRomTiming(shortPilot));
}

} // namespace
