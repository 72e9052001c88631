// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SNA files built from a known register set and memory.

#include "formats/snapshot/snapshotregisters.h"
#include "model/spectrumfile.h"

#include <array>

namespace snaptest {

// A 48K SNA whose registers read back as r: PC is pushed below r.sp.
TByteBuffer BuildSna48k(const TSnapshotRegisters& r, const TByteBuffer& memory, int border);
// A 128K SNA: pages 5, 2 and the paged bank after the header, then the others.
TByteBuffer BuildSna128k(const TSnapshotRegisters& r, const std::array<TByteBuffer, 8>& banks,
                         int port7FFD, bool trDos, int border);
std::array<TByteBuffer, 8> SampleBanks();

} // namespace snaptest
