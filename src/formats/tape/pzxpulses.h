// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pulse builder of the PZX writer: pulses arrive one at a time with the
// signal level they are at, equal neighbours are merged into runs, and runs
// are encoded as PULS entries (a repeat count word when needed, 15- or
// 31-bit durations).

#include "model/spectrumfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::int64_t kPzxLongestPulse = 2147483647;
inline constexpr int kPzxLongestRun = 0x7FFF;
// The largest body a PZX block may have here.
inline constexpr std::uint64_t kPzxLargestBody = 2147483630;
// The most entry words one PULS block is built from (256 MB). A few bytes of
// generalized data can ask for billions of distinct pulses; hours of real
// tape need a small part of this, and the writer stops instead of growing.
inline constexpr std::size_t kMostPulseWords = std::size_t{128} * 1024 * 1024;

class Tpulselist {
  public:
    // Adds time at a level; a change of level closes the pulse before it.
    void AddPulse(std::int64_t duration, bool level);
    // A pulse at the level, after which the level is inverted.
    void Toggle(std::int64_t duration, bool& level);
    void AddPulses(std::int64_t count, std::int64_t duration, bool& level);
    void AddRun(std::int64_t duration);
    void Encode(int count, std::int64_t duration);
    void Flush();
    // TZX symbol polarity: 1 same, 2 force low, 3 force high, 0 nothing.
    void ApplyPolarity(int polarity, bool& level);
    // Appends a PULS block (tag, size, entries) when there are entries;
    // false when the body would be too large.
    bool EmitPULS(std::vector<TByteBuffer>& output);
    const std::vector<std::uint16_t>& Words() const { return words_; }
    // Nothing added since the last PULS block.
    bool Empty() const { return words_.empty() && runCount_ == 0 && !havePending_; }
    // More pulses came than one PULS block is built from; the rest were dropped.
    bool Overflowed() const { return overflowed_; }

  private:
    std::vector<std::uint16_t> words_;
    std::int64_t runDuration_ = 0;
    int runCount_ = 0;
    std::int64_t pendingTime_ = 0;
    bool pendingLevel_ = false;
    bool havePending_ = false;
    bool overflowed_ = false;
};
