// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KOL text, the picture form of the Kolorist painter: an identifier line,
// pixel rows of "0" and "1" (with "*" marking transparent margins and rows),
// then optionally attribute rows and a ULAplus palette as hexadecimal bytes.
// Sections are separated by empty lines; lines end in CR LF.

#include "model/spectrumfile.h"
#include "rgbaimage.h"
#include "ulapalette.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TKolResult : int {
    Ok = 0,
    Transparent = 1,
    BadContent = 2,
    MissingIdentifier = 3,
    PixelsAttributesMismatch = 4,
    PixelWidth = 5,
    InvalidPixels = 6,
    InvalidAttributes = 7,
    InvalidTransparentArea = 8,
    InvalidSize = 9,
    InvalidPalette = 10,
    UnsupportedScreen = 11,
    WriteError = 12,
    ReadError = 13,
    Count,
};

std::string KolMessage(TKolResult code);

inline constexpr std::string_view kKolIdentifier = "Kolorist image";
inline constexpr std::string_view kKolExtendedIdentifier = "Kolorist extended image";

// A 1-bit picture, line by line from the top; a true value is an ink pixel.
struct TBitImage {
    int width = 0;
    int height = 0;
    std::vector<bool> bits;

    bool At(int x, int y) const {
        return bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
    void Set(int x, int y, bool ink) {
        bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] = ink;
    }
};

struct TKolPicture {
    TBitImage pixels;
    TByteBuffer attributes; // all attribute rows joined
    int cellHeight = 8;     // pixel lines per attribute row
    TByteBuffer palette;    // empty or 64 ULAplus bytes
    int leftMargin = 0;
    int rightMargin = 0;
    int topRows = 0;    // transparent rows above the pixels
    int bottomRows = 0; // transparent rows below
    bool noAttributes = true;

    // Only opaque pictures are drawn or placed on maps.
    bool Opaque() const {
        return !noAttributes && leftMargin == 0 && rightMargin == 0 && topRows == 0 &&
               bottomRows == 0;
    }
};

// The lines of a text: LF, CR LF or a lone CR end a line; each line is
// trimmed of blanks and control characters at both ends.
std::vector<std::string_view> SplitTextLines(std::string_view text);
std::string_view TextOf(std::span<const std::uint8_t> bytes);

TKolResult ParseKolText(const std::vector<std::string_view>& lines, TKolPicture& picture);

// The KOL text of a picture; lines end in CR LF. An attribute string that
// fits no cell height of the full size fails with TKolResult::PixelsAttributesMismatch.
TKolResult BuildKolText(const TBitImage& pixels, std::span<const std::uint8_t> attributes,
                        int leftMargin, int rightMargin, int topRows, int bottomRows,
                        std::optional<std::span<const std::uint8_t>> palette, bool withIdentifier,
                        std::string& text);

// The colours of an opaque picture: each pixel line takes its attribute row,
// each byte column its attribute; palette is the 64 colours to use.
std::optional<TRgbaImage> PaintAttributedPicture(const TBitImage& pixels,
                                                 std::span<const std::uint8_t> attributes,
                                                 int cellHeight, const TPaletteColours& palette);
