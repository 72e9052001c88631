// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Screen files: SCR (a standard 6912-byte screen, optionally followed by 64
// ULAplus palette bytes, or a Timex hi-colour / hi-res screen), MLT (Timex
// hi-colour with one colour row per pixel line) and IFLI (pixels and one
// colour row per two lines). The file's exact size tells its kind.

#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>

enum class TScreenFileResult : int {
    Ok = 0,
    InternalError = 1,
    MissingScreen = 2,
    WriteError = 3,
    ReadError = 4,
    OnlyOneScreen = 5,
    UnknownSize = 6,
    PaletteExpected = 7,
    Count,
};

std::string ScreenFileMessage(TScreenFileResult code);

// Adds the blocks of a screen file of the given type; with addFileInfo the
// "FILE TYPE" and "FILE INFO" items come first.
TScreenFileResult ReadScreenFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                                 bool isMlt, bool addFileInfo, TFileTypeId fileType,
                                 std::string_view crcText);

// Appends the screen (and palette) bytes of the list to out; notConvertible
// is set when the list holds blocks a screen file cannot keep.
TScreenFileResult WriteScreenFile(const TSpectrumFile& file, TByteBuffer& out, bool isMlt,
                                  bool& notConvertible);

// The format table's entries: SCR and IFLI read as not MLT.
TFormatResult ReadScrFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadMltFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadIfliFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteScrFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request);
TFormatResult WriteMltFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request);
