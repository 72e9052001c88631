#include "model/bytereader.h"

bool TByteReader::Seek(std::size_t position) {
    if (position > data_.size()) return false;
    position_ = position;
    return true;
}

bool TByteReader::Skip(std::size_t count) {
    if (!Has(count)) return false;
    position_ += count;
    return true;
}

std::optional<std::uint8_t> TByteReader::U8() {
    if (!Has(1)) return std::nullopt;
    return data_[position_++];
}

std::optional<std::uint16_t> TByteReader::U16() {
    if (!Has(2)) return std::nullopt;
    auto value = static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
    position_ += 2;
    return value;
}

std::optional<std::uint32_t> TByteReader::U24() {
    if (!Has(3)) return std::nullopt;
    std::uint32_t value = data_[position_] | (data_[position_ + 1] << 8) |
                          (static_cast<std::uint32_t>(data_[position_ + 2]) << 16);
    position_ += 3;
    return value;
}

std::optional<std::uint32_t> TByteReader::U32() {
    if (!Has(4)) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | data_[position_ + static_cast<std::size_t>(i)];
    position_ += 4;
    return value;
}

std::optional<std::int32_t> TByteReader::I32() {
    auto value = U32();
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::span<const std::uint8_t>> TByteReader::Bytes(std::size_t count) {
    if (!Has(count)) return std::nullopt;
    auto bytes = data_.subspan(position_, count);
    position_ += count;
    return bytes;
}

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
