// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine models a snapshot can name, their memory classes, and how each
// class maps the four 16 KB slots of the address space to ROM or RAM pages.

#include <array>
#include <optional>
#include <string_view>

class TSpectrumFile;

inline constexpr int kMachineModelCount = 26;

// How a machine pages its memory.
enum TMemoryClass : int {
    mc48k = 0,
    mc128k = 1,
    mcPlus2A = 2, // +2A/+3 with the special all-RAM modes of port 1FFDh
    mcTimex = 3,
    mcScorpion = 4,
    mcPentagon = 5,
    mcExtendedBanks = 6,     // 128 KB machine with bank bits 6-7 in port 7FFDh
    mcExtendedBanksBit5 = 7, // the same, plus bank bit 5 of port 7FFDh
};

struct TMachineModel {
    std::string_view text; // the "Hardware type" value
    int memoryClass;
};

// Model 0..25; "Invalid" (model 0) outside the table.
const TMachineModel& MachineModel(int index);
// The model whose text is exactly text; nothing when no model has it.
std::optional<int> MachineModelOfText(std::string_view text);

// A slot that shows ROM instead of a RAM page.
inline constexpr int kRomSlot = -1;
// The pages at 0000h, 4000h, 8000h and C000h: kRomSlot or a RAM page number.
using TPagingSlots = std::array<int, 4>;

// The slots a machine of the memory class shows after the given values were
// last written to ports 7FFDh and 1FFDh; nothing for classes 8..127 (the
// class is taken modulo 128).
std::optional<TPagingSlots> ResolvePaging(int memoryClass, int port7FFD, int port1FFD);

// spectrumPlus2A: a +2A/+3, which pages as the 128K does while bit 0 of port
// 1FFDh is clear, and has all-RAM modes besides.
enum class TListMachine { failure, spectrum48k, spectrum128k, spectrumPlus2A };

// The machine a block list describes for writers of 48K/128K-only formats:
// the first "Hardware type" item decides ("Spectrum 48k..." or "Spectrum
// 128k...", or a Pentagon 128k, which pages its memory as the 128K does, or
// a machine of the +2A/+3 memory class); without one, 128K exactly when a
// port 7FFDh value was found.
TListMachine MachineOfList(const TSpectrumFile& file, bool hasPort7FFD);
