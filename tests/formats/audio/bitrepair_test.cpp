// SPDX-License-Identifier: GPL-3.0-or-later
// Repair only with evidence: a block whose checksum fails is repaired when
// the signal shows clearly which bit went wrong, and stays failing when it
// does not (a burst of damage, or doubt shared between bits).

#include "formats/audio/bitrepair.h"
#include "formats/audio/pulsedecoder.h"

#include "model/tapeheader.h"

#include "support/sampletapes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kRate = 44100;
constexpr double kSamplesPerTState = kRate / 3500000.0;

// A bit whose two pulses are given in T-states instead of its own.
struct TOddBit {
    std::size_t byte;
    int bit; // 7 first
    double first, second;
};

// The half-waves (in samples at kRate) of a standard block as the ROM saves
// it, some bits with pulses of their own, between silences.
// Pulses of their own for a bit (byte * 8 + 7 - bit): an edge too many or too few.
using TOddPulses = std::vector<std::pair<std::size_t, std::vector<double>>>;

std::vector<double> Signal(const TByteBuffer& record, const std::vector<TOddBit>& odd = {},
                           const TOddPulses& oddPulses = {}) {
    std::vector<double> halfWaves = {kRate / 2};
    auto pulse = [&](double tStates) { halfWaves.push_back(tStates * kSamplesPerTState); };
    for (int i = 0; i < 3223; ++i)
        pulse(2168);
    pulse(667);
    pulse(735);
    for (std::size_t byte = 0; byte < record.size(); ++byte) {
        for (int bit = 7; bit >= 0; --bit) {
            const std::vector<double>* own = nullptr;
            for (const auto& [at, pulses] : oddPulses)
                if (at == byte * 8 + static_cast<std::size_t>(7 - bit)) own = &pulses;
            if (own) {
                for (double t : *own)
                    pulse(t);
                continue;
            }
            const TOddBit* special = nullptr;
            for (const TOddBit& o : odd)
                if (o.byte == byte && o.bit == bit) special = &o;
            if (special) {
                pulse(special->first);
                pulse(special->second);
            } else {
                double t = (record[byte] >> bit) & 1 ? 1710 : 855;
                pulse(t);
                pulse(t);
            }
        }
    }
    halfWaves.push_back(kRate); // a second of silence
    return halfWaves;
}

// The one data stretch decoded from the signal.
TDecodedStretch DecodeOne(const std::vector<double>& halfWaves) {
    std::vector<TDecodedStretch> stretches =
        DecodeTapeSignal(halfWaves, static_cast<std::int64_t>(kRate));
    std::vector<TDecodedStretch> data;
    for (TDecodedStretch& s : stretches)
        if (s.isData) data.push_back(std::move(s));
    EXPECT_EQ(data.size(), 1u);
    return data.empty() ? TDecodedStretch{} : std::move(data.front());
}

// A 0 bit's pulses stretched to just past the decision: read as a 1, barely.
TOddBit WeakOne(std::size_t byte, int bit) {
    return {byte, bit, 1320, 1330};
}
// The same for a 1 read as a 0.
TOddBit WeakZero(std::size_t byte, int bit) {
    return {byte, bit, 1250, 1240};
}

TOddBit Flipped(const TByteBuffer& record, std::size_t byte, int bit) {
    return (record[byte] >> bit) & 1 ? WeakZero(byte, bit) : WeakOne(byte, bit);
}

TEST(BitRepair, ACleanSignalIsSoundWithEveryBitSure) {
    TByteBuffer record = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(200, 3));
    TDecodedStretch block = DecodeOne(Signal(record));
    EXPECT_EQ(block.bytes, record);
    EXPECT_EQ(block.origin.status, TBlockSoundness::Sound);
    EXPECT_TRUE(block.standard);
    EXPECT_TRUE(block.origin.repairedBits.empty());
}

TEST(BitRepair, OneWrongBitClearlyLeastCertainIsRepairedAndMarked) {
    TByteBuffer record = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(200, 3));
    for (std::size_t byte : {0u, 57u, 201u}) { // the flag, a data byte, the checksum
        for (int bit : {7, 2}) {
            SCOPED_TRACE(std::to_string(byte) + "." + std::to_string(bit));
            TDecodedStretch block = DecodeOne(Signal(record, {Flipped(record, byte, bit)}));
            EXPECT_EQ(block.bytes, record);
            EXPECT_EQ(block.origin.status, TBlockSoundness::Repaired);
            ASSERT_EQ(block.origin.repairedBits.size(), 1u);
            EXPECT_EQ(block.origin.repairedBits[0], (TRepairedBit{static_cast<std::uint32_t>(byte),
                                                                  static_cast<std::uint8_t>(bit)}));
        }
    }
}

TEST(BitRepair, DamageTheChecksumCannotShowStaysFailing) {
    TByteBuffer record = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(200, 3));
    struct TCase {
        const char* what;
        std::vector<TOddBit> odd;
    };
    const TCase cases[] = {
        // Two errors cancel in one column, a third shows in another: flipping
        // the third alone would make the checksum hold over wrong data.
        {"burst", {Flipped(record, 40, 3), Flipped(record, 41, 3), Flipped(record, 41, 5)}},
        {"long burst",
         {Flipped(record, 90, 7), Flipped(record, 90, 6), Flipped(record, 90, 5),
          Flipped(record, 90, 4), Flipped(record, 90, 3), Flipped(record, 90, 2),
          Flipped(record, 90, 1), Flipped(record, 90, 0), Flipped(record, 91, 7)}},
        // One error, and a sound bit of the same column just as doubtful.
        {"ambiguous",
         {Flipped(record, 20, 4),
          (record[120] >> 4) & 1 ? TOddBit{120, 4, 1300, 1310} : TOddBit{120, 4, 1270, 1270}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDecodedStretch block = DecodeOne(Signal(record, c.odd));
        EXPECT_EQ(block.origin.status, TBlockSoundness::Failing);
        EXPECT_NE(XorOf(block.bytes), 0);
        EXPECT_TRUE(block.origin.repairedBits.empty());
        EXPECT_GE(block.origin.firstFailingByte, 0);
        EXPECT_GT(block.origin.firstFailingByteSample, block.origin.data.first);
        EXPECT_LT(block.origin.firstFailingByteSample, block.origin.data.last);
    }
}

TEST(BitRepair, AnEdgeTooManyOrTooFewIsMended) {
    TByteBuffer record = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(200, 3));
    // The first 1 bit from byte 30 on that follows another 1, and a 0 bit.
    std::size_t ones = 0, zero = 0;
    for (std::size_t at = 30 * 8 + 1; at < record.size() * 8 && (!ones || !zero); ++at) {
        bool bit = (record[at / 8] >> (7 - at % 8)) & 1;
        bool before = (record[(at - 1) / 8] >> (7 - (at - 1) % 8)) & 1;
        if (bit && before && !ones) ones = at;
        if (!bit && !zero && at > 60 * 8) zero = at;
    }
    ASSERT_TRUE(ones && zero);
    struct TCase {
        const char* what;
        TOddPulses pulses;
    };
    const TCase cases[] = {
        // A spike splits a 0's first pulse in two.
        {"edge too many", {{zero, {400, 455, 855}}}},
        // The edge between two 1s is lost: one pulse twice as long.
        {"edge lost", {{ones - 1, {1710, 3420}}, {ones, {1710}}}},
        {"both", {{zero, {400, 455, 855}}, {ones - 1, {1710, 3420}}, {ones, {1710}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDecodedStretch block = DecodeOne(Signal(record, {}, c.pulses));
        EXPECT_EQ(block.bytes, record);
        EXPECT_EQ(block.origin.status, TBlockSoundness::Sound);
    }
}

// A turbo block (0s of 500, 1s of 1000 T-states) followed at once, without a
// pause, by a ROM block whose pilot pulses are about twice a turbo 1's.
TEST(BitRepair, MendingNeverCostsASoundBlock) {
    TByteBuffer turbo = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(100, 5));
    TByteBuffer rom = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(100, 6));
    std::vector<double> halfWaves = {kRate / 2};
    auto pulse = [&](double tStates) { halfWaves.push_back(tStates * kSamplesPerTState); };
    auto block = [&](const TByteBuffer& record, double pilot, double zero, double one) {
        for (int i = 0; i < 2000; ++i)
            pulse(pilot);
        pulse(pilot * 0.3);
        pulse(pilot * 0.33);
        for (std::size_t byte = 0; byte < record.size(); ++byte)
            for (int bit = 7; bit >= 0; --bit) {
                double t = (record[byte] >> bit) & 1 ? one : zero;
                pulse(t);
                pulse(t);
            }
    };
    block(turbo, 1800, 500, 1000);
    block(rom, 2168, 855, 1710);
    halfWaves.push_back(kRate);
    std::vector<TByteBuffer> read;
    for (const TDecodedStretch& s : DecodeTapeSignal(halfWaves, static_cast<std::int64_t>(kRate)))
        if (s.isData) read.push_back(s.bytes);
    EXPECT_EQ(read, (std::vector<TByteBuffer>{turbo, rom}));
}

TEST(BitRepair, BitsReadInADropoutAreInDoubt) {
    TByteBuffer record = StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(200, 3));
    constexpr std::size_t kDropoutByte = 150;
    auto levels = [&](const std::vector<double>& halfWaves) {
        std::vector<float> level(halfWaves.size(), 1.0f);
        std::size_t first = 1 + 3223 + 2 + kDropoutByte * 16; // silence, pilot, sync
        for (std::size_t i = first; i < first + 16; ++i)
            level[i] = 0.02f;
        return level;
    };
    auto decode = [&](const std::vector<double>& halfWaves) {
        std::vector<float> level = levels(halfWaves);
        std::vector<TDecodedStretch> stretches =
            DecodeTapeSignal(halfWaves, static_cast<std::int64_t>(kRate), level);
        for (TDecodedStretch& s : stretches)
            if (s.isData) return std::move(s);
        return TDecodedStretch{};
    };
    // Read right in the dropout: sound, as the checksum holds.
    TDecodedStretch clean = decode(Signal(record));
    EXPECT_EQ(clean.origin.status, TBlockSoundness::Sound);
    // One clearly wrong bit, but the dropout's bits may hide more: failing,
    // and the first byte in doubt is the wrong bit's.
    TDecodedStretch damaged = decode(Signal(record, {Flipped(record, 57, 2)}));
    EXPECT_EQ(damaged.origin.status, TBlockSoundness::Failing);
    EXPECT_EQ(damaged.origin.firstFailingByte, 57);
}

TEST(BitRepair, RepairFollowsTheConfidencesAlone) {
    TByteBuffer sound = {0xFF, 0x12, 0x34, 0x56};
    sound.push_back(XorOf(sound));
    TByteBuffer damaged = sound;
    damaged[2] ^= 0x10; // byte 2, bit 4: its index is 2 * 8 + 3
    std::vector<TBitConfidence> sure(damaged.size() * 8, 1.0f);
    struct TCase {
        const char* what;
        std::vector<std::pair<std::size_t, TBitConfidence>> doubts;
        bool repaired;
    };
    const TCase cases[] = {
        {"clearly least", {{19, 0.05f}}, true},
        {"no doubt", {}, false},
        {"doubt elsewhere", {{20, 0.05f}}, false},
        {"two in the column", {{19, 0.05f}, {11, 0.2f}}, false},
        {"doubt not low enough", {{19, 0.6f}}, false},
        {"another doubtful bit", {{19, 0.05f}, {5, 0.3f}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TBitConfidence> confidence = sure;
        for (auto [at, value] : c.doubts)
            confidence[at] = value;
        TByteBuffer bytes = damaged;
        TBitRepair repair = RepairByConfidence(bytes, confidence);
        EXPECT_EQ(repair.repaired, c.repaired);
        EXPECT_EQ(bytes, c.repaired ? sound : damaged);
    }
}

} // namespace
