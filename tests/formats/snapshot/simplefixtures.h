// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files of the read-only snapshot formats built from a register set and
// memory, laid out as each format stores them.

#include "formats/snapshot/snapshotregisters.h"
#include "model/spectrumfile.h"

namespace snaptest {

// memory: 65536 bytes from address 0.
TByteBuffer BuildAch(const TSnapshotRegisters& r, const TByteBuffer& memory, unsigned border);
TByteBuffer BuildSit(const TSnapshotRegisters& r, const TByteBuffer& memory, unsigned border);
// memory: 49152 bytes from 4000h. PRG and SNX keep part of the registers on
// the stack below r.sp, so their memory comes back changed there.
TByteBuffer BuildSnp(const TSnapshotRegisters& r, const TByteBuffer& memory);
TByteBuffer BuildPrg(const TSnapshotRegisters& r, TByteBuffer& memory);
TByteBuffer BuildSnx(const TSnapshotRegisters& r, TByteBuffer& memory, unsigned border);
// memory: 49284 bytes from 16252; trailerSize 194 or 202.
TByteBuffer BuildZx(const TSnapshotRegisters& r, const TByteBuffer& memory, std::size_t trailerSize,
                    bool colour, unsigned soundMode, bool halted);
// memory: 16384 or 49152 bytes at start.
TByteBuffer BuildSp(const TSnapshotRegisters& r, const TByteBuffer& memory, unsigned start,
                    unsigned border, bool flashing);
TByteBuffer BuildSem(const TSnapshotRegisters& r, const TByteBuffer& memory, unsigned pokeAddress,
                     unsigned pokeValue, unsigned speed);
TByteBuffer BuildRaw(unsigned saveType, unsigned start, const TByteBuffer& data);

// The run-length code of SNX memory, using every kind of record.
TByteBuffer PackSnx(const TByteBuffer& memory);

} // namespace snaptest
