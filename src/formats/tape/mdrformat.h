#pragma once
// Microdrive cartridge images (.mdr): 254 sectors of 543 bytes and a
// write-protection byte. The cartridge's files are put together again from
// their records and become header and data blocks. Read only.

#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kMdrSectors = 254;
inline constexpr std::size_t kMdrSectorSize = 543;
inline constexpr std::size_t kMdrImageSize = kMdrSectors * kMdrSectorSize + 1;
inline constexpr int kMdrRecordSize = 512;

// Block types of microdrive items.
// The running sum of bytes modulo 255 that every sector part carries.
std::uint8_t MdrChecksum(std::span<const std::uint8_t> bytes);

// False when the image is not exactly kMdrImageSize bytes.
bool LoadMDR(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             TProgress* progress, std::int64_t fileSize);

TFormatResult ReadMdrFile(TSpectrumFile& file, const TReadRequest& request);
