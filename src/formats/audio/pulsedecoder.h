// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recognises tape data blocks in a run of half-wave lengths, in the ROM
// loader's timing or in any other loader's that keeps its shape: a regular
// pilot tone, two sync pulses shorter than the pilot's, and bits of two
// pulses, the pulses of a 1 longer than those of a 0. The timings are
// measured: a block in the ROM's (within a tolerance) becomes a standard data
// block, any other a turbo data block with its own. Every bit keeps how sure
// its decision was, so that a block whose checksum fails can be repaired where
// the signal shows which bit went wrong (bitrepair). The half-waves between
// blocks become the block's pause when they are few (the tail and silence), or
// a recording of their own, so that nothing of the signal is lost. A signal
// without any data block is one recording, however few its edges.

#include "model/blockorigin.h"
#include "model/spectrumfile.h"

#include "formats/tape/tzxblocks.h"

#include <cstdint>
#include <span>
#include <vector>

// How far a measured pulse may lie from the ROM's for the block to be taken as
// the ROM's: wider than a loader's own tolerance, as a cassette's speed may be
// a few percent off and the sync pulses, short as they are, come back
// distorted.
inline constexpr double kRomTimingTolerance = 0.15;
inline constexpr double kRomSyncTolerance = 0.35;

// A block's timings as measured, in T-states (a TZX turbo data block's fields).
struct TTapeTiming {
    int pilot = 0;
    int pilotCount = 0;
    int sync1 = 0;
    int sync2 = 0;
    int zero = 0;
    int one = 0;
    int usedBits = 8; // of the last byte: fewer only where the checksum holds with them
};

struct TDecodedStretch {
    bool isData = false;
    bool standard = true;          // data: in the ROM loader's timing
    TTapeTiming timing;            // data: as measured
    TByteBuffer bytes;             // data: flag, data, checksum as loaded (repaired if so)
    std::vector<double> halfWaves; // recording: lengths in samples
    int pauseMs = 0;               // silence after the stretch
    // Where the stretch lies in the recording (in samples) and, for data,
    // whether its checksum held, was repaired or fails.
    TBlockOrigin origin;
};

// Whether timings measured are the ROM loader's, within the tolerances.
bool IsRomTiming(const TTapeTiming& timing);

// Splits the half-waves (in samples at sampleRate) into data blocks and
// recordings. edgeLevels, when given (one per half-wave: the level of the
// edge ending it, as a share of the recording's loud level), make the bits
// between weak edges (a dropout) less certain.
std::vector<TDecodedStretch> DecodeTapeSignal(std::span<const double> halfWaves,
                                              std::int64_t sampleRate,
                                              std::span<const float> edgeLevels = {});
