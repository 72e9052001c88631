// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measures how far two texts stay equal forwards or backwards from a pair of
// positions. Comparison goes a machine word at a time; long runs of one
// repeated byte (fill areas such as zeroed memory) are measured once and then
// stepped over, so that extending many matches through the same fill area
// does not compare it again and again.

#include <cstddef>
#include <map>
#include <string_view>

// The maximal runs of one repeated byte in a text, found on demand.
class TByteRuns {
public:
    explicit TByteRuns(std::string_view text) : text_(text) {}

    struct TRun {
        std::size_t start = 0;
        std::size_t end = 0; // exclusive
        bool Valid() const { return end > start; }
    };
    // The run of at least kMinRun equal bytes around position, or an invalid run.
    TRun Around(std::size_t position);

    static constexpr std::size_t kMinRun = 64;

private:
    std::string_view text_;
    std::map<std::size_t, std::size_t> runs_; // start -> end of each run found so far
};

class TMatchExtender {
public:
    TMatchExtender(std::string_view base, std::string_view text)
        : base_(base), text_(text), baseRuns_(base), textRuns_(text) {}

    // The number of k with base[b + j] == text[t + j] for all j < k (k maximal).
    std::size_t Forward(std::size_t b, std::size_t t);
    // The number of k with base[b - 1 - j] == text[t - 1 - j] for all j < k (k maximal).
    std::size_t Backward(std::size_t b, std::size_t t);

private:
    std::string_view base_;
    std::string_view text_;
    TByteRuns baseRuns_;
    TByteRuns textRuns_;
};

// Equal leading characters of a[0..count) and b[0..count).
std::size_t CommonPrefixLength(const char* a, const char* b, std::size_t count);
// Equal trailing characters of a[-count..0) and b[-count..0) (a and b point past the end).
std::size_t CommonSuffixLength(const char* aEnd, const char* bEnd, std::size_t count);
