// SPDX-License-Identifier: GPL-3.0-or-later
// SNA files are read from untrusted input, and whatever list a reading leaves
// is written back. The first byte picks the input's shape, so that short
// inputs reach the full 48K and 128K paths:
//   0: the rest is the file;
//   1: header, then memory starting with the rest, zero-filled to 48K;
//   2, 3: header and 128K trailer, then memory starting with the rest,
//         zero-filled to the size with five or six further banks.

#include "formats/snapshot/snaformat.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kHeader = 27;
constexpr std::size_t kMemory = 49152;
constexpr std::size_t kTrailer = 4;

TByteBuffer Shape(std::uint8_t mode, std::span<const std::uint8_t> input) {
    static constexpr std::array<std::size_t, 4> kSizes = {0, 49179, 131103, 147487};
    std::size_t size = kSizes[mode % kSizes.size()];
    if (size == 0) return TByteBuffer(input.begin(), input.end());
    TByteBuffer bytes(size, 0);
    std::size_t header = std::min(input.size(), kHeader);
    std::copy_n(input.begin(), header, bytes.begin());
    input = input.subspan(header);
    if (size > kHeader + kMemory) {
        std::size_t trailer = std::min(input.size(), kTrailer);
        std::copy_n(input.begin(), trailer, bytes.begin() + kHeader + kMemory);
        input = input.subspan(trailer);
    }
    std::copy_n(input.begin(), std::min(input.size(), kMemory), bytes.begin() + kHeader);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    TByteBuffer bytes = Shape(data[0], std::span<const std::uint8_t>(data + 1, size - 1));

    TSpectrumFile file;
    TSnaResult code = LoadSNA(file, bytes, "", static_cast<std::int64_t>(bytes.size()));
    TByteBuffer out;
    if (SaveSNA(file, out) == TSnaResult::Ok && code == TSnaResult::Ok) {
        // What was read and written must read again.
        TSpectrumFile again;
        if (LoadSNA(again, out, "", 0) != TSnaResult::Ok) __builtin_trap();
    }
    return 0;
}
