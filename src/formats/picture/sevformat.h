// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SevenUp pictures (SEV): a header giving the picture's size in pixels and a
// frame count, then per frame a colour character map and, in the masked
// layout, a transparent (mask) map of the same size.

#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::string_view kSevSignature{"Sev\0", 4};

enum class TSevResult : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    WrongVersion = 3,
    IllegalHeader = 4,
    MissingHeader = 5,
    MissingImageFormat = 6,
    DuplicateImageFormat = 7,
    IllegalMapOrder = 8,
    NoMap = 9,
    ImageFormatNotFirst = 10,
    WrongPixelSize = 11,
    TooManyMaps = 12,
    UnmatchedMapCount = 13,
    WriteError = 14,
    InternalError = 15,
    FormatMismatch = 16,
    Count,
};

std::string SevMessage(TSevResult code);

// Adds an "IMAGE FORMAT" item and the frames' maps; maps read before an
// error stay in the list.
TSevResult ReadSevFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText);
// Builds a version 0.8 file in out (nothing is appended on failure).
TSevResult WriteSevFile(const TSpectrumFile& file, TByteBuffer& out, bool& notConvertible);

TFormatResult ReadSevFileRequest(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteSevFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest& request);
