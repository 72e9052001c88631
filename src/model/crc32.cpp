// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Combining is one carry-less product once the operator for a length is
    // known, but working that operator out takes one per bit of the length.
    // A list's blocks come in few lengths, so the last operators are kept.
    struct TKeptOperator {
        std::uint64_t length = ~std::uint64_t{0};
        uLong op = 0;
    };
    constexpr std::size_t kKeptOperators = 16;
    thread_local TKeptOperator kept[kKeptOperators];
    TKeptOperator& slot = kept[(secondLength ^ (secondLength >> 4)) % kKeptOperators];
    if (slot.length != secondLength) {
        slot.op = crc32_combine_gen64(static_cast<z_off64_t>(secondLength));
        slot.length = secondLength;
    }
    return static_cast<std::uint32_t>(crc32_combine_op(first, second, slot.op));
}

std::string Crc32Text(std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    return HexText(Crc32(data), 8);
}
