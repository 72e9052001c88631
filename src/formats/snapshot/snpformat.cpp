// SNP snapshots (.snp): 49152 bytes of RAM, then 31 bytes of registers.

#include "snpformat.h"

#include "model/bytereader.h"
#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {

// The interrupt flip-flops are stored inverted: 0 means enabled.
int FlipFlop(unsigned stored) {
    return stored == 0 ? 1 : 0;
}
} // namespace

int LoadSNP(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
            std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftSnp, crcText, true, fileSize);
    TByteReader reader(bytes);
    if (!reader.Has(k48kMemorySize + kSnpTrailerSize)) return ssUnexpectedEnd;
    std::span<const std::uint8_t> memory = *reader.Bytes(k48kMemorySize);
    TLayoutReader t(*reader.Bytes(kSnpTrailerSize));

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
    AddMemoryBlock(file, memory, kRamStart);
    return ssOk;
}

TFormatResult ReadSnpFile(TSpectrumFile& file, const TReadRequest& request) {
    int code = LoadSNP(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SimpleSnapshotMessage(code));
}
