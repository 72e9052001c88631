// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KOT text, the map form of the Kolorist painter: a "[Base KOL picture]"
// section holding a KOL text, then map elements, each a "[Map positions]"
// section (a list of "(x,y)" items) followed by a "[Map KOL picture]" section
// holding the element's KOL text. Section headers match in any case.

#include "koltext.h"

#include <string>
#include <string_view>
#include <vector>

// 1..13 are the KOL codes of the base picture, 14..26 those of a map element,
// in the order of TKolResult.
enum class TKotResult : int {
    Ok = 0,
    BaseTransparent = 1,
    BaseBadContent = 2,
    BaseMissingIdentifier = 3,
    BasePixelsAttributesMismatch = 4,
    BasePixelWidth = 5,
    BaseInvalidPixels = 6,
    BaseInvalidAttributes = 7,
    BaseInvalidTransparentArea = 8,
    BaseInvalidSize = 9,
    BaseInvalidPalette = 10,
    BaseUnsupportedScreen = 11,
    BaseWriteError = 12,
    BaseReadError = 13,
    ElementTransparent = 14,
    ElementBadContent = 15,
    ElementMissingIdentifier = 16,
    ElementPixelsAttributesMismatch = 17,
    ElementPixelWidth = 18,
    ElementInvalidPixels = 19,
    ElementInvalidAttributes = 20,
    ElementInvalidTransparentArea = 21,
    ElementInvalidSize = 22,
    ElementInvalidPalette = 23,
    ElementUnsupportedScreen = 24,
    ElementWriteError = 25,
    ElementReadError = 26,
    UnknownSection = 27,
    SecondBase = 28,
    NoBase = 29,
    MissingPositions = 30,
    InvalidPositions = 31,
    MissingBase = 32,
    MissingElement = 33,
    CellHeightMismatch = 34,
    PaletteMismatch = 35,
    BadPosition = 36,
    InternalError = 37,
    Count,
};

// The KOT code for a KOL failure of the base picture or of a map element.
TKotResult BaseKotCode(TKolResult code);
TKotResult ElementKotCode(TKolResult code);

std::string KotMessage(TKotResult code);

struct TMapPosition {
    int x = 0;
    int y = 0;
    bool operator==(const TMapPosition&) const = default;
};

// The items of a position list; nullopt for a "(" without a later ")" or an
// item that is not two decimal integers separated by one comma.
std::optional<std::vector<TMapPosition>> ParsePositionList(std::string_view text);
// "(x,y)" items joined by ",".
std::string PositionListText(const std::vector<TMapPosition>& positions);

// Parses a KOT text. base receives the base picture; with drawElements each
// element is placed on it (pixels and attributes) at each of its positions.
// With a block list the base, each element's position list and each element
// are added as blocks; blocks added before an error stay.
TKotResult ParseKotText(const std::vector<std::string_view>& lines, TKolPicture& base,
                        TSpectrumFile* file, bool drawElements);

// The map drawn: the base with its elements placed, in the base's palette
// when it has one, else in the given colours.
TKotResult DrawKotPicture(std::span<const std::uint8_t> kotBytes, const TPaletteColours& shared,
                          TRgbaImage& image);
