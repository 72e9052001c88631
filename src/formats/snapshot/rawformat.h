// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RAW code files: a 9-byte header (save type, length, start address) and a
// run of memory; shown as a snapshot that returns to BASIC.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::size_t kRawHeaderSize = 9;

// Success or failure only; the format has no messages.
bool LoadRAW(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             std::int64_t fileSize);
TFormatResult ReadRawFile(TSpectrumFile& file, const TReadRequest& request);
