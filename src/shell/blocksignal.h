// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signal under a block read from a recording, as the preview draws it:
// which stretch of the recording to show (the whole block, and a close look
// at its first byte in doubt or, without one, at its sync and first bytes),
// and the lowest and highest sample of each column, read from the recording
// only when drawn.

#include "model/blockorigin.h"
#include "model/recordingsource.h"

#include <cstdint>
#include <vector>

// Frames first..last of the recording, inclusive.
struct TSignalWindow {
    std::int64_t first = 0;
    std::int64_t last = -1;
    bool Empty() const { return last < first; }
    std::int64_t Frames() const { return Empty() ? 0 : last - first + 1; }
};

struct TSignalColumn {
    float low = 0;
    float high = 0;
    bool heard = false; // false: past the end of the recording (or it could not be read)
};

// Whether the block can be shown over its signal: it has a recording at hand and known data.
bool HasBlockSignal(const TBlockOrigin* origin);

// The whole block: from its pilot (else its data) to the end of its data, with a little silence on
// each side.
TSignalWindow BlockSignalWindow(const TBlockOrigin& origin);
// A close look: around the first byte in doubt, else at the sync and the
// first data bytes. bytesOnTape (flag to checksum) gives a byte's length.
TSignalWindow BlockSignalDetail(const TBlockOrigin& origin, std::int64_t bytesOnTape);
// Frames a byte takes on average in the block's data; 0 when not known.
std::int64_t FramesPerByte(const TBlockOrigin& origin, std::int64_t bytesOnTape);

// The lowest and highest sample of each of columns columns over window.
// Long windows are looked at in short pieces, one per column, so that the
// cost does not grow with the block.
std::vector<TSignalColumn> SignalEnvelope(const TRecordingSource& recording, TSignalWindow window,
                                          int columns);
