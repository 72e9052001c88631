// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchextension.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Bytes compared between two looks for a shared fill run.
constexpr std::size_t kCompareStep = 256;

// Reads eight bytes from any alignment in native byte order; the caller must have eight bytes
// readable at `at`.
std::uint64_t Word(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// True when the eight bytes at `at` are all the same.
bool IsFillWord(const char* at) {
    std::uint64_t word = Word(at);
    // Multiplying the low byte by 0x0101010101010101 repeats it in all eight places, e.g. low byte
    // 0x2A gives 0x2A2A2A2A2A2A2A2A, so the word matches only when every byte is 0x2A.
    return word == (word & 0xFF) * 0x0101010101010101ull;
}

} // namespace

std::size_t CommonPrefixLength(const char* a, const char* b, std::size_t count) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // On little-endian machines the first differing byte is the lowest set byte of the XOR: a
        // difference of 0x0000000000FF0000 has 16 trailing zero bits, so the texts agree for i + 2
        // bytes. Any tail shorter than a word, or every byte on big-endian machines, goes through
        // the byte loop below.
        for (; i + 8 <= count; i += 8) {
            std::uint64_t difference = Word(a + i) ^ Word(b + i);
            if (difference) return i + static_cast<std::size_t>(std::countr_zero(difference)) / 8;
        }
    }
    while (i < count && a[i] == b[i]) ++i;
    return i;
}

std::size_t CommonSuffixLength(const char* aEnd, const char* bEnd, std::size_t count) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= count; i += 8) {
            // Each word is the eight bytes just before the part already matched; the last byte in
            // memory is the word's highest byte, so leading zero bits divided by 8 counts the
            // equal trailing bytes.
            std::uint64_t difference = Word(aEnd - i - 8) ^ Word(bEnd - i - 8);
            if (difference) return i + static_cast<std::size_t>(std::countl_zero(difference)) / 8;
        }
    }
    while (i < count && aEnd[-1 - static_cast<std::ptrdiff_t>(i)] ==
                            bEnd[-1 - static_cast<std::ptrdiff_t>(i)])
        ++i;
    return i;
}

TByteRuns::TRun TByteRuns::Around(std::size_t position) {
    if (position >= text_.size()) return {};
    // upper_bound then prev finds the cached run with the largest start not above position; it
    // covers position only when position lies before its end.
    auto next = runs_.upper_bound(position);
    if (next != runs_.begin()) {
        auto run = std::prev(next);
        if (position < run->second) return {run->first, run->second};
    }
    char byte = text_[position];
    std::size_t start = position;
    while (start > 0 && text_[start - 1] == byte) --start;
    std::size_t end = position + 1;
    while (end < text_.size() && text_[end] == byte) ++end;
    if (end - start < kMinRun) return {};
    runs_.emplace(start, end);
    return {start, end};
}

std::size_t TMatchExtender::Forward(std::size_t b, std::size_t t) {
    // Starts past either text give 0 instead of reading outside it.
    if (b > base_.size() || t > text_.size()) return 0;
    std::size_t limit = std::min(base_.size() - b, text_.size() - t);
    std::size_t k = 0;
    while (k < limit) {
        std::size_t bp = b + k, tp = t + k;
        // Runs are looked up only with at least kMinRun bytes left, equal bytes at both positions
        // and eight equal bytes on each side; the 64-byte minimum also keeps IsFillWord's
        // eight-byte read within the limit.
        if (limit - k >= TByteRuns::kMinRun && base_[bp] == text_[tp] &&
            IsFillWord(base_.data() + bp) && IsFillWord(text_.data() + tp)) {
            TByteRuns::TRun baseRun = baseRuns_.Around(bp);
            TByteRuns::TRun textRun = textRuns_.Around(tp);
            if (baseRun.Valid() && textRun.Valid()) {
                // Both stay equal to the end of the shorter run; if one run ends
                // first, the next byte differs from the other side's fill byte.
                std::size_t baseLeft = baseRun.end - bp, textLeft = textRun.end - tp;
                // Example: 100 fill bytes left in base and 40 in text give a match of k + 40,
                // since text's next byte differs from base's fill byte.
                if (baseLeft != textLeft) return k + std::min(baseLeft, textLeft);
                // When both runs end together nothing is known about the bytes after them, so
                // comparing goes on there.
                k += baseLeft;
                continue;
            }
        }
        // Plain comparison goes at most kCompareStep bytes at a time, so a fill area starting
        // later is still found and stepped over.
        std::size_t step = std::min(kCompareStep, limit - k);
        std::size_t same = CommonPrefixLength(base_.data() + bp, text_.data() + tp, step);
        k += same;
        if (same < step) return k;
    }
    return k;
}

std::size_t TMatchExtender::Backward(std::size_t b, std::size_t t) {
    if (b > base_.size() || t > text_.size()) return 0;
    // Backward can go back no further than the smaller of the two start positions.
    std::size_t limit = std::min(b, t);
    std::size_t k = 0;
    while (k < limit) {
        std::size_t bp = b - k, tp = t - k; // exclusive ends of what is still to compare
        if (limit - k >= TByteRuns::kMinRun && base_[bp - 1] == text_[tp - 1] &&
            IsFillWord(base_.data() + bp - 8) && IsFillWord(text_.data() + tp - 8)) {
            TByteRuns::TRun baseRun = baseRuns_.Around(bp - 1);
            TByteRuns::TRun textRun = textRuns_.Around(tp - 1);
            if (baseRun.Valid() && textRun.Valid()) {
                // Lengths are measured from each run's start up to the exclusive ends bp and tp.
                std::size_t baseLeft = bp - baseRun.start, textLeft = tp - textRun.start;
                if (baseLeft != textLeft) return k + std::min(baseLeft, textLeft);
                k += baseLeft;
                continue;
            }
        }
        std::size_t step = std::min(kCompareStep, limit - k);
        std::size_t same = CommonSuffixLength(base_.data() + bp, text_.data() + tp, step);
        k += same;
        if (same < step) return k;
    }
    return k;
}
