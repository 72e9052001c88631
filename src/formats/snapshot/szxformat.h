// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SZX snapshots: "ZXST", version and machine, then tagged blocks (4-character
// ID and 32-bit length) for the processor, the ports, the RAM pages and the
// peripherals, many of them zlib-compressed. Read only.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kSzxMachineCount = 17;

struct TSzxMachine {
    std::string_view text;
    int memoryClass;
};
// Machine ID 0..16; nothing outside.
const TSzxMachine* SzxMachine(int id);

// Appends the file information items and the snapshot; false when the file
// is refused. Blocks appended before a refusal stay.
bool LoadSZX(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             std::int64_t fileSize);

TFormatResult ReadSzxFile(TSpectrumFile& file, const TReadRequest& request);
