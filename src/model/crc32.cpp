#include "crc32.h"

#include "textnumbers.h"

#include <libdeflate.h>
#include <zlib.h>

std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> data) {
    // libdeflate's CRC-32 is the same polynomial and conventions, folded with
    // carry-less multiplication where the processor has it: many times faster
    // than zlib's, which matters because every block and every file loaded
    // is checksummed.
    // libdeflate takes a null buffer as a request for the initial value, so
    // an empty piece (whose data may be null) must leave the CRC alone.
    if (data.empty()) return crc;
    return libdeflate_crc32(crc, data.data(), data.size());
}

std::uint32_t Crc32(std::span<const std::uint8_t> data) { return Crc32Update(0, data); }

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    return static_cast<std::uint32_t>(
        crc32_combine64(first, second, static_cast<z_off64_t>(secondLength)));
}

std::string Crc32Text(std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    return HexText(Crc32(data), 8);
}
