// SPDX-License-Identifier: GPL-3.0-or-later
// RAW code files (.raw): header, then the saved bytes.

#include "rawformat.h"

#include "model/bytereader.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {

constexpr std::size_t kAddressSpace = 65536;

// The file holds no registers; these are those of a machine waiting in BASIC.
TSnapshotRegisters BasicRegisters() {
    // The values are fixed and do not depend on the loaded bytes.
    TSnapshotRegisters r;
    r.a = 0x5F;
    r.f = 0x99;
    r.bc = 0x1FF0;
    r.de = 0x5D0C;
    r.hl = 0x5D0E;
    r.altA = 0x00;
    r.altF = 0x44;
    r.altBC = 0x1820;
    r.altDE = 0x0007;
    r.altHL = 0x5CF1;
    r.i = 0x3F;
    r.r = 0x00;
    r.ix = 0x03D4;
    r.iy = 0x5C3A;
    r.sp = 0x5CB2;
    r.pc = 0x1BF4;
    r.im = 1;
    r.iff1 = 1;
    r.iff2 = 1;
    return r;
}

} // namespace

bool LoadRAW(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftRaw, crcText, true, fileSize);
    TByteReader reader(bytes);
    // The header is 9 bytes: a save-type byte, a 16-bit length, a 16-bit start address and 4
    // skipped bytes.
    if (!reader.Has(kRawHeaderSize)) return false;
    unsigned saveType = *reader.U8();
    std::size_t length = *reader.U16();
    unsigned start = *reader.U16();
    reader.Skip(4);
    // The data must end within the address space. Start 40000 with length 30000 gives 70000 and is
    // refused, while an end of exactly 65536 is allowed.
    if (start + length > kAddressSpace) return false;
    // A file shorter than the header's length fails here.
    auto data = reader.Bytes(length);
    if (!data) return false;
    file.AddItem(btCaptionText111, false, {"Save type", DecimalText(saveType)});
    AddMemoryBlock(file, *data, static_cast<int>(start));
    // The made-up registers are appended after the memory block.
    AddRegisterBlocks(file, BasicRegisters());
    return true;
}

TFormatResult ReadRawFile(TSpectrumFile& file, const TReadRequest& request) {
    return SilentReadResult(LoadRAW(file, request.bytes, request.crcText, request.fileSize));
}
