// SPDX-License-Identifier: GPL-3.0-or-later
// ACH snapshots (.ach): header of single-byte register slots, then 65536 bytes.

#include "achformat.h"

#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

#include <algorithm>
#include <climits>

namespace {

// The memory part is the whole 64 KB address space, so it covers ROM as well as RAM.
constexpr std::size_t kFullMemorySize = 65536;

// Each register has its own slot, and single-byte registers sit 4 bytes apart. Main pairs join two
// slots with the first as high byte: bytes 3Fh at 8 and 10h at 12 give bc = 3F10h. Alternate pairs
// join two adjacent bytes, also high byte first.
void AddAchRegisters(TSpectrumFile& file, const TLayoutReader& h) {
    TSnapshotRegisters r;
    r.a = h.Byte(0);
    r.f = h.Byte(4);
    r.bc = h.Byte(8) << 8 | h.Byte(12);
    r.de = h.Byte(16) << 8 | h.Byte(20);
    r.hl = h.Byte(24) << 8 | h.Byte(28);
    r.pc = h.Word(32);
    r.sp = h.Word(40);
    r.r = h.Byte(148);
    // The mode is a 32-bit slot, clamped to INT_MAX so that the conversion to int cannot overflow.
    r.im = static_cast<int>(std::min<std::uint32_t>(h.Long(164), INT_MAX));
    r.i = h.Byte(190);
    r.iff2 = static_cast<int>(h.Byte(191));
    r.altA = h.Byte(236);
    r.altF = h.Byte(237);
    r.altBC = h.Byte(240) << 8 | h.Byte(241);
    r.altDE = h.Byte(244) << 8 | h.Byte(245);
    r.altHL = h.Byte(246) << 8 | h.Byte(247);
    r.ix = h.Word(248);
    r.iy = h.Word(252);
    AddRegisterBlocks(file, r);
    // The border colour comes from the 32-bit slot at 156 and is appended after the register
    // blocks.
    file.AddItem(btBorderColour, false, {h.Long(156)});
}

} // namespace

TSimpleSnapshotResult LoadACH(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                              std::string_view crcText, std::int64_t fileSize) {
    // The register part comes before the 65536 memory bytes, and that memory is placed at address
    // 0.
    return LoadFixedSnapshot(file, bytes, crcText, fileSize,
                             {ftAch, kAchHeaderSize, kFullMemorySize, true, 0}, AddAchRegisters);
}

TFormatResult ReadAchFile(TSpectrumFile& file, const TReadRequest& request) {
    TSimpleSnapshotResult code = LoadACH(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SimpleSnapshotMessage(code));
}
