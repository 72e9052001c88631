// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Microdrive cartridge images (.mdr): up to 254 sectors of 543 bytes and a
// write-protection byte. The cartridge's files are put together again from
// their records and become header and data blocks. Read only.

#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kMdrSectors = 254; // a full cartridge
inline constexpr std::size_t kMdrSectorSize = 543;
inline constexpr std::size_t kMdrImageSize = kMdrSectors * kMdrSectorSize + 1;
inline constexpr int kMdrRecordSize = 512;

// The running sum of bytes modulo 255 that every sector part carries.
std::uint8_t MdrChecksum(std::span<const std::uint8_t> bytes);

// The sectors of a cartridge image of size bytes: 1 to 254 sectors followed
// by the write-protection byte (and at most one spare byte after it, which
// some cartridges carry); 0 when no cartridge has that size.
int MdrSectorCount(std::size_t size);

// False when the image's size fits no cartridge (MdrSectorCount is 0).
bool LoadMDR(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             TProgress* progress, std::int64_t fileSize);

TFormatResult ReadMdrFile(TSpectrumFile& file, const TReadRequest& request);
