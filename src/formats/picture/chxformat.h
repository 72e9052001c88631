// SPDX-License-Identifier: GPL-3.0-or-later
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

enum class TChxResult : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    MissingSpace = 3,
    InvalidCharacterHeader = 4,
    WrongVersion = 5,
    MissingHeader = 6,
    IllegalSize = 7,
    DuplicateCharacter = 8,
    IllegalId = 9,
    WriteError = 10,
    InternalError = 11,
    Count,
};

std::string ChxMessage(TChxResult code);

// Adds one character map per present character, in code order.
TChxResult ReadChxFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText);
// Builds the file in out from the list's character maps (nothing is appended on failure).
TChxResult WriteChxFile(const TSpectrumFile& file, TByteBuffer& out, bool& notConvertible);

TFormatResult ReadChxFileRequest(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteChxFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest& request);
