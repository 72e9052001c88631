// Z80 page unpacking: EDh EDh nn bb stands for nn copies of bb; everything
// else is literal. Counted first, then filled, so the buffer is exact.

#include "z80pages.h"

namespace {

constexpr std::uint8_t kEscape = 0xED;

// Walks the packed stream; emit(count, value) for runs, emit(1, byte) for
// literals. Stops early (returning false) once the output would pass limit.
template <typename Emit>
bool Walk(std::span<const std::uint8_t> in, bool endMarker, std::size_t limit, Emit emit) {
    std::size_t at = 0;
    std::size_t produced = 0;
    const std::size_t size = in.size();
    while (at < size) {
        bool four = size - at >= 4;
        if (four && endMarker && in[at] == 0 && in[at + 1] == kEscape && in[at + 2] == kEscape &&
            in[at + 3] == 0)
            break;
        std::size_t count = 1;
        std::uint8_t value = in[at];
        if (four && in[at] == kEscape && in[at + 1] == kEscape) {
            count = in[at + 2];
            value = in[at + 3];
            at += 4;
        } else {
            at += 1;
        }
        if (count > limit - produced) return false;
        produced += count;
        emit(count, value);
    }
    return true;
}

} // namespace

std::optional<TByteBuffer> DecodeZ80Block(std::span<const std::uint8_t> packed, bool endMarker,
                                          std::size_t limit) {
    std::size_t length = 0;
    if (!Walk(packed, endMarker, limit, [&](std::size_t count, std::uint8_t) { length += count; }))
        return std::nullopt;
    TByteBuffer out;
    out.reserve(length);
    Walk(packed, endMarker, limit,
         [&](std::size_t count, std::uint8_t value) { out.insert(out.end(), count, value); });
    return out;
}
