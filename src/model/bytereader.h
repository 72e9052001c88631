// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bounds-checked little-endian reading of a file held in memory, and the
// matching writer. Readers never index the input directly.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The largest number a 16-bit field holds.
inline constexpr int kMaxWord = 0xFFFF;

// Whether value fits a 16-bit field.
constexpr bool IsWord(int value) { return value >= 0 && value <= kMaxWord; }

// The low 16 bits of value, little-endian, into bytes[at] and bytes[at + 1]
// (the caller has made the room: headers of a fixed size).
inline void PutWord(std::span<std::uint8_t> bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Whether bytes begin with the characters of text (a signature).
inline bool StartsWithText(std::span<const std::uint8_t> bytes, std::string_view text) {
    if (bytes.size() < text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (bytes[i] != static_cast<std::uint8_t>(text[i])) return false;
    return true;
}

class TByteReader {
public:
    explicit TByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return data_.size() - position_; }
    bool AtEnd() const { return position_ >= data_.size(); }
    bool Has(std::size_t count) const { return count <= Remaining(); }
    // Moves to an absolute position; false (and no move) beyond the end.
    bool Seek(std::size_t position) {
        if (position > data_.size()) return false;
        position_ = position;
        return true;
    }
    bool Skip(std::size_t count) {
        if (!Has(count)) return false;
        position_ += count;
        return true;
    }

    // Each read fails without moving when the input is too short. Kept
    // inline: every format reader calls them once or more per field.
    std::optional<std::uint8_t> U8() {
        if (!Has(1)) return std::nullopt;
        return data_[position_++];
    }
    std::optional<std::uint16_t> U16() {
        if (!Has(2)) return std::nullopt;
        return static_cast<std::uint16_t>(Little(2));
    }
    std::optional<std::uint32_t> U24() {
        if (!Has(3)) return std::nullopt;
        return Little(3);
    }
    std::optional<std::uint32_t> U32() {
        if (!Has(4)) return std::nullopt;
        return Little(4);
    }
    std::optional<std::int32_t> I32() {
        auto value = U32();
        if (!value) return std::nullopt;
        return static_cast<std::int32_t>(*value);
    }
    std::optional<std::span<const std::uint8_t>> Bytes(std::size_t count) {
        if (!Has(count)) return std::nullopt;
        auto bytes = data_.subspan(position_, count);
        position_ += count;
        return bytes;
    }
    std::optional<std::string> Text(std::size_t count);
    // The rest of the input.
    std::span<const std::uint8_t> Rest() const { return data_.subspan(position_); }
    std::span<const std::uint8_t> Data() const { return data_; }

private:
    // The next width bytes (checked by the caller) as a little-endian number.
    std::uint32_t Little(int width) {
        std::uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | data_[position_ + static_cast<std::size_t>(i)];
        position_ += static_cast<std::size_t>(width);
        return value;
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};

class TByteWriter {
public:
    explicit TByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void U8(std::uint8_t value) { out_.push_back(value); }
    // Inline, as the reader's: writers call them for every field of every block.
    void U16(std::uint16_t value) { LittleEndian<2>(value); }
    void U24(std::uint32_t value) { LittleEndian<3>(value); }
    void U32(std::uint32_t value) { LittleEndian<4>(value); }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void Bytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    void Text(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }
    void Zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }
    std::size_t Size() const { return out_.size(); }
    std::vector<std::uint8_t>& Buffer() { return out_; }

private:
    template <std::size_t Count>
    void LittleEndian(std::uint32_t value) {
        std::uint8_t bytes[Count];
        for (std::size_t i = 0; i < Count; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        out_.insert(out_.end(), bytes, bytes + Count);
    }

    std::vector<std::uint8_t>& out_;
};
