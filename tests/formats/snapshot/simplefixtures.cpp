// SPDX-License-Identifier: GPL-3.0-or-later
#include "simplefixtures.h"

#include "model/bytereader.h"

namespace snaptest {

namespace {

// Put8 keeps only the low byte of v, which lets callers pass r.bc >> 8 and r.bc to store the high
// and low bytes.
void Put8(TByteBuffer& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
}
// Little-endian: 1234h is stored as 34h, 12h.
void Put16(TByteBuffer& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
// Big-endian, used only by the ZX trailer: 1234h is stored as 12h, 34h.
void Put16BE(TByteBuffer& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}
void Append(TByteBuffer& to, const TByteBuffer& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

} // namespace

// ACH: a 256-byte header, zero where nothing is written, then the memory. Eight-bit registers sit
// four bytes apart, main pairs are split into separate high and low bytes, and border and
// interrupt mode go in as words into otherwise zero fields. Of the two flip-flops only iff2 is
// stored.
TByteBuffer BuildAch(const TSnapshotRegisters& r, const TByteBuffer& memory, unsigned border) {
    TByteBuffer b(256, 0);
    Put8(b, 0, r.a);
    Put8(b, 4, r.f);
    Put8(b, 8, r.bc >> 8);
    Put8(b, 12, r.bc);
    Put8(b, 16, r.de >> 8);
    Put8(b, 20, r.de);
    Put8(b, 24, r.hl >> 8);
    Put8(b, 28, r.hl);
    Put16(b, 32, r.pc);
    Put16(b, 40, r.sp);
    Put8(b, 148, r.r);
    Put16(b, 156, border);
    Put16(b, 164, static_cast<unsigned>(r.im));
    Put8(b, 190, r.i);
    Put8(b, 191, static_cast<unsigned>(r.iff2));
    Put8(b, 236, r.altA);
    Put8(b, 237, r.altF);
    Put8(b, 240, r.altBC >> 8);
    Put8(b, 241, r.altBC);
    Put8(b, 244, r.altDE >> 8);
    Put8(b, 245, r.altDE);
    Put8(b, 246, r.altHL >> 8);
    Put8(b, 247, r.altHL);
    Put16(b, 248, r.ix);
    Put16(b, 252, r.iy);
    Append(b, memory);
    return b;
}

// SIT: a 28-byte header of registers, interrupt mode and border, then the memory; neither
// interrupt flip-flop is stored.
TByteBuffer BuildSit(const TSnapshotRegisters& r, const TByteBuffer& memory, unsigned border) {
    TByteBuffer b(28, 0);
    Put16(b, 0, r.bc);
    Put16(b, 2, r.de);
    Put16(b, 4, r.hl);
    Put8(b, 6, r.f);
    Put8(b, 7, r.a);
    Put16(b, 8, r.ix);
    Put16(b, 10, r.iy);
    Put16(b, 12, r.sp);
    Put16(b, 14, r.pc);
    Put8(b, 16, r.r);
    Put8(b, 17, r.i);
    Put16(b, 18, r.altBC);
    Put16(b, 20, r.altDE);
    Put16(b, 22, r.altHL);
    Put8(b, 24, r.altF);
    Put8(b, 25, r.altA);
    Put8(b, 26, static_cast<unsigned>(r.im));
    Put8(b, 27, border);
    Append(b, memory);
    return b;
}

// SNP: the memory comes first and a 31-byte register trailer follows it; byte 2 is always 4 and
// byte 3 stays zero.
TByteBuffer BuildSnp(const TSnapshotRegisters& r, const TByteBuffer& memory) {
    TByteBuffer t(31, 0);
    Put8(t, 0, r.f);
    Put8(t, 1, r.a);
    Put8(t, 2, 4);
    Put16(t, 4, r.bc);
    Put16(t, 6, r.de);
    Put16(t, 8, r.hl);
    Put16(t, 10, r.pc);
    Put16(t, 12, r.sp);
    Put16(t, 14, r.ix);
    Put16(t, 16, r.iy);
    // Both interrupt flags are stored inverted: 0 when set, 1 when clear.
    Put8(t, 18, r.iff2 ? 0 : 1);
    Put8(t, 19, r.iff1 ? 0 : 1);
    Put8(t, 20, static_cast<unsigned>(r.im));
    Put8(t, 21, r.r);
    Put8(t, 22, r.i);
    Put8(t, 23, r.altF);
    Put8(t, 24, r.altA);
    Put16(t, 25, r.altBC);
    Put16(t, 27, r.altDE);
    Put16(t, 29, r.altHL);
    TByteBuffer b = memory;
    Append(b, t);
    return b;
}

// PRG: a 256-byte header, then the memory from 4000h. R, F, A and PC go onto the stack in memory
// instead of the header, so memory is changed in place and the caller keeps the changed copy.
TByteBuffer BuildPrg(const TSnapshotRegisters& r, TByteBuffer& memory) {
    TByteBuffer b(256, 0);
    // The stored SP is six below r.sp, and a reader gives r.sp back. r.sp - 6 must lie from 16384
    // to 65530 so that offsets at + 1 to at + 5 fall inside the 49152 bytes.
    unsigned sp = r.sp - 6;
    Put16(b, 220, r.iy);
    Put16(b, 222, r.ix);
    Put16(b, 224, r.altDE);
    Put16(b, 226, r.altBC);
    Put16(b, 228, r.altHL);
    Put8(b, 230, r.altF);
    Put8(b, 231, r.altA);
    Put16(b, 232, r.de);
    Put16(b, 234, r.bc);
    Put16(b, 236, r.hl);
    Put8(b, 238, static_cast<unsigned>(r.iff2) | 0x04);
    Put8(b, 239, r.i);
    Put16(b, 240, sp);
    // Memory starts at 4000h, so address sp is offset sp - 16384. For r.sp = 30006 the stored SP
    // is 30000 and R, F, A and PC fill offsets 13617 to 13621, leaving the byte at 13616 as it
    // was.
    std::size_t at = sp - 16384;
    Put8(memory, at + 1, r.r);
    Put8(memory, at + 2, r.f);
    Put8(memory, at + 3, r.a);
    Put16(memory, at + 4, r.pc);
    Append(b, memory);
    return b;
}

// SNX: a 43-byte header opening with four signature bytes, then the memory packed by PackSnx. PC
// is pushed into memory before packing, so the packed data carries it and the caller's buffer is
// changed too.
TByteBuffer BuildSnx(const TSnapshotRegisters& r, TByteBuffer& memory, unsigned border) {
    TByteBuffer b(43, 0);
    b[0] = 'X';
    b[1] = 'S';
    b[2] = 'N';
    b[3] = 'A';
    // The stored SP is r.sp - 2, and PC is the little-endian word at that address.
    unsigned sp = r.sp - 2;
    Put16(memory, sp - 16384, r.pc);
    Put8(b, 6, r.i);
    Put16(b, 7, r.altHL);
    Put16(b, 9, r.altDE);
    Put16(b, 11, r.altBC);
    Put8(b, 13, r.altF);
    Put8(b, 14, r.altA);
    Put16(b, 15, r.hl);
    Put16(b, 17, r.de);
    Put16(b, 19, r.bc);
    Put16(b, 21, r.iy);
    Put16(b, 23, r.ix);
    // iff1 goes in bit 0 and iff2 in bit 2.
    Put8(b, 25, static_cast<unsigned>(r.iff1 | (r.iff2 << 2)));
    Put8(b, 26, r.r);
    Put8(b, 27, r.f);
    Put8(b, 28, r.a);
    Put16(b, 29, sp);
    Put8(b, 31, static_cast<unsigned>(r.im));
    Put8(b, 32, border);
    Append(b, PackSnx(memory));
    return b;
}

// ZX: the memory followed by a trailer of trailerSize bytes, zero where nothing is written, with
// big-endian words; the last field ends at offset 191, so trailerSize must be at least 192.
TByteBuffer BuildZx(const TSnapshotRegisters& r, const TByteBuffer& memory, std::size_t trailerSize,
                    bool colour, unsigned soundMode, bool halted) {
    TByteBuffer t(trailerSize, 0);
    Put8(t, 142, static_cast<unsigned>(r.iff1));
    Put8(t, 145, colour ? 1 : 0);
    Put16BE(t, 150, r.bc);
    Put16BE(t, 152, r.altBC);
    Put16BE(t, 154, r.de);
    Put16BE(t, 156, r.altDE);
    Put16BE(t, 158, r.hl);
    Put16BE(t, 160, r.altHL);
    Put16BE(t, 162, r.ix);
    Put16BE(t, 164, r.iy);
    Put8(t, 166, r.i);
    Put8(t, 167, r.r);
    Put8(t, 171, r.altA);
    Put8(t, 173, r.a);
    Put8(t, 175, r.altF);
    Put8(t, 177, r.f);
    Put16BE(t, 180, r.pc);
    Put16BE(t, 184, r.sp);
    Put16BE(t, 186, soundMode);
    Put8(t, 189, halted ? 1 : 0);
    // Interrupt mode is coded 1 as 0, 2 as 1 and anything else as 2, so IM 0 is stored as 2.
    Put16BE(t, 190, r.im == 1 ? 0 : r.im == 2 ? 1 : 2);
    TByteBuffer b = memory;
    Append(b, t);
    return b;
}

// SP: a 38-byte header starting with two signature letters, the memory length and start address,
// then registers, border and a status word; bytes 32, 33 and 35 stay zero.
TByteBuffer BuildSp(const TSnapshotRegisters& r, const TByteBuffer& memory, unsigned start,
                    unsigned border, bool flashing) {
    TByteBuffer b(38, 0);
    b[0] = 'S';
    b[1] = 'P';
    Put16(b, 2, static_cast<unsigned>(memory.size()));
    Put16(b, 4, start);
    Put16(b, 6, r.bc);
    Put16(b, 8, r.de);
    Put16(b, 10, r.hl);
    Put8(b, 12, r.f);
    Put8(b, 13, r.a);
    Put16(b, 14, r.ix);
    Put16(b, 16, r.iy);
    Put16(b, 18, r.altBC);
    Put16(b, 20, r.altDE);
    Put16(b, 22, r.altHL);
    Put8(b, 24, r.altF);
    Put8(b, 25, r.altA);
    Put8(b, 26, r.r);
    Put8(b, 27, r.i);
    Put16(b, 28, r.sp);
    Put16(b, 30, r.pc);
    Put8(b, 34, border);
    // Status bits: iff1 in bit 0, iff2 in bit 2, 8 for IM 0, 2 for IM 2, nothing for IM 1, and 20h
    // when flashing. Both flags 1, IM 2 and flashing give 1 | 4 | 2 | 20h = 27h.
    unsigned status = static_cast<unsigned>(r.iff1) | static_cast<unsigned>(r.iff2) << 2 |
                      (r.im == 0   ? 8u
                       : r.im == 2 ? 2u
                                   : 0u) |
                      (flashing ? 0x20u : 0u);
    Put16(b, 36, status);
    Append(b, memory);
    return b;
}

// SEM: six signature bytes, the memory, then a 40-byte state block whose last six bytes are the
// POKE address, the POKE value and the speed; I, R, both flags and IM each take a whole word.
TByteBuffer BuildSem(const TSnapshotRegisters& r, const TByteBuffer& memory, unsigned pokeAddress,
                     unsigned pokeValue, unsigned speed) {
    TByteBuffer b = {5, 'S', 'P', 'E', 'C', '1'};
    Append(b, memory);
    TByteBuffer s(40, 0);
    Put8(s, 0, r.f);
    Put8(s, 1, r.a);
    Put16(s, 2, r.bc);
    Put16(s, 4, r.de);
    Put16(s, 6, r.hl);
    Put8(s, 8, r.altF);
    Put8(s, 9, r.altA);
    Put16(s, 10, r.altBC);
    Put16(s, 12, r.altDE);
    Put16(s, 14, r.altHL);
    Put16(s, 16, r.pc);
    Put16(s, 18, r.sp);
    Put16(s, 20, r.ix);
    Put16(s, 22, r.iy);
    Put16(s, 24, r.i);
    Put16(s, 26, r.r);
    Put16(s, 28, static_cast<unsigned>(r.iff1));
    Put16(s, 30, static_cast<unsigned>(r.iff2));
    Put16(s, 32, static_cast<unsigned>(r.im));
    Put16(s, 34, pokeAddress);
    Put16(s, 36, pokeValue);
    Put16(s, 38, speed);
    Append(b, s);
    return b;
}

// RAW: a 9-byte header of save type, data length and start address, with bytes 5 to 8 zero, then
// the data.
TByteBuffer BuildRaw(unsigned saveType, unsigned start, const TByteBuffer& data) {
    TByteBuffer b(9, 0);
    Put8(b, 0, saveType);
    Put16(b, 1, static_cast<unsigned>(data.size()));
    Put16(b, 3, start);
    Append(b, data);
    return b;
}

// Four kinds of record: 1 to 16 literals as E0h | (n - 1) and the bytes; longer literals as a
// big-endian count, 00h and the bytes; runs of 3 to 16 as F0h | (n - 1) and the byte; longer runs
// as a big-endian count, FFh and the byte.
TByteBuffer PackSnx(const TByteBuffer& memory) {
    TByteBuffer out;
    TByteBuffer literal;
    auto flushLiteral = [&] {
        if (literal.empty()) return;
        if (literal.size() <= 16) {
            out.push_back(static_cast<std::uint8_t>(0xE0 | (literal.size() - 1)));
        } else {
            out.push_back(static_cast<std::uint8_t>(literal.size() >> 8));
            out.push_back(static_cast<std::uint8_t>(literal.size() & 0xFF));
            out.push_back(0x00);
        }
        Append(out, literal);
        literal.clear();
    };
    std::size_t i = 0;
    while (i < memory.size()) {
        std::size_t run = 1;
        // The run stops at DFFFh, so the first byte of a long record is at most DFh and never
        // reads as a short literal or run code. Ten AAh bytes give run 10 and the record F9h, AAh.
        while (i + run < memory.size() && memory[i + run] == memory[i] && run < 0xDFFF)
            ++run;
        // Runs shorter than 3 join the pending literal; a pending literal is written out before
        // each run so the output keeps the byte order.
        if (run >= 3) {
            flushLiteral();
            if (run <= 16) {
                out.push_back(static_cast<std::uint8_t>(0xF0 | (run - 1)));
            } else {
                out.push_back(static_cast<std::uint8_t>(run >> 8));
                out.push_back(static_cast<std::uint8_t>(run & 0xFF));
                out.push_back(0xFF);
            }
            out.push_back(memory[i]);
            i += run;
        } else {
            literal.push_back(memory[i++]);
            // A literal is cut at DFFFh bytes for the same bound on its count's first byte.
            if (literal.size() == 0xDFFF) flushLiteral();
        }
    }
    // Writes out any literal still pending at the end.
    flushLiteral();
    return out;
}

} // namespace snaptest
