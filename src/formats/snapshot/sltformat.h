// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SLT files: a Z80 snapshot (version 2 or 3) followed by "SLT", a table of
// level data and loading screens, and their packed data. Read only.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class TSltResult : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    NoSnapshot = 3,
    UncompressError = 4,
    InvalidSignature = 5,
    Count,
};

// The most bytes one level or screen may unpack to: these files target a
// 128K machine, so anything near this limit is a broken file.
inline constexpr std::size_t kMaxSltLevelSize = 4 * 1024 * 1024;

TSltResult LoadSLT(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, std::int64_t fileSize);
std::string SltMessage(TSltResult code);

TFormatResult ReadSltFile(TSpectrumFile& file, const TReadRequest& request);
