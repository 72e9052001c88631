#include "crc32.h"

#include "textnumbers.h"

#include <zlib.h>

#include <algorithm>

std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> data) {
    // zlib's CRC-32 is the same polynomial and conventions, and several times
    // faster than a byte-wise table; large files are fed in pieces zlib's
    // length type can hold.
    uLong value = crc;
    while (!data.empty()) {
        std::size_t piece = std::min<std::size_t>(data.size(), 1u << 30);
        value = crc32(value, data.data(), static_cast<uInt>(piece));
        data = data.subspan(piece);
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t Crc32(std::span<const std::uint8_t> data) { return Crc32Update(0, data); }

std::string Crc32Text(std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    return HexText(Crc32(data), 8);
}
