// SPDX-License-Identifier: GPL-3.0-or-later
#include "snafixtures.h"

#include "model/bytereader.h"
#include "snapshottestutil.h"

namespace snaptest {

namespace {

// Writes the 27-byte SNA header. The interrupt byte lands at offset 19, SP at offsets 23–24 and
// the border at offset 26, the offsets the tests patch and check.
void WriteHeader(TByteWriter& w, const TSnapshotRegisters& r, unsigned sp, int border) {
    w.U8(static_cast<std::uint8_t>(r.i));
    w.U16(static_cast<std::uint16_t>(r.altHL));
    w.U16(static_cast<std::uint16_t>(r.altDE));
    w.U16(static_cast<std::uint16_t>(r.altBC));
    w.U8(static_cast<std::uint8_t>(r.altF));
    w.U8(static_cast<std::uint8_t>(r.altA));
    w.U16(static_cast<std::uint16_t>(r.hl));
    w.U16(static_cast<std::uint16_t>(r.de));
    w.U16(static_cast<std::uint16_t>(r.bc));
    w.U16(static_cast<std::uint16_t>(r.iy));
    w.U16(static_cast<std::uint16_t>(r.ix));
    // IFF1 goes to bit 0 and IFF2 to bit 2; every other bit of the byte stays clear.
    w.U8(static_cast<std::uint8_t>((r.iff1 & 1) | ((r.iff2 & 1) << 2)));
    w.U8(static_cast<std::uint8_t>(r.r));
    w.U8(static_cast<std::uint8_t>(r.f));
    w.U8(static_cast<std::uint8_t>(r.a));
    w.U16(static_cast<std::uint16_t>(sp));
    w.U8(static_cast<std::uint8_t>(r.im));
    w.U8(static_cast<std::uint8_t>(border));
}

} // namespace

// The header gets SP lowered by 2, and PC is stored little-endian at that address in a copy of
// memory. Memory starts at address 16384. For example, r.sp 0x8000 gives sp 0x7FFE, so PC goes to
// image indexes 0x3FFE and 0x3FFF.
TByteBuffer BuildSna48k(const TSnapshotRegisters& r, const TByteBuffer& memory, int border) {
    TByteBuffer image = memory;
    unsigned sp = r.sp - 2;
    image[sp - 16384] = static_cast<std::uint8_t>(r.pc & 0xFF);
    image[sp - 16384 + 1] = static_cast<std::uint8_t>(r.pc >> 8);
    TByteBuffer bytes;
    TByteWriter w(bytes);
    WriteHeader(w, r, sp, border);
    w.Bytes(image);
    return bytes;
}

// Keeps r.sp and puts PC in the 4-byte trailer instead. When the paged bank is 5 or 2 it is
// written twice, giving nine banks. That makes 27 + 4 + 9 × 16384 = 147487 bytes, against 131103
// for eight banks.
TByteBuffer BuildSna128k(const TSnapshotRegisters& r, const std::array<TByteBuffer, 8>& banks,
                         int port7FFD, bool trDos, int border) {
    TByteBuffer bytes;
    TByteWriter w(bytes);
    WriteHeader(w, r, r.sp, border);
    int paged = port7FFD & 7;
    // Banks 5, 2 and the one in the low three bits of port 7FFDh fill the 48K image; 0x13 pages
    // bank 3.
    for (int bank : {5, 2, paged})
        w.Bytes(banks[static_cast<std::size_t>(bank)]);
    w.U16(static_cast<std::uint16_t>(r.pc));
    w.U8(static_cast<std::uint8_t>(port7FFD));
    w.U8(trDos ? 1 : 0);
    // The remaining banks follow in ascending order, skipping the ones already written.
    for (int bank = 0; bank < 8; ++bank)
        if (bank != 5 && bank != 2 && bank != paged) w.Bytes(banks[static_cast<std::size_t>(bank)]);
    return bytes;
}

// Seeds 100 to 107 give each bank its own pattern, so a bank read into the wrong slot cannot
// compare equal.
std::array<TByteBuffer, 8> SampleBanks() {
    std::array<TByteBuffer, 8> banks;
    for (unsigned bank = 0; bank < 8; ++bank)
        banks[bank] = PatternMemory(16384, 100 + bank);
    return banks;
}

} // namespace snaptest
