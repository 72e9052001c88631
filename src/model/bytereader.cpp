#include "model/bytereader.h"

std::optional<std::string> TByteReader::Text(std::size_t count) {
    auto bytes = Bytes(count);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void TByteWriter::U16(std::uint16_t value) {
    out_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void TByteWriter::U24(std::uint32_t value) {
    for (int i = 0; i < 3; ++i) out_.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

void TByteWriter::U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}
