#pragma once
// KOT text, the map form of the Kolorist painter: a "[Base KOL picture]"
// section holding a KOL text, then map elements, each a "[Map positions]"
// section (a list of "(x,y)" items) followed by a "[Map KOL picture]" section
// holding the element's KOL text. Section headers match in any case.

#include "koltext.h"

#include <string>
#include <string_view>
#include <vector>

enum TKotResult : int {
    kotOk = 0,
    // 1..13: the KOL codes for the base picture; 14..26 those for a map element
    kotUnknownSection = 27,
    kotSecondBase = 28,
    kotNoBase = 29,
    kotMissingPositions = 30,
    kotInvalidPositions = 31,
    kotMissingBase = 32,
    kotMissingElement = 33,
    kotCellHeightMismatch = 34,
    kotPaletteMismatch = 35,
    kotBadPosition = 36,
    kotInternalError = 37,
};

// A map element's KOL code k is KOT code kKotElementOffset + k.
inline constexpr int kKotElementOffset = 13;

std::string KotMessage(int code);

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
int ParseKotText(const std::vector<std::string_view>& lines, TKolPicture& base, TSpectrumFile* file,
                 bool drawElements);

// The map drawn: the base with its elements placed, in the base's palette
// when it has one, else in the given colours.
int DrawKotPicture(std::span<const std::uint8_t> kotBytes, const TPaletteColours& shared,
                   TRgbaImage& image);
