// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulsedecoder.h"

#include "bitrepair.h"
#include "model/tapeheader.h"
#include "tapesignal.h"

#include <algorithm>
#include <cmath>

namespace {

// The ROM loader's pilot, give or take what a cassette's speed does to it:
// within this window the sync pulses may be as long as the ROM accepts,
// which a worn recording needs (its short pulses smear).
constexpr double kRomPilotShortest = 1790;
constexpr double kRomPilotLongest = 2700;
constexpr double kRomSyncFirstLongest = 1250;
constexpr double kRomSyncSecondLongest = 1450;
// Any other loader's pilot: between these, each pulse within kPilotSpread of
// the mean of those before. The shortest lies above the ROM's 0-bit pulse,
// so that a run of zero bytes in a block read only in part is no pilot.
constexpr double kOtherPilotShortest = 1000;
constexpr double kOtherPilotLongest = 6000;
constexpr double kPilotSpread = 0.25;
// Another loader's sync pulses are well below its pilot's: each at most this
// part of it, and both together less than one pilot pulse (a run of 0xFF
// bytes, whose pulses are twice a 0's, is thus no pilot and sync). The edge
// between them is taken loosely: a filtered signal moves it.
constexpr double kOtherSyncOfPilot = 0.7;
constexpr double kOtherSyncsOfPilot = 0.95;
constexpr double kShortestPulse = 180;
// A bit's two pulses together lie between these parts of a pilot pulse:
// below two pilot pulses, so that the next block's pilot ends the data.
constexpr double kShortestBitOfPilot = 0.35;
constexpr double kLongestBitOfPilot = 1.82;
// A block whose bits are all alike: 0s when its pulses are shorter than
// this part of the pilot's (the ROM's 0 is 0.39 of it, its 1 0.79).
constexpr double kAlikeBitsBoundaryOfPilot = 0.59;
// The two kinds of bits are told apart only when a 1 is this much longer
// than a 0; closer, the bits are all of one kind.
constexpr double kLeastOneToZero = 1.35;
constexpr int kClusterRounds = 8;
// The ROM needs 256 pilot pulses; a few of a recording's first ones may be
// lost to the threshold settling.
constexpr int kLeastPilotPulses = 100;
// Fewer half-waves than this between blocks are the tail and silence.
constexpr std::size_t kLeastRecordedHalfWaves = 32;
constexpr int kLongestPauseMs = 65535;
// Edges at this share of the recording's loud level and above are sure ones.
constexpr float kSureEdgeLevel = 0.25f;
// A pair whose pulses differ by more than this part of their sum is looked
// at again: it may hold the second pulse of one bit and the first of the
// next. Pairing one pulse later is taken when over the next kPhaseBits bits
// its pulses are unlike by less than kPhaseAdvantage of those paired as they
// come, and these by more than kLeastPhaseMismatch on average.
constexpr double kUnlikePulses = 0.2;
constexpr std::size_t kPhaseBits = 16;
constexpr double kPhaseAdvantage = 0.5;
constexpr double kLeastPhaseMismatch = 0.1;
// A pulse twice a 1's, give or take this part, holds two, the edge between
// them lost (a longer one is the next block's pilot or a pause).
constexpr double kLostEdgeTolerance = 0.2;
// A bit next to a mended edge is in doubt.
constexpr TBitConfidence kMendedBitConfidence = 0.2f;

struct TDataRun {
    std::size_t begin = 0;  // first pilot half-wave
    std::size_t syncAt = 0; // the first sync pulse
    std::size_t end = 0;    // after the last bit
    TTapeTiming timing;
    TByteBuffer bytes;
    std::vector<TBitConfidence> confidence; // one per bit of bytes
    // Bits after the last whole byte, from the first, in the high bits.
    int strayBits = 0;
    std::uint8_t strayByte = 0;
    // Where the pulses were mended (see ReadMended): the half-wave each bit
    // starts at and, after the last, the end; empty when every bit is two
    // half-waves as they came.
    std::vector<std::size_t> starts;
    // The half-wave a bit starts at (bit: up to the count of bits read).
    std::size_t BitAt(std::size_t bit) const {
        if (starts.empty()) return syncAt + 2 + 2 * bit;
        return starts[std::min(bit, starts.size() - 1)];
    }
};

// The decision between 0 and 1 over the sums of the two pulses of each bit,
// and where the bits of each kind lie, from the bits themselves.
struct TBitClasses {
    double boundary = 0; // pair sums above are 1s
    double zeroPair = 0, onePair = 0;
    double zeroFirst = 0, oneFirst = 0; // mean first pulse of each kind
    bool alike = false;                 // all bits of one kind
};

TBitClasses ClassifyBits(std::span<const double> first, std::span<const double> second,
                         double pilot) {
    TBitClasses c;
    std::size_t n = first.size();
    double lowest = first[0] + second[0], highest = lowest;
    for (std::size_t i = 0; i < n; ++i) {
        lowest = std::min(lowest, first[i] + second[i]);
        highest = std::max(highest, first[i] + second[i]);
    }
    double boundary = (lowest + highest) / 2;
    double sums[2] = {}, firsts[2] = {};
    std::size_t counts[2] = {};
    for (int round = 0; round < kClusterRounds; ++round) {
        sums[0] = sums[1] = firsts[0] = firsts[1] = 0;
        counts[0] = counts[1] = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double pair = first[i] + second[i];
            int kind = pair > boundary ? 1 : 0;
            sums[kind] += pair;
            firsts[kind] += first[i];
            ++counts[kind];
        }
        if (counts[0] == 0 || counts[1] == 0) break;
        boundary =
            (sums[0] / static_cast<double>(counts[0]) + sums[1] / static_cast<double>(counts[1])) /
            2;
    }
    if (counts[0] > 0 && counts[1] > 0 &&
        sums[1] / static_cast<double>(counts[1]) >=
            kLeastOneToZero * sums[0] / static_cast<double>(counts[0])) {
        c.zeroPair = sums[0] / static_cast<double>(counts[0]);
        c.onePair = sums[1] / static_cast<double>(counts[1]);
        c.zeroFirst = firsts[0] / static_cast<double>(counts[0]);
        c.oneFirst = firsts[1] / static_cast<double>(counts[1]);
        c.boundary = boundary;
        return c;
    }
    // All alike: which kind they are, from the pilot; the other kind as in
    // the ROM's timing, twice or half as long.
    double total = 0, totalFirst = 0;
    for (std::size_t i = 0; i < n; ++i) {
        total += first[i] + second[i];
        totalFirst += first[i];
    }
    double mean = total / static_cast<double>(n), meanFirst = totalFirst / static_cast<double>(n);
    c.alike = true;
    if (mean / 2 < kAlikeBitsBoundaryOfPilot * pilot) {
        c.zeroPair = mean;
        c.zeroFirst = meanFirst;
        c.onePair = 2 * mean;
        c.oneFirst = 2 * meanFirst;
    } else {
        c.onePair = mean;
        c.oneFirst = meanFirst;
        c.zeroPair = mean / 2;
        c.zeroFirst = meanFirst / 2;
    }
    c.boundary = (c.zeroPair + c.onePair) / 2;
    return c;
}

// The whole bytes the bits make.
TByteBuffer WholeBytes(const std::vector<double>& firsts, const std::vector<double>& seconds,
                       const TBitClasses& classes) {
    TByteBuffer bytes(firsts.size() / 8, 0);
    for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit)
        if (firsts[bit] + seconds[bit] > classes.boundary)
            bytes[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
    return bytes;
}

// How sure a bit is: the sum of its pulses against the boundary, and each
// pulse against the boundary between the kinds' pulses in its place, the
// least of them; 1 where the bits of its kind lie.
TBitConfidence ConfidenceOf(const TBitClasses& c, double a, double b, bool one) {
    double sign = one ? 1 : -1;
    double gap = (c.onePair - c.zeroPair) / 2;
    double pair = sign * ((a + b) - c.boundary) / gap;
    double firstBoundary = (c.zeroFirst + c.oneFirst) / 2;
    double firstGap = (c.oneFirst - c.zeroFirst) / 2;
    double secondZero = c.zeroPair - c.zeroFirst, secondOne = c.onePair - c.oneFirst;
    double secondBoundary = (secondZero + secondOne) / 2;
    double secondGap = (secondOne - secondZero) / 2;
    double least = pair;
    if (firstGap > 0) least = std::min(least, sign * (a - firstBoundary) / firstGap);
    if (secondGap > 0) least = std::min(least, sign * (b - secondBoundary) / secondGap);
    return static_cast<TBitConfidence>(std::max(0.0, least));
}

class TDecoder {
  public:
    TDecoder(std::span<const double> halfWaves, std::int64_t sampleRate,
             std::span<const float> edgeLevels)
        : halfWaves_(halfWaves),
          edgeLevels_(edgeLevels.size() == halfWaves.size() ? edgeLevels
                                                            : std::span<const float>()),
          toTStates_(static_cast<double>(kTapeClockHz) / static_cast<double>(sampleRate)) {}

    // How sure the edges ending the half-waves from i on (count of them) are:
    // 1 at a quarter of the recording's loud level and above, less for
    // weaker ones (a dropout); 1 when the levels are not known.
    TBitConfidence EdgeCertainty(std::size_t i, std::size_t count) const {
        if (edgeLevels_.empty()) return 1.0f;
        float weakest = 1.0f;
        for (std::size_t k = i; k < i + count && k < edgeLevels_.size(); ++k)
            weakest = std::min(weakest, edgeLevels_[k]);
        return std::min(1.0f, weakest / kSureEdgeLevel);
    }

    double T(std::size_t i) const { return halfWaves_[i] * toTStates_; }

    // The sync pulses at syncAt and the bits after them, after a pilot whose
    // pulses average pilot T-states; false when there are none.
    bool ReadBits(std::size_t syncAt, double pilot, TDataRun& run) const {
        std::size_t n = halfWaves_.size();
        if (syncAt + 1 >= n) return false;
        bool rom = pilot >= kRomPilotShortest && pilot <= kRomPilotLongest;
        double first = T(syncAt), second = T(syncAt + 1);
        double firstLongest = rom ? kRomSyncFirstLongest : kOtherSyncOfPilot * pilot;
        double secondLongest = rom ? kRomSyncSecondLongest : kOtherSyncOfPilot * pilot;
        if (first < kShortestPulse || first > firstLongest || second < kShortestPulse ||
            second > secondLongest || (!rom && first + second > kOtherSyncsOfPilot * pilot))
            return false;
        double shortestBit = kShortestBitOfPilot * pilot, longestBit = kLongestBitOfPilot * pilot;
        std::vector<double> firsts, seconds;
        std::size_t i = ReadPairs(syncAt + 2, shortestBit, longestBit, firsts, seconds);
        if (firsts.size() < 8) return false;
        TBitClasses classes = ClassifyBits(firsts, seconds, pilot);
        // Noise takes edges and adds them: where the checksum fails, read
        // again mending the pulses, and keep that reading only where its
        // checksum holds (mending must never cost a sound block).
        std::vector<std::size_t> mended;
        if (!classes.alike && XorOf(WholeBytes(firsts, seconds, classes)) != 0) {
            std::vector<double> mendedFirsts, mendedSeconds;
            std::vector<std::size_t> starts;
            std::size_t end = ReadMended(syncAt + 2, shortestBit, longestBit, classes, mendedFirsts,
                                         mendedSeconds, starts, mended);
            bool read = !mended.empty() && mendedFirsts.size() >= 8;
            TBitClasses mendedClasses =
                read ? ClassifyBits(mendedFirsts, mendedSeconds, pilot) : classes;
            if (read && XorOf(WholeBytes(mendedFirsts, mendedSeconds, mendedClasses)) == 0) {
                firsts = std::move(mendedFirsts);
                seconds = std::move(mendedSeconds);
                run.starts = std::move(starts);
                i = end;
                classes = mendedClasses;
            } else {
                mended.clear();
            }
        }
        std::size_t bytes = firsts.size() / 8;
        // Stray bits after the last whole byte are lost to the ROM loader
        // too: they stay with the data, not in a recording of their own.
        run.end = i;
        run.syncAt = syncAt;
        run.bytes.assign(bytes, 0);
        run.confidence.resize(bytes * 8);
        for (std::size_t bit = 0; bit < bytes * 8; ++bit) {
            double a = firsts[bit], b = seconds[bit];
            bool one = a + b > classes.boundary;
            if (one) run.bytes[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
            TBitConfidence confidence = ConfidenceOf(classes, a, b, one);
            if (std::binary_search(mended.begin(), mended.end(), bit))
                confidence = std::min(confidence, kMendedBitConfidence);
            run.confidence[bit] = std::min(confidence, EdgeCertainty(run.BitAt(bit), 2));
        }
        run.strayBits = static_cast<int>(firsts.size() - bytes * 8);
        for (std::size_t bit = bytes * 8; bit < firsts.size(); ++bit)
            if (firsts[bit] + seconds[bit] > classes.boundary)
                run.strayByte |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        run.timing.sync1 = static_cast<int>(std::lround(first));
        run.timing.sync2 = static_cast<int>(std::lround(second));
        run.timing.zero = static_cast<int>(std::lround(classes.zeroPair / 2));
        run.timing.one = static_cast<int>(std::lround(classes.onePair / 2));
        return true;
    }

    // Bits of two pulses from i on, as long as they are bits; the end.
    std::size_t ReadPairs(std::size_t i, double shortestBit, double longestBit,
                          std::vector<double>& firsts, std::vector<double>& seconds) const {
        std::size_t n = halfWaves_.size();
        while (i + 1 < n) {
            double a = T(i), b = T(i + 1), pair = a + b;
            if (a < kShortestPulse || b < kShortestPulse || pair < shortestBit || pair > longestBit)
                break;
            firsts.push_back(a);
            seconds.push_back(b);
            i += 2;
        }
        return i;
    }

    // The bits from i on as ReadPairs reads them, mending what noise does to
    // the edges: a pulse twice as long as a 1's (an edge lost) is taken as two
    // halves, and where a pair's pulses are unlike and the pulses from the
    // next one on pair up much better over the bits ahead (an edge too many),
    // that pulse is left out. starts: the half-wave each bit starts at and,
    // after the last, the end; mended: the bits next to a mend, in order.
    std::size_t ReadMended(std::size_t i, double shortestBit, double longestBit,
                           const TBitClasses& classes, std::vector<double>& firsts,
                           std::vector<double>& seconds, std::vector<std::size_t>& starts,
                           std::vector<std::size_t>& mended) const {
        std::size_t n = halfWaves_.size();
        double onePulse = classes.onePair / 2;
        // The pulses, halves of a long one each counted, and where each came from.
        std::vector<double> pulses;
        std::vector<std::size_t> from;
        for (std::size_t k = i; k < n; ++k) {
            double t = T(k);
            if (t < kShortestPulse || t > longestBit) break;
            bool lost = t > 2 * (1 - kLostEdgeTolerance) * onePulse &&
                        t < 2 * (1 + kLostEdgeTolerance) * onePulse;
            pulses.push_back(lost ? t / 2 : t);
            from.push_back(k);
            if (lost) {
                pulses.push_back(t / 2);
                from.push_back(k);
            }
        }
        std::size_t count = pulses.size();
        auto valid = [&](std::size_t j) {
            if (j + 1 >= count) return false;
            double pair = pulses[j] + pulses[j + 1];
            return pair >= shortestBit && pair <= longestBit;
        };
        auto unlike = [&](std::size_t j) {
            return std::abs(pulses[j] - pulses[j + 1]) / (pulses[j] + pulses[j + 1]);
        };
        // The mean unlikeness of kPhaseBits pairs from j; -1 when they do not all read.
        auto ahead = [&](std::size_t j) {
            double sum = 0;
            for (std::size_t k = 0; k < kPhaseBits; ++k) {
                if (!valid(j + 2 * k)) return -1.0;
                sum += unlike(j + 2 * k);
            }
            return sum / static_cast<double>(kPhaseBits);
        };
        auto halved = [&](std::size_t j) {
            return (j > 0 && from[j - 1] == from[j]) || (j + 1 < count && from[j + 1] == from[j]);
        };
        std::size_t j = 0;
        while (valid(j)) {
            if (unlike(j) > kUnlikePulses) {
                double here = ahead(j), later = ahead(j + 1);
                if (here > kLeastPhaseMismatch && later >= 0 && later < kPhaseAdvantage * here) {
                    // The bit before is the one the extra edge most likely fell in.
                    if (!firsts.empty() && (mended.empty() || mended.back() != firsts.size() - 1))
                        mended.push_back(firsts.size() - 1);
                    ++j;
                    continue;
                }
            }
            if (halved(j) || halved(j + 1)) mended.push_back(firsts.size());
            starts.push_back(from[j]);
            firsts.push_back(pulses[j]);
            seconds.push_back(pulses[j + 1]);
            j += 2;
        }
        std::size_t end = j == 0 ? i : from[j - 1] + 1;
        starts.push_back(end);
        return end;
    }

    // A regular run of pilot pulses from i: its end and mean (T-states).
    std::size_t PilotFrom(std::size_t i, double& mean) const {
        std::size_t n = halfWaves_.size();
        double sum = T(i);
        std::size_t j = i + 1;
        while (j < n) {
            double m = sum / static_cast<double>(j - i);
            if (std::abs(T(j) - m) > kPilotSpread * m) break;
            sum += T(j);
            ++j;
        }
        mean = sum / static_cast<double>(j - i);
        return j;
    }

    std::vector<TDataRun> FindData() const {
        std::vector<TDataRun> runs;
        std::size_t n = halfWaves_.size();
        std::size_t i = 0;
        while (i < n) {
            double t = T(i);
            if (t < kOtherPilotShortest || t > kOtherPilotLongest) {
                ++i;
                continue;
            }
            double pilot = 0;
            std::size_t begin = i;
            i = PilotFrom(begin, pilot);
            if (i - begin < static_cast<std::size_t>(kLeastPilotPulses)) continue;
            TDataRun run;
            run.begin = begin;
            if (ReadBits(i, pilot, run)) {
                run.timing.pilot = static_cast<int>(std::lround(pilot));
                run.timing.pilotCount = static_cast<int>(std::min<std::size_t>(i - begin, 65535));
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
    std::span<const float> edgeLevels_;
    double toTStates_;
};

// Where half-waves start in the recording, asked for in order: the first
// half-wave is the time from the start to the first edge.
class TSampleCursor {
  public:
    explicit TSampleCursor(std::span<const double> halfWaves) : halfWaves_(halfWaves) {}
    std::int64_t StartOf(std::size_t index) {
        index = std::min(index, halfWaves_.size());
        if (index < at_) {
            at_ = 0;
            time_ = 0;
        }
        while (at_ < index)
            time_ += halfWaves_[at_++];
        return std::llround(time_);
    }
    TSampleSpan Span(std::size_t begin, std::size_t end) {
        std::int64_t first = StartOf(begin);
        std::int64_t last = StartOf(end) - 1;
        return {first, std::max(first, last)};
    }

  private:
    std::span<const double> halfWaves_;
    std::size_t at_ = 0;
    double time_ = 0;
};

int PauseMs(double ms) {
    return static_cast<int>(std::clamp(std::lround(ms), 0L, static_cast<long>(kLongestPauseMs)));
}

bool Near(int measured, int rom, double tolerance) {
    return std::abs(measured - rom) <= tolerance * rom;
}

} // namespace

bool IsRomTiming(const TTapeTiming& timing) {
    return Near(timing.pilot, kStdPilotPulse, kRomTimingTolerance) &&
           Near(timing.zero, kStdZeroPulse, kRomTimingTolerance) &&
           Near(timing.one, kStdOnePulse, kRomTimingTolerance) &&
           Near(timing.sync1 + timing.sync2, kStdSync1 + kStdSync2, kRomSyncTolerance);
}

std::vector<TDecodedStretch> DecodeTapeSignal(std::span<const double> halfWaves,
                                              std::int64_t sampleRate,
                                              std::span<const float> edgeLevels) {
    std::vector<TDecodedStretch> stretches;
    if (sampleRate <= 0) return stretches;
    TDecoder decoder(halfWaves, sampleRate, edgeLevels);
    std::vector<TDataRun> runs = decoder.FindData();
    TSampleCursor samples(halfWaves);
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
        recording.origin.sampleRate = sampleRate;
        recording.origin.data = samples.Span(from, gapEnd);
        stretches.push_back(std::move(recording));
    };
    std::size_t position = 0;
    for (TDataRun& run : runs) {
        addGap(position, run.begin);
        TDecodedStretch data;
        data.isData = true;
        data.timing = run.timing;
        data.standard = IsRomTiming(run.timing);
        // Another loader may end a block within a byte (a turbo block's used
        // bits of its last byte): the stray bits belong to the data when the
        // checksum holds with them and not without.
        bool partial = !data.standard && run.strayBits > 0 && XorOf(run.bytes) != 0 &&
                       XorOf(run.bytes) == run.strayByte;
        if (partial) {
            run.bytes.push_back(run.strayByte);
            run.confidence.resize(run.bytes.size() * 8, 1.0f);
            data.timing.usedBits = run.strayBits;
        }
        TBlockOrigin& origin = data.origin;
        origin.sampleRate = sampleRate;
        std::size_t dataAt = run.syncAt + 2;
        origin.pilot = samples.Span(run.begin, run.syncAt);
        origin.sync = samples.Span(run.syncAt, dataAt);
        std::size_t bitsRead = run.bytes.size() * 8;
        if (partial) bitsRead -= static_cast<std::size_t>(8 - run.strayBits);
        std::size_t dataEnd = run.BitAt(bitsRead);
        origin.data.first = samples.StartOf(dataAt);
        if (XorOf(run.bytes) != 0) {
            TBitRepair repair = RepairByConfidence(run.bytes, run.confidence);
            if (repair.repaired) {
                origin.status = TBlockSoundness::Repaired;
                origin.repairedBits = std::move(repair.bits);
            } else {
                origin.status = TBlockSoundness::Failing;
                origin.firstFailingByte = FirstSuspectByte(run.bytes, run.confidence);
                if (origin.firstFailingByte >= 0)
                    origin.firstFailingByteSample = samples.StartOf(
                        run.BitAt(static_cast<std::size_t>(origin.firstFailingByte) * 8));
            }
        }
        origin.data.last = std::max(origin.data.first, samples.StartOf(dataEnd) - 1);
        data.bytes = std::move(run.bytes);
        stretches.push_back(std::move(data));
        position = run.end;
    }
    addGap(position, halfWaves.size());
    return stretches;
}
