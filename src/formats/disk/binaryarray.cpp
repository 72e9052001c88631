// SPDX-License-Identifier: GPL-3.0-or-later
#include "binaryarray.h"

#include <algorithm>

namespace {
constexpr int kBitsPerByte = 8;
}

// A reversed range becomes empty, with high one below low; the bits are rounded up to whole bytes,
// so 10 bits take 2 bytes, all cleared.
TBinaryArray::TBinaryArray(int low, int high) : low_(low), high_(high) {
    if (high_ < low_) high_ = low_ - 1;
    bits_.assign(static_cast<std::size_t>((Size() + kBitsPerByte - 1) / kBitsPerByte), '\0');
}

void TBinaryArray::Set(int index, bool value) {
    if (!Contains(index)) return;
    int offset = index - low_;
    // Indexes outside the range are ignored. Otherwise the bit is offset % 8 of byte offset / 8,
    // so index low + 9 is bit 1 of byte 1.
    auto mask = static_cast<unsigned char>(1u << (offset % kBitsPerByte));
    auto& byte =
        reinterpret_cast<unsigned char&>(bits_[static_cast<std::size_t>(offset / kBitsPerByte)]);
    byte =
        value ? static_cast<unsigned char>(byte | mask) : static_cast<unsigned char>(byte & ~mask);
}

bool TBinaryArray::Test(int index) const {
    if (!Contains(index)) return false;
    int offset = index - low_;
    auto byte = static_cast<unsigned char>(bits_[static_cast<std::size_t>(offset / kBitsPerByte)]);
    return (byte >> (offset % kBitsPerByte)) & 1u;
}

// Both ends are inclusive and clamped to the range; a from past to counts 0.
int TBinaryArray::CountBits(bool value, int from, int to) const {
    from = std::max(from, low_);
    to = std::min(to, high_);
    int count = 0;
    for (int i = from; i <= to; ++i)
        if (Test(i) == value) ++count;
    return count;
}

std::optional<int> TBinaryArray::FindFirst(bool value, int from) const {
    for (int i = std::max(from, low_); i <= high_; ++i)
        if (Test(i) == value) return i;
    return std::nullopt;
}

std::optional<int> TBinaryArray::FindRun(bool value, int count, int from) const {
    if (count < 1) return std::nullopt;
    int run = 0;
    // run counts equal bits in a row and resets on any other bit; the first run to reach count
    // gives its first index. Example: bits 0,1,1 looking for true with count 2 return low + 1.
    for (int i = std::max(from, low_); i <= high_; ++i) {
        run = Test(i) == value ? run + 1 : 0;
        if (run == count) return i - count + 1;
    }
    return std::nullopt;
}
