// SPDX-License-Identifier: GPL-3.0-or-later
#include "z80fixtures.h"

#include "model/bytereader.h"

#include <zlib.h>

#include <stdexcept>

namespace snaptest {

// Equal bytes are counted up to 255. A run of 5 or more, or of 2 or more EDh, becomes ED ED count
// value. For example, six 07h become ED ED 06 07, while four 07h stay literal.
TByteBuffer PackZ80(std::span<const std::uint8_t> data) {
    TByteBuffer out;
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 1;
        while (i + run < data.size() && run < 255 && data[i + run] == data[i])
            ++run;
        // Two literal EDh in a row would read back as an escape, so even a pair of EDh is encoded
        // as a run.
        if (run >= 5 || (data[i] == 0xED && run >= 2)) {
            out.insert(out.end(), {0xED, 0xED, static_cast<std::uint8_t>(run), data[i]});
            i += run;
        } else if (data[i] == 0xED && i + 1 < data.size()) {
            // The byte after a single EDh never starts a run.
            out.push_back(0xED);
            out.push_back(data[i + 1]);
            i += 2;
        } else {
            out.push_back(data[i]);
            ++i;
        }
    }
    return out;
}

namespace {

// Writes the 30-byte header. The flags byte at offset 12 holds bit 7 of R in bit 0, the border
// from bit 1 up and 20h when packed. IM shares its byte with the joystick in bits 6 and 7.
void WriteHeader(TByteWriter& w, const TSnapshotRegisters& r, int border, unsigned pc,
                 bool packed, int joystick) {
    w.U8(static_cast<std::uint8_t>(r.a));
    w.U8(static_cast<std::uint8_t>(r.f));
    w.U16(static_cast<std::uint16_t>(r.bc));
    w.U16(static_cast<std::uint16_t>(r.hl));
    w.U16(static_cast<std::uint16_t>(pc));
    w.U16(static_cast<std::uint16_t>(r.sp));
    w.U8(static_cast<std::uint8_t>(r.i));
    w.U8(static_cast<std::uint8_t>(r.r & 0x7F));
    w.U8(static_cast<std::uint8_t>(((r.r >> 7) & 1) | (border << 1) | (packed ? 0x20 : 0)));
    w.U16(static_cast<std::uint16_t>(r.de));
    w.U16(static_cast<std::uint16_t>(r.altBC));
    w.U16(static_cast<std::uint16_t>(r.altDE));
    w.U16(static_cast<std::uint16_t>(r.altHL));
    w.U8(static_cast<std::uint8_t>(r.altA));
    w.U8(static_cast<std::uint8_t>(r.altF));
    w.U16(static_cast<std::uint16_t>(r.iy));
    w.U16(static_cast<std::uint16_t>(r.ix));
    w.U8(static_cast<std::uint8_t>(r.iff1));
    w.U8(static_cast<std::uint8_t>(r.iff2));
    w.U8(static_cast<std::uint8_t>((r.im & 3) | (joystick << 6)));
}

} // namespace

// Packed memory is followed by the 00 ED ED 00 end marker; stored memory is written as is.
TByteBuffer BuildZ80V1(const TSnapshotRegisters& r, const TByteBuffer& memory, int border,
                       bool packed) {
    TByteBuffer bytes;
    TByteWriter w(bytes);
    // The v1 header carries the real PC, whereas the later versions write 0 there.
    WriteHeader(w, r, border, r.pc, packed, 0);
    if (packed) {
        w.Bytes(PackZ80(memory));
        w.Bytes(std::vector<std::uint8_t>{0x00, 0xED, 0xED, 0x00});
    } else {
        w.Bytes(memory);
    }
    return bytes;
}

TByteBuffer BuildZ80Later(const TZ80Later& spec) {
    TByteBuffer bytes;
    TByteWriter w(bytes);
    // The header's PC is 0 and its joystick field is 1; the real PC goes in the extension's first
    // two bytes.
    WriteHeader(w, spec.registers, spec.border, 0, false, 1);
    // The extension length word at offset 30 is 23 for version 2, otherwise 54, or 55 when
    // port1FFD is set. The extension starts at offset 32, so index 5 is file offset 37.
    std::size_t length = spec.version == 2 ? 23 : (spec.port1FFD ? 55 : 54);
    w.U16(static_cast<std::uint16_t>(length));
    TByteBuffer extension(length, 0);
    extension[0] = static_cast<std::uint8_t>(spec.registers.pc & 0xFF);
    extension[1] = static_cast<std::uint8_t>(spec.registers.pc >> 8);
    extension[2] = static_cast<std::uint8_t>(spec.mode);
    extension[3] = static_cast<std::uint8_t>(spec.port7FFD);
    extension[5] = 0x07; // R and LDIR emulation, AY in use
    extension[6] = 0x0E;
    for (std::size_t reg = 0; reg < 16; ++reg)
        extension[7 + reg] = static_cast<std::uint8_t>(reg * 3);
    // Indexes from 23 up exist only in the 54 or 55 byte extension.
    if (spec.version == 3) {
        extension[23] = 0x34; // T-states 121234h
        extension[24] = 0x12;
        extension[25] = 0x12;
        extension[29] = 0xFF;
        extension[51] = 16; // Plus D
    }
    // Index 54 is the 55th byte, present when port1FFD is set.
    if (spec.port1FFD) extension[54] = static_cast<std::uint8_t>(*spec.port1FFD);
    w.Bytes(extension);
    for (const TZ80Page& page : spec.pages) {
        // Each page has a 16-bit length, where 0xFFFF marks stored data, then its page number and
        // its data.
        if (spec.packed) {
            TByteBuffer packed = PackZ80(page.data);
            w.U16(static_cast<std::uint16_t>(packed.size()));
            w.U8(static_cast<std::uint8_t>(page.number));
            w.Bytes(packed);
        } else {
            w.U16(0xFFFF);
            w.U8(static_cast<std::uint8_t>(page.number));
            w.Bytes(page.data);
        }
    }
    return bytes;
}

// Splits a 49152-byte image into 16K parts: file page 8 gets the first part, 4 the second and 5
// the third. They are listed in the order 4, 5, 8.
std::vector<TZ80Page> Pages48k(const TByteBuffer& memory) {
    auto part = [&](std::size_t index) {
        return TByteBuffer(memory.begin() + static_cast<std::ptrdiff_t>(index * 16384),
                           memory.begin() + static_cast<std::ptrdiff_t>((index + 1) * 16384));
    };
    return {{4, part(1)}, {5, part(2)}, {8, part(0)}};
}

std::vector<TZ80Page> Pages128k(const std::vector<TByteBuffer>& banks) {
    std::vector<TZ80Page> pages;
    for (std::size_t bank = 0; bank < banks.size(); ++bank)
        pages.push_back({static_cast<int>(bank) + 3, banks[bank]});
    return pages;
}

// Appends 00 00 00 "SLT" after the Z80 data, then an 8-byte entry per item (type, level, packed
// size), 8 zero bytes and the packed data in the same order. Packing first makes the sizes known
// before the table is written.
TByteBuffer BuildSlt(const TByteBuffer& z80, const std::vector<TSltEntry>& entries) {
    TByteBuffer bytes = z80;
    TByteWriter w(bytes);
    w.Bytes(std::vector<std::uint8_t>{0, 0, 0, 'S', 'L', 'T'});
    std::vector<TByteBuffer> packed;
    for (const TSltEntry& entry : entries)
        packed.push_back(PackZ80(entry.data));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        w.U16(static_cast<std::uint16_t>(entries[i].type));
        w.U16(static_cast<std::uint16_t>(entries[i].level));
        w.U32(static_cast<std::uint32_t>(packed[i].size()));
    }
    w.Zeros(8);
    for (const TByteBuffer& data : packed)
        w.Bytes(data);
    return bytes;
}

TByteBuffer Compress(std::span<const std::uint8_t> data) {
    // compressBound gives the largest possible output, and compress replaces size with the real
    // length, which the buffer is trimmed to.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    TByteBuffer out(size);
    if (compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
        throw std::runtime_error("compress failed");
    out.resize(size);
    return out;
}

// The 8-byte header is "ZXST", major, minor, machine and a zero flags byte.
TSzxBuilder::TSzxBuilder(int major, int minor, int machine) {
    TByteWriter w(bytes_);
    w.Text("ZXST");
    w.U8(static_cast<std::uint8_t>(major));
    w.U8(static_cast<std::uint8_t>(minor));
    w.U8(static_cast<std::uint8_t>(machine));
    w.U8(0);
}

TSzxBuilder& TSzxBuilder::Block(std::string_view id, std::span<const std::uint8_t> body) {
    TByteWriter w(bytes_);
    std::string tag(id);
    // Short ids such as "AY" are padded with NULs to four bytes, and longer ones are cut.
    tag.resize(4, '\0');
    w.Text(tag);
    w.U32(static_cast<std::uint32_t>(body.size()));
    w.Bytes(body);
    return *this;
}

// 12 words, 5 bytes, a 32-bit cycle count, two bytes and a word: 37 bytes. The short-block test
// uses 36.
TSzxBuilder& TSzxBuilder::Registers(const TSnapshotRegisters& r) {
    TByteBuffer body;
    TByteWriter w(body);
    for (unsigned word : {(r.a << 8) | r.f, r.bc, r.de, r.hl, (r.altA << 8) | r.altF, r.altBC,
                          r.altDE, r.altHL, r.ix, r.iy, r.sp, r.pc})
        w.U16(static_cast<std::uint16_t>(word));
    for (int byte : {static_cast<int>(r.i), static_cast<int>(r.r), r.iff1, r.iff2, r.im})
        w.U8(static_cast<std::uint8_t>(byte));
    w.U32(1234);  // cycles
    w.U8(5);      // hold interrupt request
    w.U8(2);      // halted
    w.U16(0x77);  // the bit x,(hl) register
    return Block("Z80R", body);
}

// An 8-byte SPCR body; the short-block test uses 7.
TSzxBuilder& TSzxBuilder::SpecRegisters(int border, int port7FFD, int port1FFD) {
    std::vector<std::uint8_t> body = {static_cast<std::uint8_t>(border),
                                      static_cast<std::uint8_t>(port7FFD),
                                      static_cast<std::uint8_t>(port1FFD), 0x1F, 0, 0, 0, 0};
    return Block("SPCR", body);
}

TSzxBuilder& TSzxBuilder::RamPage(int page, const TByteBuffer& data, bool compressed) {
    TByteBuffer body;
    TByteWriter w(body);
    // Flags word 1 when compressed, then the page byte; this gives the same 3-byte prefix as {1,
    // 0, 5} in the SZX tests.
    w.U16(compressed ? 1 : 0);
    w.U8(static_cast<std::uint8_t>(page));
    w.Bytes(compressed ? Compress(data) : data);
    return Block("RAMP", body);
}

} // namespace snaptest
