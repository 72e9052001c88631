// SPDX-License-Identifier: GPL-3.0-or-later
// PRG snapshots (.prg): header with most registers, 49152 bytes of RAM; the
// rest of the registers sit on the stack inside that RAM.

#include "prgformat.h"

#include "model/bytereader.h"
#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {
// The stack holds 6 bytes (a spare byte, R, F, A, PC) that must lie in RAM.
constexpr unsigned kHighestStack = 65528;
} // namespace

bool LoadPRG(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftPrg, crcText, true, fileSize);
    TByteReader reader(bytes);
    if (!reader.Has(kPrgHeaderSize + k48kMemorySize)) return false;
    TLayoutReader h(*reader.Bytes(kPrgHeaderSize));
    std::span<const std::uint8_t> memory = *reader.Bytes(k48kMemorySize);

    TSnapshotRegisters r;
    r.sp = h.Word(240);
    if (r.sp < kRamStart || r.sp > kHighestStack) return false;
    TLayoutReader stack(memory.subspan(r.sp - kRamStart));
    r.iy = h.Word(220);
    r.ix = h.Word(222);
    r.altDE = h.Word(224);
    r.altBC = h.Word(226);
    r.altHL = h.Word(228);
    r.altF = h.Byte(230);
    r.altA = h.Byte(231);
    r.de = h.Word(232);
    r.bc = h.Word(234);
    r.hl = h.Word(236);
    r.iff2 = static_cast<int>(h.Byte(238) & 1);
    r.i = h.Byte(239);
    r.r = stack.Byte(1);
    r.f = stack.Byte(2);
    r.a = stack.Byte(3);
    r.pc = stack.Word(4);
    r.sp += 6;
    AddRegisterBlocks(file, r);
    AddMemoryBlock(file, memory, kRamStart);
    return true;
}

TFormatResult ReadPrgFile(TSpectrumFile& file, const TReadRequest& request) {
    return SilentReadResult(LoadPRG(file, request.bytes, request.crcText, request.fileSize));
}
