// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A large TZX image for the benchmarks: thousands of blocks of several IDs
// (standard, turbo and pure data, tones, pulse sequences, pauses, texts and
// groups) with pseudo-random data.

#include "model/spectrumfile.h"

#include <cstdint>

// pairs header/data pairs of dataSize bytes each, in groups of eight pairs.
TByteBuffer MakeLargeTzx(int pairs, int dataSize, std::uint32_t seed = 1);
