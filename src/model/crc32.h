// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The common CRC-32 (IEEE 802.3, reflected, initial all ones, final complement).

#include <cstdint>
#include <span>
#include <string>

std::uint32_t Crc32(std::span<const std::uint8_t> data);
// Continues a CRC over more data; start with 0.
std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> data);
// The CRC of two pieces one after the other, from the CRC of each and the
// length of the second: no byte is read again.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);
// 8 upper-case hex digits, or empty when there is no data.
std::string Crc32Text(std::span<const std::uint8_t> data);
