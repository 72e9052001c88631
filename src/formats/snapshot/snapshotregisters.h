// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Processor registers as register items of a block list, collected back from
// the list by writers, and the stack operations snapshot formats use to keep
// the program counter on the stack.

#include "snapshotitems.h"

#include <cstdint>
#include <optional>
#include <span>

class TSpectrumFile;

// One processor state. im, iff1 and iff2 < 0 mean "not known": their items
// are left out.
struct TSnapshotRegisters {
    unsigned a = 0, f = 0, bc = 0, de = 0, hl = 0;
    unsigned altA = 0, altF = 0, altBC = 0, altDE = 0, altHL = 0;
    unsigned i = 0, r = 0, ix = 0, iy = 0, sp = 0, pc = 0;
    int im = -1, iff1 = -1, iff2 = -1;
};

// Appends the register items: the main set with a new block number, then,
// in the same group, the alternate set, I/R/IX/IY/SP, PC and the known ones
// of IM, IFF1 and IFF2.
void AddRegisterBlocks(TSpectrumFile& file, const TSnapshotRegisters& registers);

// Register values read back from the items of a block range; a value no item
// gives stays empty.
struct TCollectedRegisters {
    std::optional<unsigned> a, f, bc, de, hl;
    std::optional<unsigned> altA, altF, altBC, altDE, altHL;
    std::optional<unsigned> i, r, ix, iy, sp;
    std::optional<unsigned> pc;
    std::optional<int> im, iff1, iff2;
    std::optional<unsigned> port7FFD;
    std::optional<unsigned> port1FFD; // +2A/+3 only

    // A to SP: everything but PC, IM, IFF1, IFF2 and the port value.
    bool HasStandard() const;
    bool HasSpecial() const { return pc && im && iff1 && iff2; }
};

// Walks blocks first..last (clipped to the list); a later item of a type
// overwrites an earlier one. An item whose text no longer reads against its
// format gives nothing.
TCollectedRegisters CollectRegisters(const TSpectrumFile& file, int first, int last);

// The colour of the first "Border colour" item; nothing when there is none or
// its value is not 0..7.
std::optional<int> FindBorder(const TSpectrumFile& file);

// memory is the 49152-byte image of 4000h-FFFFh. PopWord reads the word at
// sp (16384 <= sp <= 65533) and raises sp by 2; PushWord stores value below
// sp (16386 <= sp <= 65535) and lowers sp by 2. Both change nothing when they fail.
std::optional<unsigned> PopWord(std::span<const std::uint8_t> memory, unsigned& sp);
bool PushWord(std::span<std::uint8_t> memory, unsigned& sp, unsigned value);
