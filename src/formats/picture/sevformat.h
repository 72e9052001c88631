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

enum TSevResult : int {
    sevOk = 0,
    sevReadError = 1,
    sevUnexpectedEnd = 2,
    sevWrongVersion = 3,
    sevIllegalHeader = 4,
    sevMissingHeader = 5,
    sevMissingImageFormat = 6,
    sevDuplicateImageFormat = 7,
    sevIllegalMapOrder = 8,
    sevNoMap = 9,
    sevImageFormatNotFirst = 10,
    sevWrongPixelSize = 11,
    sevTooManyMaps = 12,
    sevUnmatchedMapCount = 13,
    sevWriteError = 14,
    sevInternalError = 15,
    sevFormatMismatch = 16,
};

std::string SevMessage(int code);

// Adds an "IMAGE FORMAT" item and the frames' maps; maps read before an
// error stay in the list.
int ReadSevFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText);
// Builds a version 0.8 file in out (nothing is appended on failure).
int WriteSevFile(const TSpectrumFile& file, TByteBuffer& out, bool& notConvertible);

TFormatResult ReadSevFileRequest(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteSevFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest& request);
