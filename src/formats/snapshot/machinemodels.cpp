// SPDX-License-Identifier: GPL-3.0-or-later
#include "machinemodels.h"

#include "model/spectrumfile.h"
#include "snapshotitems.h"

namespace {

// A model's number is its position in this table, for both MachineModel and MachineModelOfText.
// Entry 0 is also the fallback for bad numbers. Several models share a memory class, so a +3 or a
// +2A with an interface both page as mcPlus2A.
const std::array<TMachineModel, kMachineModelCount> kModels = {{
    {"Invalid", mc48k},
    {"Spectrum 16k", mc48k},
    {"Spectrum 48k", mc48k},
    {"Spectrum 128k", mc128k},
    {"Spectrum +2", mc128k},
    {"Spectrum +2A", mcPlus2A},
    {"Spectrum +3", mcPlus2A},
    {"Pentagon 128k", mcPentagon},
    {"Scorpion 256k", mcScorpion},
    {"Spectrum 16k + IF1", mc48k},
    {"Spectrum 48k + IF1", mc48k},
    {"Spectrum 128k + IF1", mc128k},
    {"Spectrum +2 + IF1", mc128k},
    {"Spectrum +2A + IF1", mcPlus2A},
    {"Spectrum +3 + IF1", mcPlus2A},
    {"Spectrum 16k + M.G.T.", mc48k},
    {"Spectrum 48k + M.G.T.", mc48k},
    {"Spectrum 128k + M.G.T.", mc128k},
    {"Spectrum +2 + M.G.T.", mc128k},
    {"Spectrum 2A + M.G.T.", mcPlus2A},
    {"Spectrum 3 + M.G.T.", mcPlus2A},
    {"Didaktik+Kompakt", mc48k},
    {"SamRam", mc48k},
    {"Timex TC2048", mcTimex},
    {"Timex TC2068", mcTimex},
    {"Timex TS2068", mcTimex},
}};

// The all-RAM configurations of the +2A/+3, by bits 1-2 of port 1FFDh.
constexpr std::array<TPagingSlots, 4> kSpecialPaging = {{
    {0, 1, 2, 3},
    {4, 5, 6, 7},
    {4, 5, 6, 3},
    {4, 7, 6, 3},
}};

} // namespace

// Any number outside 0..25, negative ones included, yields the "Invalid" entry instead of failing.
const TMachineModel& MachineModel(int index) {
    if (index < 0 || index >= kMachineModelCount) return kModels[0];
    return kModels[static_cast<std::size_t>(index)];
}

// The match is exact and case-sensitive, and the first hit wins. The result can be passed straight
// to MachineModel.
std::optional<int> MachineModelOfText(std::string_view text) {
    for (int i = 0; i < kMachineModelCount; ++i)
        if (kModels[static_cast<std::size_t>(i)].text == text) return i;
    return std::nullopt;
}

// Only the low byte of each port value counts. c is bits 0-2 of 7FFDh, the bank shown at C000h.
std::optional<TPagingSlots> ResolvePaging(int memoryClass, int port7FFD, int port1FFD) {
    const int p7 = port7FFD & 0xFF;
    const int p1 = port1FFD & 0xFF;
    const int c = p7 & 7;
    // The double modulo also maps negative classes into 0..127: -127 becomes -127 + 128 = 1
    // (mc128k), and 129 becomes 1 as well.
    switch (((memoryClass % 128) + 128) % 128) {
    case mc48k:
    case mcTimex:
        return TPagingSlots{kRomSlot, 5, 2, 0};
    case mc128k:
    case mcPentagon:
        return TPagingSlots{kRomSlot, 5, 2, c};
    case mcPlus2A:
        if ((p1 & 1) == 0) return TPagingSlots{kRomSlot, 5, 2, c};
        // Bits 1-2 pick the row. For example, 1FFDh = 05h gives (5 >> 1) & 3 = 2, so the slots are
        // 4, 5, 6, 3.
        return kSpecialPaging[static_cast<std::size_t>((p1 >> 1) & 3)];
    case mcScorpion:
        // Bit 4 of 1FFDh adds 8 to the bank: 7FFDh = 03h with 1FFDh = 10h shows page 11.
        return TPagingSlots{kRomSlot, 5, 2, c + 8 * ((p1 >> 4) & 1)};
    case mcExtendedBanks:
        // Bits 6-7 add 8 times their value: 7FFDh = C5h gives 5 + 8 * 3 = 29.
        return TPagingSlots{kRomSlot, 5, 2, c + 8 * (p7 >> 6)};
    case mcExtendedBanksBit5:
        // Bit 5 is ORed in as 32: 7FFDh = 25h gives 5 | 32 = 37.
        return TPagingSlots{kRomSlot, 5, 2, (c + 8 * (p7 >> 6)) | (p7 & 0x20)};
    default:
        return std::nullopt;
    }
}

// hasPort7FFD matters only when no "Hardware type" item exists.
TListMachine MachineOfList(const TSpectrumFile& file, bool hasPort7FFD) {
    int index = file.FindBlockOfType(0, btHardwareType);
    if (index < 0) return hasPort7FFD ? TListMachine::spectrum128k : TListMachine::spectrum48k;
    TBlockValuesResult values = file.GetBlockValues(index);
    // An item with no values gives empty text, which matches neither prefix nor any model and so
    // ends in failure.
    std::string_view text = values.values.empty() ? std::string_view() : values.values.front();
    // Prefix tests also accept the "+ IF1" and "+ M.G.T." variants.
    if (text.starts_with("Spectrum 48k")) return TListMachine::spectrum48k;
    if (text.starts_with("Spectrum 128k")) return TListMachine::spectrum128k;
    // A Pentagon pages its eight banks through port 7FFDh as the 128K does;
    // machines with more banks or other paging have no 48K/128K form.
    std::optional<int> model = MachineModelOfText(text);
    if (model && MachineModel(*model).memoryClass == mcPentagon)
        return TListMachine::spectrum128k;
    // A model like "Spectrum 16k" has class mc48k but fails the prefix tests, so it still ends in
    // failure.
    if (model && MachineModel(*model).memoryClass == mcPlus2A) return TListMachine::spectrumPlus2A;
    return TListMachine::failure;
}
