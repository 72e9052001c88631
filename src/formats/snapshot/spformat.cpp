// SPDX-License-Identifier: GPL-3.0-or-later
// SP snapshots (.sp): "SP", length, start, registers, status word, memory.

#include "spformat.h"

#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {

constexpr std::size_t kAddressSpace = 65536;

// Bit 3 set means IM 0 whatever bit 1 says; otherwise bit 1 chooses IM 2 over IM 1. So 0Ah gives
// 0, 02h gives 2 and 00h gives 1.
int InterruptMode(unsigned status) {
    if (status & 8) return 0;
    return (status & 2) ? 2 : 1;
}

} // namespace

TSpResult LoadSP(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
                 std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftSp, crcText, true, fileSize);
    TByteReader reader(bytes);
    // The whole 38-byte header must be present before any field is read.
    if (!reader.Has(kSpHeaderSize)) return TSpResult::UnexpectedEnd;
    TLayoutReader h(*reader.Bytes(kSpHeaderSize));
    if (h.Byte(0) != 'S' || h.Byte(1) != 'P') return TSpResult::BadSignature;
    std::size_t length = h.Word(2);
    unsigned start = h.Word(4);
    // Only 16384 or 49152 bytes are accepted.
    if (length != kRamPageSize && length != k48kMemorySize) return TSpResult::BadPageSize;
    // The memory must fit the address space it is shown at.
    if (start + length > kAddressSpace) return TSpResult::MemoryPastEnd;
    // Bytes after the memory are not read.
    auto memory = reader.Bytes(length);
    if (!memory) return TSpResult::UnexpectedEnd;

    TSnapshotRegisters r;
    r.bc = h.Word(6);
    r.de = h.Word(8);
    r.hl = h.Word(10);
    r.f = h.Byte(12);
    r.a = h.Byte(13);
    r.ix = h.Word(14);
    r.iy = h.Word(16);
    r.altBC = h.Word(18);
    r.altDE = h.Word(20);
    r.altHL = h.Word(22);
    r.altF = h.Byte(24);
    r.altA = h.Byte(25);
    r.r = h.Byte(26);
    r.i = h.Byte(27);
    r.sp = h.Word(28);
    r.pc = h.Word(30);
    // The status word sits at 36. Bytes 32, 33 and 35 are not read, and byte 34 is the border.
    unsigned status = h.Word(36);
    // Status bit 0 is IFF1, bit 2 is IFF2, and bit 5 is the flashing flag shown below.
    r.iff1 = static_cast<int>(status & 1);
    r.iff2 = static_cast<int>((status >> 2) & 1);
    r.im = InterruptMode(status);
    AddRegisterBlocks(file, r);
    // Shown as "16k" or "48k", from the length divided by 1024.
    file.AddItem(btHardwareType, false,
                 {DecimalText(static_cast<std::int64_t>(length / 1024)) + "k"});
    file.AddItem(btBorderColour, false, {h.Byte(34)});
    file.AddItem(btCaptionText109, false, {"Flashing?", YesNoText((status & 0x20) != 0)});
    // The memory is placed at the start address from the header, not at a fixed address.
    AddMemoryBlock(file, *memory, static_cast<int>(start));
    return TSpResult::Ok;
}

namespace {

constexpr TCodeMessages<TSpResult> kSpMessages({
    {TSpResult::Ok, ""},
    {TSpResult::ReadError, "File read error!"},
    {TSpResult::UnexpectedEnd, "Unexpected end of file!"},
    {TSpResult::BadPageSize, "Bad RAM page size (must be 16k or 48k)!"},
    {TSpResult::BadSignature, "Bad signature!"},
    {TSpResult::MemoryPastEnd, "Invalid start address!"},
});

} // namespace

std::string SpMessage(TSpResult code) {
    return std::string(kSpMessages[code]);
}

TFormatResult ReadSpFile(TSpectrumFile& file, const TReadRequest& request) {
    TSpResult code = LoadSP(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SpMessage(code));
}
