// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the large TZX image the benchmarks read and write.

#include "tzxsamples.h"

#include "model/bytereader.h"

#include <string>

namespace {

// A linear congruential step. It returns bits 8 to 31, so the byte the caller keeps comes from
// bits 8 to 15, not the state's weakest low bits.
std::uint32_t Next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// The length counts flag and checksum too, e.g. a 17-byte header gives 19. It is written in 16 or
// 24 bits, and the checksum starts at the flag and XORs in every data byte.
void Record(TByteWriter& w, bool triple, std::uint8_t flag, const TByteBuffer& data) {
    std::uint32_t length = static_cast<std::uint32_t>(data.size() + 2);
    if (triple)
        w.U24(length);
    else
        w.U16(static_cast<std::uint16_t>(length));
    std::uint8_t checksum = flag;
    for (std::uint8_t b : data) checksum ^= b;
    w.U8(flag);
    w.Bytes(data);
    w.U8(checksum);
}

} // namespace

TByteBuffer MakeLargeTzx(int pairs, int dataSize, std::uint32_t seed) {
    TByteBuffer out;
    out.reserve(static_cast<std::size_t>(pairs) * (static_cast<std::size_t>(dataSize) + 80) + 64);
    TByteWriter w(out);
    // The signature, the 0x1A marker and version 1.20, then a text block (0x30) with its one-byte
    // length.
    w.Text("ZXTape!");
    w.U8(0x1A);
    w.U8(1);
    w.U8(20);
    w.U8(0x30);
    std::string title = "large benchmark tape";
    w.U8(static_cast<std::uint8_t>(title.size()));
    w.Text(title);
    std::uint32_t state = seed;
    TByteBuffer data(static_cast<std::size_t>(dataSize));
    for (int pair = 0; pair < pairs; ++pair) {
        // Each group of eight pairs opens with a group start named "part N" (pairs 0 to 7 are
        // "part 0"). It is closed after pair % 8 == 7, or at the end for a partial last group, so
        // starts and ends always balance.
        if (pair % 8 == 0) {
            std::string name = "part " + std::to_string(pair / 8);
            w.U8(0x21);
            w.U8(static_cast<std::uint8_t>(name.size()));
            w.Text(name);
        }
        std::string name = "block" + std::to_string(pair % 100000);
        // pair % 100000 keeps the name at most "block99999", exactly 10 characters, so resize only
        // pads.
        name.resize(10, ' ');
        TByteBuffer header = {3};
        header.insert(header.end(), name.begin(), name.end());
        for (int v : {dataSize, 32768, 32768}) {
            header.push_back(static_cast<std::uint8_t>(v));
            header.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        for (auto& b : data) b = static_cast<std::uint8_t>(Next(state));
        w.U8(0x10);
        w.U16(1000);
        Record(w, false, 0, header);
        // Data blocks cycle through four cases: pairs 0 and 1 standard, 2 turbo with six timing
        // words, 8 used bits, 500 ms pause and a 24-bit length, 3 the same signal built from a
        // pure tone, a two-pulse sequence and a pure data block. So half are standard, a quarter
        // turbo, a quarter pure data.
        switch (pair % 4) {
        case 0:
        case 1:
            w.U8(0x10);
            w.U16(1000);
            Record(w, false, 255, data);
            break;
        case 2:
            w.U8(0x11);
            for (int v : {2168, 667, 735, 700, 1400, 3223}) w.U16(static_cast<std::uint16_t>(v));
            w.U8(8);
            w.U16(500);
            Record(w, true, 255, data);
            break;
        default:
            w.U8(0x12);
            w.U16(2168);
            w.U16(3223);
            w.U8(0x13);
            w.U8(2);
            w.U16(667);
            w.U16(735);
            w.U8(0x14);
            w.U16(855);
            w.U16(1710);
            w.U8(8);
            w.U16(1000);
            Record(w, true, 255, data);
            break;
        }
        w.U8(0x20);
        // Pause lengths run from 100 to 999 and vary with the pair.
        w.U16(static_cast<std::uint16_t>(100 + pair % 900));
        if (pair % 8 == 7) w.U8(0x22);
    }
    if (pairs % 8 != 0) w.U8(0x22);
    return out;
}
