// SPDX-License-Identifier: GPL-3.0-or-later
// SIT snapshots (.sit): 28 bytes of register words, then 65536 bytes.

#include "sitformat.h"

#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {

// The full 64 KB address space, ROM included, loaded at address 0, so the memory block starts at
// the beginning of the memory map.
constexpr std::size_t kFullMemorySize = 65536;

void AddSitRegisters(TSpectrumFile& file, const TLayoutReader& h) {
    TSnapshotRegisters r;
    r.bc = h.Word(0);
    r.de = h.Word(2);
    r.hl = h.Word(4);
    r.f = h.Byte(6);
    r.a = h.Byte(7);
    r.ix = h.Word(8);
    r.iy = h.Word(10);
    r.sp = h.Word(12);
    r.pc = h.Word(14);
    r.r = h.Byte(16);
    r.i = h.Byte(17);
    r.altBC = h.Word(18);
    r.altDE = h.Word(20);
    r.altHL = h.Word(22);
    r.altF = h.Byte(24);
    r.altA = h.Byte(25);
    r.im = static_cast<int>(h.Byte(26));
    AddRegisterBlocks(file, r);
    file.AddItem(btBorderColour, false, {h.Byte(27)});
}

} // namespace

TSimpleSnapshotResult LoadSIT(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                              std::string_view crcText, std::int64_t fileSize) {
    // Registers come first, then the memory. A file shorter than 28 + 65536 = 65564 bytes is an
    // unexpected end.
    return LoadFixedSnapshot(file, bytes, crcText, fileSize,
                             {ftSit, kSitHeaderSize, kFullMemorySize, true, 0}, AddSitRegisters);
}

TFormatResult ReadSitFile(TSpectrumFile& file, const TReadRequest& request) {
    TSimpleSnapshotResult code = LoadSIT(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SimpleSnapshotMessage(code));
}
