// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ULAplus palette files: any file the load dispatch opens (in practice a TAP
// tape) whose first BASIC program, once exploded, is the usual palette loader:
// line 0 "RANDOMIZE USR ((PEEK VAL "23635"+VAL "256"*PEEK VAL "23636")+VAL
// "48"):LOAD "":REM" with a machine-code routine in the REM that switches
// ULAplus on and writes the 64 colour bytes behind it to the palette
// registers, then the line's final 13. The 64 bytes are the palette.

#include "formats/picture/ulapalette.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The loader line up to the palette bytes: line number 0, line length 147,
// the BASIC statements and the machine code.
inline constexpr std::size_t kUlaPaletteLoaderLength = 86;
inline constexpr std::size_t kUlaPaletteProgramLength =
    kUlaPaletteLoaderLength + kUlaPlusPaletteBlockSize + 1;
extern const std::array<std::uint8_t, kUlaPaletteLoaderLength> kUlaPaletteLoader;

inline constexpr std::string_view kUlaPaletteNotATapeMessage =
    "File must be a TAP file containing an ULA Plus palette!";
inline constexpr std::string_view kUlaPaletteNoProgramMessage =
    "File must contain a Basic program block!";
inline constexpr std::string_view kUlaPaletteUnreadableMessage =
    "Error reading Basic program block!";
inline constexpr std::string_view kUlaPaletteWrongLengthMessage =
    "Basic program must have 151 bytes length!";
inline constexpr std::string_view kUlaPaletteNoLoaderMessage =
    "Basic program needs specified palette loader!";
inline constexpr std::string_view kUlaPaletteInternalErrorMessage = "Internal error!";

struct TUlaPaletteFileResult {
    bool ok = false;
    TUlaPlusBytes palette{};
    std::string message; // why the file was refused; empty when ok
};

// Reads the palette out of a whole file's bytes; fileName chooses the reader
// as the Open action would.
TUlaPaletteFileResult ReadUlaPaletteFile(std::span<const std::uint8_t> fileBytes,
                                         std::string_view fileName);

// The palette loader program (151 bytes) that carries palette, as the
// "Program data" a palette file holds.
std::array<std::uint8_t, kUlaPaletteProgramLength>
UlaPaletteLoaderProgram(std::span<const std::uint8_t, kPaletteSize> palette);
