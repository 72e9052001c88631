// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshotregisters.h"

#include "model/spectrumfile.h"
#include "model/textnumbers.h"
#include "snapshotitems.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

// Items go in a fixed order: the main set, the alternate set, I/R/IX/IY/SP, PC, then IM, IFF1 and
// IFF2. Each of the last three is added only when it is not negative. The value order of each
// five-value item is the one CollectRegisters reads back. Values are masked to 8 or 16 bits, so a
// BC of 0x12345 is stored as 0x2345.
void AddRegisterBlocks(TSpectrumFile& file, const TSnapshotRegisters& r) {
    TUpdateGuard guard(file);
    file.AddItem(btRegisters, false,
                 {r.a & 0xFF, r.f & 0xFF, r.bc & 0xFFFF, r.de & 0xFFFF, r.hl & 0xFFFF});
    file.AddItem(
        btAltRegisters, true,
        {r.altA & 0xFF, r.altF & 0xFF, r.altBC & 0xFFFF, r.altDE & 0xFFFF, r.altHL & 0xFFFF});
    file.AddItem(btIndexRegisters, true,
                 {r.i & 0xFF, r.r & 0xFF, r.ix & 0xFFFF, r.iy & 0xFFFF, r.sp & 0xFFFF});
    file.AddItem(btProgramCounter, true, {r.pc & 0xFFFF});
    if (r.im >= 0) file.AddItem(btInterruptMode, true, {r.im});
    if (r.iff1 >= 0) file.AddItem(btIff1, true, {r.iff1});
    if (r.iff2 >= 0) file.AddItem(btIff2, true, {r.iff2});
}

// Only the fifteen fields of the three five-value items are required. PC, IM, the IFFs and the
// port values are checked by the callers themselves.
bool TCollectedRegisters::HasStandard() const {
    return a && f && bc && de && hl && altA && altF && altBC && altDE && altHL && i && r && ix &&
           iy && sp;
}

namespace {

// The whole text must be hexadecimal digits: "1F" gives 31, while "0x10" stops at 'x' and fails. A
// value too large for unsigned fails as out of range.
std::optional<unsigned> HexValue(const std::string& text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The item's values when its text reads back and gives count hexadecimal fields.
std::optional<std::vector<unsigned>> HexFields(const TSpectrumFile& file, int index,
                                               std::size_t count) {
    TBlockValuesResult block = file.GetBlockValues(index);
    // A wrong field count rejects the whole item, so an item with four values fills none of its
    // five slots.
    if (!block.ok || block.values.size() != count) return std::nullopt;
    std::vector<unsigned> fields;
    for (const std::string& text : block.values) {
        auto value = HexValue(text);
        if (!value) return std::nullopt;
        fields.push_back(*value);
    }
    return fields;
}

using TRegisterSlot = std::optional<unsigned>;

// Callers pass only vectors from HexFields with a count of 5, so indexes 0 to 4 exist.
void Store(const std::vector<unsigned>& v, TRegisterSlot& r1, TRegisterSlot& r2, TRegisterSlot& r3,
           TRegisterSlot& r4, TRegisterSlot& r5) {
    r1 = v[0];
    r2 = v[1];
    r3 = v[2];
    r4 = v[3];
    r5 = v[4];
}

} // namespace

// The range is clamped to the list, so first -3 and last 100 on ten blocks scan 0 to 9. A later
// item of the same type overwrites an earlier one. An item that does not parse leaves the values
// found so far.
TCollectedRegisters CollectRegisters(const TSpectrumFile& file, int first, int last) {
    TCollectedRegisters c;
    first = std::max(first, 0);
    last = std::min(last, file.Count() - 1);
    for (int index = first; index <= last; ++index) {
        TBlockTypeId type = file.GetBlockType(index);
        switch (type) {
        case btRegisters:
            if (auto v = HexFields(file, index, 5)) Store(*v, c.a, c.f, c.bc, c.de, c.hl);
            break;
        case btAltRegisters:
            if (auto v = HexFields(file, index, 5))
                Store(*v, c.altA, c.altF, c.altBC, c.altDE, c.altHL);
            break;
        case btIndexRegisters:
            if (auto v = HexFields(file, index, 5)) Store(*v, c.i, c.r, c.ix, c.iy, c.sp);
            break;
        case btProgramCounter:
            if (auto v = HexFields(file, index, 1)) c.pc = (*v)[0];
            break;
        // IM is shown with a hexadecimal format too; reading it back the same
        // way keeps values above 9 from being lost.
        case btInterruptMode:
            if (auto v = HexFields(file, index, 1)) c.im = static_cast<int>((*v)[0]);
            break;
        case btIff1:
            if (auto v = HexFields(file, index, 1)) c.iff1 = static_cast<int>((*v)[0]);
            break;
        case btIff2:
            if (auto v = HexFields(file, index, 1)) c.iff2 = static_cast<int>((*v)[0]);
            break;
        case btPort7FFD:
            if (auto v = HexFields(file, index, 1)) c.port7FFD = (*v)[0];
            break;
        case btPort1FFD:
            if (auto v = HexFields(file, index, 1)) c.port1FFD = (*v)[0];
            break;
        default:
            break;
        }
    }
    return c;
}

// Only the first border item is looked at. If its value is not a decimal from 0 to 7, the result
// is nothing, even when a later item holds a valid colour.
std::optional<int> FindBorder(const TSpectrumFile& file) {
    int index = file.FindBlockOfType(0, btBorderColour);
    if (index < 0) return std::nullopt;
    TBlockValuesResult block = file.GetBlockValues(index);
    if (!block.ok || block.values.size() != 1) return std::nullopt;
    auto colour = ParseDecimal(block.values.front());
    if (!colour || *colour < 0 || *colour > 7) return std::nullopt;
    return static_cast<int>(*colour);
}

// SP is an address, and memory is indexed from kRamStart, so the word lies at sp - kRamStart. The
// low byte comes first. SP then grows by 2, as on the Z80. Example: the bytes 34h and 12h at SP
// give 1234h, and SP ends 2 higher.
std::optional<unsigned> PopWord(std::span<const std::uint8_t> memory, unsigned& sp) {
    if (memory.size() < k48kMemorySize || sp < kRamStart || sp > 65533) return std::nullopt;
    std::size_t at = sp - kRamStart;
    unsigned value = memory[at] + 256u * memory[at + 1];
    sp += 2;
    return value;
}

// SP must be at least kRamStart + 2, so that both bytes fall inside the memory. The high byte goes
// to SP - 1 and the low byte to SP - 2, which is the layout PopWord reads back.
bool PushWord(std::span<std::uint8_t> memory, unsigned& sp, unsigned value) {
    if (memory.size() < k48kMemorySize || sp < kRamStart + 2 || sp > 65535 || value > 65535)
        return false;
    std::size_t at = sp - kRamStart;
    memory[at - 1] = static_cast<std::uint8_t>(value >> 8);
    memory[at - 2] = static_cast<std::uint8_t>(value & 0xFF);
    sp -= 2;
    return true;
}
