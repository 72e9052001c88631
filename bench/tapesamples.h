// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Large tape images for the benchmarks: a TAP file of many header and data
// records with pseudo-random content, and a CSW file of a long recording.

#include "model/spectrumfile.h"

#include <cstdint>

// blocks header/data pairs, each data record dataSize bytes.
TByteBuffer MakeLargeTap(int blocks, int dataSize, std::uint32_t seed = 1);

// A version 2 Z-RLE file of about pulses pulses, shaped like a tape signal
// (pilot tones, bit pulses of two lengths, long pauses).
TByteBuffer MakeLargeCsw(std::int64_t pulses, std::uint32_t seed = 1);
// A 128K SNA snapshot: eight RAM pages of mixed content (runs of one byte,
// which compress, beside pseudo-random stretches, which do not).
TByteBuffer Make128kSna(std::uint32_t seed = 1);
