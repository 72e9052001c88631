#include "simplesnapshot.h"

#include "model/bytereader.h"
#include "model/blocktypes.h"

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
    return ((value & 0xFF) << 8) | (value >> 8);
}

std::uint32_t TLayoutReader::Long(std::size_t offset) const {
    TByteReader reader(part_);
    if (!reader.Seek(offset)) return 0;
    return reader.U32().value_or(0);
}

void AddMemoryBlock(TSpectrumFile& file, std::span<const std::uint8_t> memory, int address) {
    file.AddDataBlock(btStandardData, false, TByteBuffer(memory.begin(), memory.end()), -1);
    file.SetBlockAddress(file.Count() - 1, address);
}

std::string SimpleSnapshotMessage(int code) {
    switch (code) {
    case ssOk:
        return {};
    case ssReadError:
        return "File read error!";
    case ssUnexpectedEnd:
        return "Unexpected end of file!";
    default:
        return "Internal error!";
    }
}

TFormatResult SnapshotReadResult(int code, std::string message) {
    TFormatResult result;
    result.code = TResultCode::OfNumber(code);
    result.ok = code == 0;
    result.message = std::move(message);
    return result;
}

TFormatResult SilentReadResult(bool ok) {
    TFormatResult result;
    result.ok = ok;
    result.code = TResultCode::OfNumber(ok ? 0 : 1);
    return result;
}
