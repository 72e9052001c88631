// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PRG snapshots (SpecEm): a 256-byte header followed by the 48 KB of RAM from
// 4000h; R, AF and PC are kept on the stack.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::size_t kPrgHeaderSize = 256;

// Success or failure only; the format has no messages.
bool LoadPRG(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             std::int64_t fileSize);
TFormatResult ReadPrgFile(TSpectrumFile& file, const TReadRequest& request);
