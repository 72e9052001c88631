// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CP/M directory of +3, PCW and CPC disks: 32-byte entries of user
// number, 8.3 name with attribute bits, extent number (byte 12 plus 32 times
// byte 14), the bytes used in the last record (byte 13, 0 for a full
// record), the record count of the last logical extent (byte 15) and 16
// 8-bit or 8 16-bit block numbers. One entry covers extent mask + 1 logical
// extents of 16 KB.

#include "dskfile.h"
#include "dskimage.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::size_t kDirectoryEntrySize = 32;
inline constexpr std::uint8_t kFreeUser = 0xE5;
inline constexpr std::uint8_t kLabelUser = 0x20;
inline constexpr int kMaxUser = 15;
inline constexpr int kRecordBytes = 128;
inline constexpr int kRecordsPerExtent = 128;

using TDirectoryEntry = std::array<std::uint8_t, kDirectoryEntrySize>;

struct TDecodedEntry {
    int user = 0;
    std::string name; // 11 characters, attribute bits removed
    bool readOnly = false, system = false, archive = false;
    int extent = 0;          // logical extent number
    int lastRecordBytes = 0; // 0: the last record is full
    int records = 0;         // in the last logical extent of the entry
    std::vector<int> blocks; // listed block numbers, zeros left out
};

TDecodedEntry DecodeEntry(std::span<const std::uint8_t> entry, const TDSKDirectoryLayout& layout);
// Whether the slot holds a file entry (user 0-15 with an extent byte below 32).
bool IsFileEntry(std::span<const std::uint8_t> entry);
// The first slot when it carries the disk format record rather than an entry.
bool IsSpecificationSlot(std::span<const std::uint8_t> directory, int slot);
// The entries of a file of length bytes kept in the given blocks, in extent
// order. Byte 13 holds the bytes of the last record only when exactLength
// asks for it; +3DOS leaves it 0 and keeps the length in the file's header.
std::vector<TDirectoryEntry> EncodeFileEntries(const TDSKFile& file, const std::vector<int>& blocks,
                                               std::size_t length, bool exactLength,
                                               const TDSKDirectoryLayout& layout);
// Directory entries a file of that many blocks needs (at least one).
int EntriesNeeded(int blockCount, const TDSKDirectoryLayout& layout);
