// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 128-byte +3DOS file header ("PLUS3DOS", 1Ah, issue, version, file
// length with the header, the tape-header part, checksum in byte 127) and
// the header blocks (types 133-141) that carry it in the block list: 12 bytes
// of name ("NAME    .EXT"), the 128-byte header, and for a file outside user
// area 0 one more byte with its user number.

#include "diskmessages.h"
#include "dskfile.h"
#include "model/spectrumfile.h"

#include "model/blocktypes.h"

#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::size_t kPlus3dosHeaderSize = 128;
inline constexpr std::size_t kNameRecordSize = 12;
inline constexpr std::size_t kHeaderBlockSize = kNameRecordSize + kPlus3dosHeaderSize;

bool IsPlus3dosHeaderType(int type);
bool HasPlus3dosHeader(std::span<const std::uint8_t> content);
// Sum of bytes 0-126 modulo 256.
std::uint8_t Plus3dosChecksum(std::span<const std::uint8_t> header);
// The file length of bytes 11-14.
std::uint32_t Plus3dosFileLength(std::span<const std::uint8_t> header);
// Whether a file's content begins with a sound +3DOS header (checksum right)
// whose file length is the content's: the header alone then tells its length.
bool Plus3dosHeaderGivesLength(std::span<const std::uint8_t> content);

// Appends the header block (or the HEADERLESS block) of a disk file and then
// its data block, as the DSK reader lists files.
void AddDSKFileBlocks(TSpectrumFile& file, const TDSKFile& diskFile);

// A disk file rebuilt from the header block at headerIndex and the body after
// it; nextIndex is set past the body. Returns 0 or a disk message code.
TDiskCode CollectPlus3dosFile(const TSpectrumFile& file, int headerIndex, TDSKFile& collected,
                              int& nextIndex);
