#pragma once
// A tape as a square wave: the PZX writer already turns every block with a
// pulse meaning into pulse trains, bit streams and pauses, so the blocks go
// through it and its PULS, DATA and PAUS blocks are played out as levels held
// for a number of T-states (3.5 MHz), then sampled at the chosen rate.

#include "model/progress.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <limits>
#include <functional>
#include <span>
#include <vector>

inline constexpr std::int64_t kTapeClockHz = 3500000;

// Receives the signal as levels held for a time in T-states.
using TLevelSink = std::function<void(std::int64_t tStates, bool high)>;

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
    std::int64_t tStates_ = 0;       // time reached so far
    std::int64_t samplesWritten_ = 0; // samples emitted, flushed or not
    std::int64_t maxSamples_ = std::numeric_limits<std::int64_t>::max();
    bool overflowed_ = false;
};
