// SPDX-License-Identifier: GPL-3.0-or-later
#include "blocksignal.h"

#include <algorithm>

namespace {

// Silence shown on either side of a block: a twentieth of its length, at least this much.
constexpr std::int64_t kLeastMarginFrames = 200;
// The margin is 1/20 of the block, and at least 200 frames. For example, a block of 10000 frames
// gets 500 frames of margin, and one of 2000 frames gets 200 rather than 100.
constexpr std::int64_t kMarginShare = 20;
// The close look spans this many bytes, the byte in doubt among the first.
constexpr std::int64_t kDetailBytes = 6;
constexpr std::int64_t kDetailBytesBefore = 2;
// Without a byte in doubt: the end of the pilot, the sync and the first bytes.
constexpr std::int64_t kDetailPilotFrames = 300;
// Windows up to this long are read whole; longer ones a piece per column.
constexpr std::int64_t kMostFramesReadWhole = std::int64_t{1} << 22;
constexpr std::int64_t kPieceFrames = 1024;
constexpr std::size_t kReadChunk = 65536;

} // namespace

// A null origin means there is no signal to show.
bool HasBlockSignal(const TBlockOrigin* origin) {
    return origin && origin->recording && origin->data.Known();
}

TSignalWindow BlockSignalWindow(const TBlockOrigin& origin) {
    // The start is clipped at frame 0, but the end may run past the recording. Columns that fall
    // past the end stay unheard.
    std::int64_t first = origin.pilot.Known() ? origin.pilot.first : origin.data.first;
    std::int64_t last = origin.data.last;
    std::int64_t margin = std::max(kLeastMarginFrames, (last - first) / kMarginShare);
    return {std::max<std::int64_t>(0, first - margin), last + margin};
}

// Uses integer division with a floor of 1. For example, 8800 frames over 100 bytes gives 88.
std::int64_t FramesPerByte(const TBlockOrigin& origin, std::int64_t bytesOnTape) {
    if (!origin.data.Known() || bytesOnTape <= 0) return 0;
    return std::max<std::int64_t>(1, (origin.data.last - origin.data.first + 1) / bytesOnTape);
}

// The byte length used is at least 200 frames, so the close look never gets too short. The window
// starts 2 bytes before the failing byte and spans 6 bytes. For example, a failure at frame 50000
// with 200-frame bytes gives 49600..50800.
TSignalWindow BlockSignalDetail(const TBlockOrigin& origin, std::int64_t bytesOnTape) {
    std::int64_t byteFrames =
        std::max<std::int64_t>(FramesPerByte(origin, bytesOnTape), kLeastMarginFrames);
    if (origin.firstFailingByteSample >= 0) {
        std::int64_t first = std::max<std::int64_t>(0, origin.firstFailingByteSample -
                                                           kDetailBytesBefore * byteFrames);
        return {first, first + kDetailBytes * byteFrames};
    }
    // Without a failing byte, the window starts 300 frames before the sync (or the data) and ends
    // 5 byte lengths after it, but no later than the data's end.
    std::int64_t start = origin.sync.Known() ? origin.sync.first : origin.data.first;
    std::int64_t first = std::max<std::int64_t>(0, start - kDetailPilotFrames);
    return {first, std::min(origin.data.last, start + (kDetailBytes - 1) * byteFrames)};
}

std::vector<TSignalColumn> SignalEnvelope(const TRecordingSource& recording, TSignalWindow window,
                                          int columns) {
    // A zero or negative column count gives an empty result.
    std::vector<TSignalColumn> envelope(static_cast<std::size_t>(std::max(columns, 0)));
    if (envelope.empty() || window.Empty()) return envelope;
    const std::int64_t frames = window.Frames();
    // Each frame maps to a column in proportion to its place in the window. For example, with 1000
    // frames and 100 columns, frame first+15 falls in column 1.
    auto columnOf = [&](std::int64_t frame) {
        return static_cast<std::size_t>((frame - window.first) * columns / frames);
    };
    // The first sample heard in a column sets both its low and high. Any index past the end is
    // clamped to the last column.
    auto take = [&](std::size_t column, float sample) {
        TSignalColumn& at = envelope[std::min(column, envelope.size() - 1)];
        if (!at.heard) at = {sample, sample, true};
        at.low = std::min(at.low, sample);
        at.high = std::max(at.high, sample);
    };
    std::vector<float> samples;
    // Short windows are read in chunks of up to 65536 frames. A short read ends the loop, leaving
    // the later columns unheard.
    if (frames <= kMostFramesReadWhole) {
        samples.resize(static_cast<std::size_t>(std::min<std::int64_t>(frames, kReadChunk)));
        for (std::int64_t at = window.first; at <= window.last;) {
            std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(window.last - at + 1, kReadChunk));
            std::size_t got = recording.Read(at, std::span<float>(samples.data(), want));
            for (std::size_t i = 0; i < got; ++i)
                take(columnOf(at + static_cast<std::int64_t>(i)), samples[i]);
            if (got < want) break;
            at += static_cast<std::int64_t>(got);
        }
        return envelope;
    }
    // Long windows read only 1024 frames at the start of each column's stretch, so the cost
    // depends on columns rather than on the window's length.
    samples.resize(static_cast<std::size_t>(kPieceFrames));
    for (int column = 0; column < columns; ++column) {
        std::int64_t at = window.first + frames * column / columns;
        std::size_t got = recording.Read(at, samples);
        for (std::size_t i = 0; i < got; ++i)
            take(static_cast<std::size_t>(column), samples[i]);
    }
    return envelope;
}
