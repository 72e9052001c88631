// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tape as a square wave: the PZX writer already turns every block with a
// pulse meaning into pulse trains, bit streams and pauses, so the blocks go
// through it and its PULS, DATA and PAUS blocks are played out as levels held
// for a number of T-states (3.5 MHz), then sampled at the chosen rate.

#include "model/progress.h"
#include "model/bytereader.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

inline constexpr std::int64_t kTapeClockHz = 3500000;

// Receives the signal as levels held for a time in T-states.
using TLevelSink = std::function<void(std::int64_t tStates, bool high)>;

// The held levels of PZX bytes one at a time, so that a player can stop
// anywhere and go on later: memory stays that of the bytes, however long
// they play.
class TPzxLevels {
  public:
    explicit TPzxLevels(std::span<const std::uint8_t> pzx);
    // The next level held for a time longer than nothing; false at the end
    // and when the bytes are no well-formed PZX stream (then Failed is set).
    bool Next(std::int64_t& tStates, bool& high);
    bool Failed() const { return failed_; }

  private:
    enum class TPart { Blocks, Pulses, Data, End };
    bool StartBlock();
    bool NextPulse(std::int64_t& tStates, bool& high);
    bool NextDataPulse(std::int64_t& tStates, bool& high);
    bool Fail();

    TByteReader file_;
    TPart part_ = TPart::Blocks;
    bool failed_ = false;
    bool level_ = false;
    // The block being played, and whether its levels alternate (a pause's does not).
    TByteReader body_{{}};
    bool alternates_ = true;
    // A PULS entry: its duration and the repeats still to come.
    std::uint32_t duration_ = 0;
    std::uint32_t repeats_ = 0;
    // A DATA block: the pulse sequences of a 0 and a 1 bit, the bits, where
    // the play is and the tail pulse still to come.
    std::vector<std::uint16_t> sequences_[2];
    std::span<const std::uint8_t> bits_;
    std::uint32_t bitCount_ = 0;
    std::uint32_t bit_ = 0;
    std::size_t pulse_ = 0;
    std::uint16_t tail_ = 0;
};

// Plays PZX bytes into sink; false when they are no well-formed PZX stream.
bool PlayPzxPulses(std::span<const std::uint8_t> pzx, const TLevelSink& sink);

// Turns held levels into samples at a rate: each sample takes the level at
// its start, so the error never adds up over a long tape.
class TSquareWave {
  public:
    TSquareWave(std::int64_t sampleRate, std::int16_t amplitude,
                std::function<void(std::span<const std::int16_t>)> output);
    // Holds a level; past maxSamples nothing more is written and Overflowed is set.
    void Hold(std::int64_t tStates, bool high);
    void Flush();
    std::int64_t SamplesWritten() const { return samplesWritten_; }
    bool Overflowed() const { return overflowed_; }
    void SetMaxSamples(std::int64_t maxSamples) { maxSamples_ = maxSamples; }

  private:
    std::int64_t sampleRate_;
    std::int16_t amplitude_;
    std::function<void(std::span<const std::int16_t>)> output_;
    std::vector<std::int16_t> chunk_;
    std::int64_t tStates_ = 0;        // time reached so far
    std::int64_t samplesWritten_ = 0; // samples emitted, flushed or not
    std::int64_t maxSamples_ = std::numeric_limits<std::int64_t>::max();
    bool overflowed_ = false;
};
