// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recognises the ROM loader's signal in a run of half-wave lengths: a pilot
// tone (2168 T-states), two sync pulses (667 and 735) and bits of two equal
// pulses (855 for 0, 1710 for 1), each within a tolerance. What decodes
// becomes a standard data block; the half-waves between blocks become the
// block's pause when they are few (the tail and silence), or a recording of
// their own, so that nothing of the signal is lost. A signal without any data
// block is one recording, however few its edges.

#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <vector>

struct TDecodedStretch {
    bool isData = false;
    TByteBuffer bytes;              // data: flag, data, checksum as loaded
    std::vector<double> halfWaves; // recording: lengths in samples
    int pauseMs = 0;                // silence after the stretch
};

// Splits the half-waves (in samples at sampleRate) into data blocks and
// recordings.
std::vector<TDecodedStretch> DecodeTapeSignal(std::span<const double> halfWaves,
                                              std::int64_t sampleRate);
