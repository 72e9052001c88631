// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ZX snapshots (KGB and WinSpecEm): the last 132 bytes of ROM and the 48 KB
// of RAM, followed by a register trailer of 202 (KGB) or 194 (WinSpecEm)
// bytes with big-endian words.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::size_t kZxMemorySize = 49284;
inline constexpr std::size_t kZxKgbTrailerSize = 202;
inline constexpr std::size_t kZxWinSpecEmTrailerSize = 194;

// Success or failure only; the format has no messages.
bool LoadZX(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
            std::int64_t fileSize);
TFormatResult ReadZxFile(TSpectrumFile& file, const TReadRequest& request);
