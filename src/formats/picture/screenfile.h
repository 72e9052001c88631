#pragma once
// Screen files: SCR (a standard 6912-byte screen, optionally followed by 64
// ULAplus palette bytes, or a Timex hi-colour / hi-res screen), MLT (Timex
// hi-colour with one colour row per pixel line) and IFLI (pixels and one
// colour row per two lines). The file's exact size tells its kind.

#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>

enum TScreenFileResult : int {
    srOk = 0,
    srInternalError = 1,
    srMissingScreen = 2,
    srWriteError = 3,
    srReadError = 4,
    srOnlyOneScreen = 5,
    srUnknownSize = 6,
    srPaletteExpected = 7,
};

std::string ScreenFileMessage(int code);

// Adds the blocks of a screen file of the given type; with addFileInfo the
// "FILE TYPE" and "FILE INFO" items come first.
int ReadScreenFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes, bool isMlt,
                   bool addFileInfo, TFileTypeId fileType, std::string_view crcText);

// Appends the screen (and palette) bytes of the list to out; notConvertible
// is set when the list holds blocks a screen file cannot keep.
int WriteScreenFile(const TSpectrumFile& file, TByteBuffer& out, bool isMlt, bool& notConvertible);

// The format table's entries: SCR and IFLI read as not MLT.
TFormatResult ReadScrFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadMltFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadIfliFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteScrFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request);
TFormatResult WriteMltFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request);
