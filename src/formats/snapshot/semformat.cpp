// SPDX-License-Identifier: GPL-3.0-or-later
// SEM snapshots (.sem): signature, memory, registers, POKE, speed factor.

#include "semformat.h"

#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {

// The signature is 6 bytes, including the leading 05h byte, and is compared as text.
constexpr std::string_view kSignature = "\x05SPEC1";

// The code for an optional tail part that is not all there: nothing left
// means the file simply ends, a partial part is a damaged read.
TSemResult TailCode(const TByteReader& reader) {
    // For example, one byte left where a 4-byte POKE is due gives ReadError, while no bytes left
    // gives UnexpectedEnd.
    return reader.AtEnd() ? TSemResult::UnexpectedEnd : TSemResult::ReadError;
}

} // namespace

TSemResult LoadSEM(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftSem, crcText, true, fileSize);
    TByteReader reader(bytes);
    // A file too short even for the signature counts as a cut-short file, not a bad header.
    if (!reader.Has(kSemSignatureSize)) return TSemResult::UnexpectedEnd;
    if (*reader.Text(kSemSignatureSize) != kSignature) return TSemResult::InvalidHeader;
    // Memory and registers are checked together, so both dereferences below always have their
    // bytes.
    if (!reader.Has(k48kMemorySize + kSemRegistersSize)) return TSemResult::UnexpectedEnd;
    std::span<const std::uint8_t> memory = *reader.Bytes(k48kMemorySize);
    TLayoutReader s(*reader.Bytes(kSemRegistersSize));

    // Every register has a 2-byte slot. 8-bit registers take the low byte of their slot, while I,
    // R and the mode fields are read as whole words.
    TSnapshotRegisters r;
    r.f = s.Byte(0);
    r.a = s.Byte(1);
    r.bc = s.Word(2);
    r.de = s.Word(4);
    r.hl = s.Word(6);
    r.altF = s.Byte(8);
    r.altA = s.Byte(9);
    r.altBC = s.Word(10);
    r.altDE = s.Word(12);
    r.altHL = s.Word(14);
    r.pc = s.Word(16);
    r.sp = s.Word(18);
    r.ix = s.Word(20);
    r.iy = s.Word(22);
    r.i = s.Word(24);
    r.r = s.Word(26);
    r.iff1 = static_cast<int>(s.Word(28));
    r.iff2 = static_cast<int>(s.Word(30));
    r.im = static_cast<int>(s.Word(32));
    AddRegisterBlocks(file, r);

    TSemResult code = TSemResult::Ok;
    // The POKE is 4 bytes: a 16-bit address, then a 16-bit value.
    if (reader.Has(4)) {
        unsigned address = *reader.U16();
        unsigned value = *reader.U16();
        file.AddItem(btPokeItem, false, {address, value});
    } else {
        code = TailCode(reader);
        // The leftover bytes are skipped so that the speed factor is not read from a partial POKE.
        reader.Skip(reader.Remaining());
    }
    if (code == TSemResult::Ok) {
        // The speed factor is read only after a complete POKE. A failed 16-bit read here gives
        // UnexpectedEnd or ReadError through TailCode.
        if (auto speed = reader.U16())
            file.AddItem(btCaptionNumber, false, {"Speed factor", *speed});
        else
            code = TailCode(reader);
    }
    // The memory block is appended even when the tail failed, always after the register, POKE and
    // speed items.
    AddMemoryBlock(file, memory, kRamStart);
    return code;
}

namespace {

// Each result code except Count maps to its text. Ok maps to an empty message.
constexpr TCodeMessages<TSemResult> kSemMessages({
    {TSemResult::Ok, ""},
    {TSemResult::ReadError, "File read error!"},
    {TSemResult::UnexpectedEnd, "Unexpected end of file!"},
    {TSemResult::InvalidHeader, "Invalid header!"},
});

} // namespace

std::string SemMessage(TSemResult code) {
    return std::string(kSemMessages[code]);
}

TFormatResult ReadSemFile(TSpectrumFile& file, const TReadRequest& request) {
    TSemResult code = LoadSEM(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SemMessage(code));
}
