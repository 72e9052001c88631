// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SP snapshots (the SPECTRUM emulator): a 38-byte header starting with "SP",
// the memory length and start address and the registers, followed by 16 KB
// or 48 KB of RAM.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class TSpResult : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    BadPageSize = 3,
    BadSignature = 4,
    MemoryPastEnd = 5, // start address plus length beyond FFFFh
    Count,
};

inline constexpr std::size_t kSpHeaderSize = 38;

TSpResult LoadSP(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
                 std::int64_t fileSize);
std::string SpMessage(TSpResult code);
TFormatResult ReadSpFile(TSpectrumFile& file, const TReadRequest& request);
