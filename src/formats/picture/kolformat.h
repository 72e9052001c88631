// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KOL picture files of the Kolorist painter: read whole into one picture
// block; written from a KOL picture block, or from the list's screen turned
// into KOL text. Also the drawing of a KOL picture block.

#include "koltext.h"
#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The whole file as one "KOL-picture" block; the text is checked only when drawn.
TKolResult ReadKolFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText);

// The KOL text the list gives from startIndex on: the first picture block
// there when it is a KOL picture, else the list's screen converted. usedIndex
// is that picture block (-1 when the screen was used).
TKolResult KolOutput(const TSpectrumFile& file, int startIndex, std::string& text, int& usedIndex,
                     bool& notConvertible);
// The KOL text of screen bytes of a kind (see screenkinds.h), without
// margins; a Timex hi-res screen is refused with TKolResult::UnsupportedScreen.
TKolResult ScreenKolText(std::span<const std::uint8_t> screen, bool isMlt, std::string& text);
// A KOL file of the list (nothing is appended on failure).
TKolResult WriteKolFile(const TSpectrumFile& file, int startIndex, TByteBuffer& out, int& usedIndex,
                        bool& notConvertible);

// An opaque KOL picture in its own size and colours: its palette when it has
// one, else the given colours.
TKolResult DrawKolPicture(std::span<const std::uint8_t> kolBytes, const TPaletteColours& shared,
                          TRgbaImage& image);

TFormatResult ReadKolFileRequest(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteKolFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest& request);
