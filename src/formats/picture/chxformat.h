#pragma once
// Big character files (CHX): a table of 256 record offsets, one per character
// code, then a record for each present character: its kind (coloured or
// transparent), its size in cells (1..4 by 1..4) and its cells.

#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::string_view kChxSignature{"CHX\0", 4};

enum TChxResult : int {
    chxOk = 0,
    chxReadError = 1,
    chxUnexpectedEnd = 2,
    chxMissingSpace = 3,
    chxInvalidCharacterHeader = 4,
    chxWrongVersion = 5,
    chxMissingHeader = 6,
    chxIllegalSize = 7,
    chxDuplicateCharacter = 8,
    chxIllegalId = 9,
    chxWriteError = 10,
    chxInternalError = 11,
};

std::string ChxMessage(int code);

// Adds one character map per present character, in code order.
int ReadChxFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText);
// Builds the file in out from the list's character maps (nothing is appended on failure).
int WriteChxFile(const TSpectrumFile& file, TByteBuffer& out, bool& notConvertible);

TFormatResult ReadChxFileRequest(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteChxFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest& request);
