// SPDX-License-Identifier: GPL-3.0-or-later
#include "simplesnapshot.h"

#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/codemessages.h"

// Each read builds a fresh reader over part_, so offsets count from the start of the part and
// reads are independent. An offset past the end, or too few bytes, gives 0. For example, Word(33)
// on a 34-byte part gives 0.
unsigned TLayoutReader::Byte(std::size_t offset) const {
    TByteReader reader(part_);
    if (!reader.Seek(offset)) return 0;
    return reader.U8().value_or(0);
}

unsigned TLayoutReader::Word(std::size_t offset) const {
    TByteReader reader(part_);
    if (!reader.Seek(offset)) return 0;
    return reader.U16().value_or(0);
}

unsigned TLayoutReader::WordBE(std::size_t offset) const {
    unsigned value = Word(offset);
    // The two bytes of Word's result are swapped, so 1234h becomes 3412h. A failed read stays 0.
    return ((value & 0xFF) << 8) | (value >> 8);
}

std::uint32_t TLayoutReader::Long(std::size_t offset) const {
    TByteReader reader(part_);
    if (!reader.Seek(offset)) return 0;
    return reader.U32().value_or(0);
}

// The memory is copied into the block's own buffer. The address is then set on the block just
// appended, the last one.
void AddMemoryBlock(TSpectrumFile& file, std::span<const std::uint8_t> memory, int address) {
    file.AddDataBlock(btStandardData, false, TByteBuffer(memory.begin(), memory.end()), -1);
    file.SetBlockAddress(file.Count() - 1, address);
}

namespace {

constexpr TCodeMessages<TSimpleSnapshotResult> kSimpleSnapshotMessages({
    {TSimpleSnapshotResult::Ok, ""},
    {TSimpleSnapshotResult::ReadError, "File read error!"},
    {TSimpleSnapshotResult::UnexpectedEnd, "Unexpected end of file!"},
});

} // namespace

std::string SimpleSnapshotMessage(TSimpleSnapshotResult code) {
    return std::string(kSimpleSnapshotMessages[code]);
}

TSimpleSnapshotResult LoadFixedSnapshot(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                                        std::string_view crcText, std::int64_t fileSize,
                                        const TFixedSnapshotLayout& layout,
                                        TRegisterPartReader readRegisters) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, layout.fileType, crcText, true, fileSize);
    TByteReader reader(bytes);
    // One size check covers both parts, so neither dereference below can be empty. Bytes past the
    // two parts are ignored.
    if (!reader.Has(layout.registerPartSize + layout.memorySize))
        return TSimpleSnapshotResult::UnexpectedEnd;
    std::span<const std::uint8_t> registers, memory;
    if (layout.registersFirst) {
        registers = *reader.Bytes(layout.registerPartSize);
        memory = *reader.Bytes(layout.memorySize);
    } else {
        memory = *reader.Bytes(layout.memorySize);
        registers = *reader.Bytes(layout.registerPartSize);
    }
    // Register items are added before the memory block.
    readRegisters(file, TLayoutReader(registers));
    AddMemoryBlock(file, memory, layout.memoryAddress);
    return TSimpleSnapshotResult::Ok;
}

TFormatResult SnapshotReadResult(TResultCode code, std::string message) {
    TFormatResult result;
    result.code = code;
    // ok holds exactly when the code equals the value-initialised TResultCode. The message is kept
    // either way.
    result.ok = code == TResultCode{};
    result.message = std::move(message);
    return result;
}

TFormatResult SilentReadResult(bool ok) {
    TFormatResult result;
    result.ok = ok;
    // No message is set, because these formats only report success or failure.
    result.code = ok ? TPlainResult::Ok : TPlainResult::Failed;
    return result;
}
