// SPDX-License-Identifier: GPL-3.0-or-later
// Z80 page unpacking: EDh EDh nn bb stands for nn copies of bb; everything
// else is literal. Counted first, then filled, so the buffer is exact.
// Literal stretches are found with memchr and copied whole: a page is
// mostly literals, and byte-at-a-time appending was most of a snapshot
// conversion's time.

#include "z80pages.h"

#include <cstring>

namespace {

constexpr std::uint8_t kEscape = 0xED;
constexpr std::size_t kRunLength = 4; // EDh EDh count value, and the end marker

// Walks the packed stream; literal(from, count) for a stretch of literal
// bytes, run(count, value) for a run. Stops early (returning false) once the
// output would pass limit.
template <typename Literal, typename Run>
bool Walk(std::span<const std::uint8_t> in, bool endMarker, std::size_t limit, Literal literal, Run run) {
    const std::uint8_t* data = in.data();
    const std::size_t size = in.size();
    std::size_t at = 0;
    std::size_t produced = 0;
    auto emitLiterals = [&](std::size_t end) {
        std::size_t count = end - at;
        if (count == 0) return true;
        if (count > limit - produced) return false;
        literal(at, count);
        produced += count;
        at = end;
        return true;
    };
    while (at < size) {
        const void* found = size - at >= 2 ? std::memchr(data + at, kEscape, size - at) : nullptr;
        std::size_t escape = found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data) : size;
        bool escapeFits = escape < size && size - escape >= kRunLength - 1;
        // 00h EDh EDh 00h ends the stream; its 00h is the byte before the escape.
        if (endMarker && escapeFits && escape > at && data[escape - 1] == 0 && data[escape + 1] == kEscape &&
            data[escape + 2] == 0)
            return emitLiterals(escape - 1);
        if (escape == size || size - escape < kRunLength || data[escape + 1] != kEscape) {
            // A lone escape byte (or one too near the end for a run) is literal.
            std::size_t end = escape == size ? size : escape + 1;
            if (!emitLiterals(end)) return false;
            continue;
        }
        if (!emitLiterals(escape)) return false;
        std::size_t count = data[escape + 2];
        if (count > limit - produced) return false;
        run(count, data[escape + 3]);
        produced += count;
        at = escape + kRunLength;
    }
    return true;
}

} // namespace

std::optional<TByteBuffer> DecodeZ80Block(std::span<const std::uint8_t> packed, bool endMarker,
                                          std::size_t limit) {
    std::size_t length = 0;
    if (!Walk(
            packed, endMarker, limit, [&](std::size_t, std::size_t count) { length += count; },
            [&](std::size_t count, std::uint8_t) { length += count; }))
        return std::nullopt;
    TByteBuffer out(length);
    std::uint8_t* to = out.data();
    Walk(
        packed, endMarker, limit,
        [&](std::size_t from, std::size_t count) {
            std::memcpy(to, packed.data() + from, count);
            to += count;
        },
        [&](std::size_t count, std::uint8_t value) {
            if (count == 0) return; // a run of nothing, maybe into an empty buffer
            std::memset(to, value, count);
            to += count;
        });
    return out;
}
