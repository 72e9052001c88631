// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The central directory at the end of a ZIP archive, read for what the
// archive library does not pass on: each member's stored CRC-32, so that the
// archive dialog shows it without unpacking anything.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TZipDirectoryEntry {
    std::string name; // as stored (the bytes of the name field)
    std::uint32_t crc = 0;
};

// The entries of the central directory, in its order; none when the bytes
// hold no central directory that reads back whole.
std::vector<TZipDirectoryEntry> ReadZipDirectory(std::span<const std::uint8_t> bytes);
