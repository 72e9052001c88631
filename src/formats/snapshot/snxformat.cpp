// SPDX-License-Identifier: GPL-3.0-or-later
// SNX snapshots (.snx): "XSNA" header, then run-length packed RAM.

#include "snxformat.h"

#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {

// Highest stack pointer accepted, one below the 65533 that PopWord allows. Together with the lower
// bound of kRamStart, the range checked before the pop lies within what PopWord accepts.
constexpr unsigned kHighestStack = 65532;

// Whether count more bytes still fit into the 48 KB.
bool Fits(const TByteBuffer& memory, std::size_t count) {
    // Written as a subtraction so the sum cannot wrap; memory.size() never exceeds the limit,
    // because every insert is checked first.
    return count <= k48kMemorySize - memory.size();
}

} // namespace

TSnxResult UnpackSnxMemory(std::span<const std::uint8_t> packed, TByteBuffer& memory) {
    // Cleared first so the buffer holds only this unpack.
    memory.clear();
    memory.reserve(k48kMemorySize);
    TByteReader reader(packed);
    while (!reader.AtEnd()) {
        // The dereference is safe because AtEnd was false.
        unsigned control = *reader.U8();
        std::size_t count;
        bool repeat;
        // One-byte control: the low nibble plus one is the count (1..16). F0h-FFh repeats the next
        // byte, and E0h-EFh copies that many literal bytes. For example, F3h then 55h gives four
        // 55h bytes.
        if (control >= 0xE0) {
            count = (control & 0x0F) + 1;
            repeat = control >= 0xF0;
        } else {
            // Three-byte record: the count is control times 256 plus the next byte, up to DFFFh,
            // and only a flag of FFh means repeat. For example, 01h 00h FFh 00h gives 256 zero
            // bytes.
            auto low = reader.U8();
            auto flag = reader.U8();
            if (!low || !flag) return TSnxResult::UnexpectedEnd;
            count = control * 256 + *low;
            repeat = *flag == 0xFF;
        }
        if (repeat) {
            // The value byte is read before the size check, so a record cut short reports
            // UnexpectedEnd even when it would also overflow.
            auto value = reader.U8();
            if (!value) return TSnxResult::UnexpectedEnd;
            if (!Fits(memory, count)) return TSnxResult::InvalidSize;
            memory.insert(memory.end(), count, *value);
        } else {
            auto literal = reader.Bytes(count);
            if (!literal) return TSnxResult::UnexpectedEnd;
            if (!Fits(memory, count)) return TSnxResult::InvalidSize;
            memory.insert(memory.end(), literal->begin(), literal->end());
        }
    }
    // Input that ends before the memory is full gives InvalidSize. Overshoot is caught earlier, so
    // equality means exactly 48 KB.
    return memory.size() == k48kMemorySize ? TSnxResult::Ok : TSnxResult::InvalidSize;
}

TSnxResult LoadSNX(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    // File info items go in before any check, so they stay even when loading fails.
    AddFileInfoItems(file, ftSnx, crcText, true, fileSize);
    TByteReader reader(bytes);
    // Needs the header plus at least one packed byte; a header alone is UnexpectedEnd.
    if (!reader.Has(kSnxHeaderSize + 1)) return TSnxResult::UnexpectedEnd;
    TLayoutReader h(*reader.Bytes(kSnxHeaderSize));
    if (h.Byte(0) != 'X' || h.Byte(1) != 'S' || h.Byte(2) != 'N' || h.Byte(3) != 'A')
        return TSnxResult::InvalidHeader;
    TByteBuffer memory;
    // Memory is unpacked before any register item is added, so a bad body adds no registers.
    if (TSnxResult code = UnpackSnxMemory(reader.Rest(), memory); code != TSnxResult::Ok)
        return code;

    TSnapshotRegisters r;
    // Bytes 4 and 5 of the header are not read.
    r.i = h.Byte(6);
    r.altHL = h.Word(7);
    r.altDE = h.Word(9);
    r.altBC = h.Word(11);
    r.altF = h.Byte(13);
    r.altA = h.Byte(14);
    r.hl = h.Word(15);
    r.de = h.Word(17);
    r.bc = h.Word(19);
    r.iy = h.Word(21);
    r.ix = h.Word(23);
    // Byte 25 holds IFF1 in bit 0 and IFF2 in bit 2: 04h gives IFF1 0 and IFF2 1.
    r.iff1 = static_cast<int>(h.Byte(25) & 1);
    r.iff2 = static_cast<int>((h.Byte(25) >> 2) & 1);
    r.r = h.Byte(26);
    r.f = h.Byte(27);
    r.a = h.Byte(28);
    r.sp = h.Word(29);
    r.im = static_cast<int>(h.Byte(31));
    if (r.sp < kRamStart || r.sp > kHighestStack) return TSnxResult::InvalidStackPointer;
    // PC is taken from the stack. PopWord reads the word at sp in the 48 KB image and raises sp,
    // so the register items show sp two higher than stored, for example FF00h becomes FF02h. The
    // memory image itself is left as it is.
    r.pc = *PopWord(memory, r.sp);
    AddRegisterBlocks(file, r);
    // The border byte at 32 is stored as read, with no 0..7 check.
    file.AddItem(btBorderColour, false, {h.Byte(32)});
    AddMemoryBlock(file, memory, kRamStart);
    return TSnxResult::Ok;
}

namespace {

constexpr TCodeMessages<TSnxResult> kSnxMessages({
    {TSnxResult::Ok, ""},
    {TSnxResult::InvalidStackPointer, "Invalid stack pointer!"},
    {TSnxResult::InvalidSize, "Invalid uncompressed size!"},
    {TSnxResult::UnexpectedEnd, "Unexpected end of file!"},
    {TSnxResult::ReadError, "File read error!"},
    {TSnxResult::InvalidHeader, "Invalid header!"},
});

} // namespace

std::string SnxMessage(TSnxResult code) {
    return std::string(kSnxMessages[code]);
}

TFormatResult ReadSnxFile(TSpectrumFile& file, const TReadRequest& request) {
    TSnxResult code = LoadSNX(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SnxMessage(code));
}
