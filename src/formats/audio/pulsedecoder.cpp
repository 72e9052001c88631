// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulsedecoder.h"

#include "tapesignal.h"

#include <algorithm>
#include <cmath>

namespace {

// Windows around the ROM loader's timings, in T-states. A pilot pulse is
// 2168, a 1-bit pulse 1710: the windows keep them apart. Bits are told by
// the sum of their two pulses (1710 or 3420), which resampling and an
// offset threshold leave nearly untouched.
constexpr double kPilotShortest = 1790;
constexpr double kPilotLongest = 2700;
constexpr double kSyncShortest = 180;
constexpr double kSyncFirstLongest = 1250;
constexpr double kSyncSecondLongest = 1450;
constexpr double kBitHalfShortest = 180;
constexpr double kBitPairShortest = 900;
constexpr double kBitPairBoundary = 2565; // between 1710 and 3420
constexpr double kBitPairLongest = 3950;  // below a pilot pair (4336)
// The ROM needs 256 pilot pulses; a few of a recording's first ones may be
// lost to the threshold settling.
constexpr int kLeastPilotPulses = 100;
// Fewer half-waves than this between blocks are the tail and silence.
constexpr std::size_t kLeastRecordedHalfWaves = 32;
constexpr int kLongestPauseMs = 65535;

struct TDataRun {
    std::size_t begin = 0; // first pilot half-wave
    std::size_t end = 0;   // after the last bit
    TByteBuffer bytes;
};

class TDecoder {
  public:
    TDecoder(std::span<const double> halfWaves, std::int64_t sampleRate)
        : halfWaves_(halfWaves), toTStates_(static_cast<double>(kTapeClockHz) /
                                            static_cast<double>(sampleRate)) {}

    double T(std::size_t i) const { return halfWaves_[i] * toTStates_; }
    bool IsPilot(std::size_t i) const { return T(i) >= kPilotShortest && T(i) <= kPilotLongest; }

    // Data starting from the sync pulses at index i; empty when none.
    bool ReadBits(std::size_t syncAt, TDataRun& run) const {
        std::size_t n = halfWaves_.size();
        if (syncAt + 1 >= n) return false;
        double first = T(syncAt), second = T(syncAt + 1);
        if (first < kSyncShortest || first > kSyncFirstLongest || second < kSyncShortest ||
            second > kSyncSecondLongest)
            return false;
        std::size_t i = syncAt + 2;
        std::uint8_t current = 0;
        int bits = 0;
        std::size_t lastByteEnd = i;
        while (i + 1 < n) {
            double a = T(i), b = T(i + 1), pair = a + b;
            if (a < kBitHalfShortest || b < kBitHalfShortest || pair < kBitPairShortest ||
                pair > kBitPairLongest)
                break;
            current = static_cast<std::uint8_t>((current << 1) | (pair > kBitPairBoundary ? 1 : 0));
            i += 2;
            if (++bits == 8) {
                run.bytes.push_back(current);
                bits = 0;
                current = 0;
                lastByteEnd = i;
            }
        }
        // Stray bits after the last whole byte are lost to the ROM loader
        // too: they stay with the data, not in a recording of their own.
        run.end = bits > 0 ? i : lastByteEnd;
        return !run.bytes.empty();
    }

    std::vector<TDataRun> FindData() const {
        std::vector<TDataRun> runs;
        std::size_t n = halfWaves_.size();
        std::size_t i = 0;
        while (i < n) {
            if (!IsPilot(i)) {
                ++i;
                continue;
            }
            std::size_t begin = i;
            while (i < n && IsPilot(i))
                ++i;
            if (i - begin < static_cast<std::size_t>(kLeastPilotPulses)) continue;
            TDataRun run;
            run.begin = begin;
            if (ReadBits(i, run)) {
                i = run.end;
                runs.push_back(std::move(run));
            }
        }
        return runs;
    }

    double Ms(std::size_t begin, std::size_t end) const {
        double samples = 0;
        for (std::size_t i = begin; i < end; ++i)
            samples += halfWaves_[i];
        return samples * toTStates_ / (static_cast<double>(kTapeClockHz) / 1000.0);
    }

  private:
    std::span<const double> halfWaves_;
    double toTStates_;
};

int PauseMs(double ms) {
    return static_cast<int>(std::clamp(std::lround(ms), 0L, static_cast<long>(kLongestPauseMs)));
}

} // namespace

std::vector<TDecodedStretch> DecodeTapeSignal(std::span<const double> halfWaves,
                                              std::int64_t sampleRate) {
    std::vector<TDecodedStretch> stretches;
    if (sampleRate <= 0) return stretches;
    TDecoder decoder(halfWaves, sampleRate);
    std::vector<TDataRun> runs = decoder.FindData();
    // The half-waves from gapBegin to gapEnd come between two data blocks.
    auto addGap = [&](std::size_t gapBegin, std::size_t gapEnd) {
        // A few edges are the tail and silence of a block; without any block
        // they are the whole signal and are kept, however short.
        if (gapEnd - gapBegin < kLeastRecordedHalfWaves && !runs.empty()) {
            // The first edge only ends the silence before the signal.
            if (!stretches.empty())
                stretches.back().pauseMs = PauseMs(decoder.Ms(gapBegin, gapEnd));
            return;
        }
        // The leading silence of the recording is no part of the signal.
        std::size_t from = stretches.empty() && gapBegin == 0 ? 1 : gapBegin;
        if (from >= gapEnd) return;
        TDecodedStretch recording;
        recording.halfWaves.assign(halfWaves.begin() + static_cast<std::ptrdiff_t>(from),
                                   halfWaves.begin() + static_cast<std::ptrdiff_t>(gapEnd));
        stretches.push_back(std::move(recording));
    };
    std::size_t position = 0;
    for (TDataRun& run : runs) {
        addGap(position, run.begin);
        TDecodedStretch data;
        data.isData = true;
        data.bytes = std::move(run.bytes);
        stretches.push_back(std::move(data));
        position = run.end;
    }
    addGap(position, halfWaves.size());
    return stretches;
}
