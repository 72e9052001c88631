// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the SZX reader shares with its block handlers: the reading state, the
// zlib helpers and the handler of one block.

#include "model/spectrumfile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The most bytes any SZX body may inflate to. The largest real contents (a
// tape or disk image) stay far below it; a length field asking for more is a
// broken or hostile file.
inline constexpr std::size_t kMaxSzxInflated = 16 * 1024 * 1024;

struct TSzxState {
    int machine = 0;
    int version = 0; // major * 100 + minor
    int port7FFD = 0;
    int port1FFD = 0;
};

// Inflates a zlib stream that must give exactly size bytes.
std::optional<TByteBuffer> InflateExact(std::span<const std::uint8_t> packed, std::size_t size);
// Inflates a zlib stream of unknown size, giving nothing beyond limit bytes.
std::optional<TByteBuffer> InflateBounded(std::span<const std::uint8_t> packed, std::size_t limit);

// Appends the blocks of one SZX block; false when it is broken. body is the
// block's body and nothing more.
bool HandleSzxBlock(TSpectrumFile& file, TSzxState& state, std::span<const std::uint8_t> id,
                    std::span<const std::uint8_t> body);
