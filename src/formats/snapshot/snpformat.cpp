// SPDX-License-Identifier: GPL-3.0-or-later
// SNP snapshots (.snp): 49152 bytes of RAM, then 31 bytes of registers.

#include "snpformat.h"

#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {

// The interrupt flip-flops are stored inverted: 0 means enabled.
int FlipFlop(unsigned stored) {
    // Only a stored 0 counts as enabled; any other byte, such as 1 or 255, gives 0.
    return stored == 0 ? 1 : 0;
}

// Reads the 31-byte trailer through t. F comes before A, bytes 2 and 3 are not read, IFF2 sits
// before IFF1, and the last word at 29 ends the trailer at byte 30. IM is taken as stored, with no
// range check.
void AddSnpRegisters(TSpectrumFile& file, const TLayoutReader& t) {
    TSnapshotRegisters r;
    r.f = t.Byte(0);
    r.a = t.Byte(1);
    r.bc = t.Word(4);
    r.de = t.Word(6);
    r.hl = t.Word(8);
    r.pc = t.Word(10);
    r.sp = t.Word(12);
    r.ix = t.Word(14);
    r.iy = t.Word(16);
    r.iff2 = FlipFlop(t.Byte(18));
    r.iff1 = FlipFlop(t.Byte(19));
    r.im = static_cast<int>(t.Byte(20));
    r.r = t.Byte(21);
    r.i = t.Byte(22);
    r.altF = t.Byte(23);
    r.altA = t.Byte(24);
    r.altBC = t.Word(25);
    r.altDE = t.Word(27);
    r.altHL = t.Word(29);
    AddRegisterBlocks(file, r);
}

} // namespace

TSimpleSnapshotResult LoadSNP(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                              std::string_view crcText, std::int64_t fileSize) {
    // AddSnpRegisters is passed as the callback that turns the trailer into register items. The
    // layout gives the format type, the trailer size and 48 KB of memory placed at kRamStart.
    return LoadFixedSnapshot(file, bytes, crcText, fileSize,
                             {ftSnp, kSnpTrailerSize, k48kMemorySize, false, kRamStart},
                             AddSnpRegisters);
}

TFormatResult ReadSnpFile(TSpectrumFile& file, const TReadRequest& request) {
    TSimpleSnapshotResult code = LoadSNP(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SimpleSnapshotMessage(code));
}
