// SPDX-License-Identifier: GPL-3.0-or-later
// Character maps and tiles drawn cell by cell, bit 7 the leftmost pixel.

#include "charcells.h"

#include "blockpicture.h"
#include "model/blocktypes.h"
#include "model/textnumbers.h"

namespace {

constexpr int kFirstPlainCharacter = 33;
constexpr int kLastPlainCharacter = 126;
constexpr int kLastCode = 255;
// Masks have no attributes and are drawn opaque black on opaque white.
constexpr std::uint32_t kMaskInk = PackRgb(0, 0, 0) | kOpaque;
constexpr std::uint32_t kMaskPaper = PackRgb(255, 255, 255) | kOpaque;

// Tile layout: 32 pixel bytes, two per line, then the attributes.
constexpr int kTilePixelBytes = 32;
constexpr int kTileBytesPerLine = 2;
constexpr int kBtileCellHeight = 2;
// A btile attribute covers two pixel lines, so each 8-pixel-wide column of the tile has 16 / 2 = 8
// attributes.
constexpr int kBtileCellsPerColumn = kTileSide / kBtileCellHeight;

void PaintCellByte(TRgbaImage& image, int x, int y, std::uint8_t pixels, std::uint32_t ink,
                   std::uint32_t paper) {
    for (int bit = 0; bit < 8; ++bit)
        image.At(x + bit, y) = (pixels & (0x80 >> bit)) ? ink : paper;
}

std::uint32_t Colour(const TPaletteColours& palette, int entry) {
    // Palette entries are made opaque here, whatever alpha they hold.
    return palette[static_cast<std::size_t>(entry)] | kOpaque;
}

} // namespace

int TileSize(TTileKind kind) {
    switch (kind) {
    case TTileKind::Ctile:
        return kCtileSize;
    case TTileKind::Btile:
        return kBtileSize;
    case TTileKind::Wtile:
        return kWtileSize;
    }
    // Reached only for a value outside the enum's three names.
    return kCtileSize;
}

TBlockTypeId TileBlockType(TTileKind kind) {
    switch (kind) {
    case TTileKind::Ctile:
        return btBifrostCtile;
    case TTileKind::Btile:
        return btNirvanaBtile;
    case TTileKind::Wtile:
        return btNirvanaWtile;
    }
    return btBifrostCtile;
}

// The code 65 gives "A", while 32 (space) and 200 give "[32]" and "[200]"; ParseCharIdText reads
// both forms back.
std::string CharIdText(int code) {
    if (code >= kFirstPlainCharacter && code <= kLastPlainCharacter)
        return std::string(1, static_cast<char>(code));
    return "[" + DecimalText(code) + "]";
}

std::optional<int> ParseCharIdText(std::string_view text) {
    // A single character is always its own byte, so "5" is code 53 and "[" is code 91, not a
    // malformed bracket.
    if (text.size() == 1) return static_cast<std::uint8_t>(text[0]);
    if (text.size() < 3 || text.front() != '[' || text.back() != ']') return std::nullopt;
    std::string_view digits = text.substr(1, text.size() - 2);
    // Only digits may stand between the brackets, so signs and spaces are refused before
    // ParseDecimal sees them; "[]" fails the length test above.
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::optional<std::int64_t> code = ParseDecimal(digits);
    if (!code || *code < 0 || *code > kLastCode) return std::nullopt;
    return static_cast<int>(*code);
}

std::optional<TRgbaImage> DrawCharMap(std::span<const std::uint8_t> bytes, int xChars, int yChars,
                                      bool isMask, const TPaletteColours& palette) {
    if (xChars <= 0 || yChars <= 0) return std::nullopt;
    // The sides are computed in 64 bits: 4 by 3 cells make a 32 by 24 picture.
    const std::int64_t width = std::int64_t{xChars} * kCellSide;
    const std::int64_t height = std::int64_t{yChars} * kCellSide;
    if (!IsDrawablePictureSize(width, height)) return std::nullopt;
    const std::size_t cellBytes = isMask ? kCellPixelBytes : kColourCellBytes;
    // The bytes must be the map exactly: 2 by 3 colour cells need 6 * 9 = 54 bytes, and a 2 by 3
    // mask needs 48.
    if (bytes.size() !=
        cellBytes * static_cast<std::size_t>(xChars) * static_cast<std::size_t>(yChars))
        return std::nullopt;
    TRgbaImage image(static_cast<int>(width), static_cast<int>(height));
    std::size_t offset = 0;
    for (int row = 0; row < yChars; ++row) {
        for (int column = 0; column < xChars; ++column, offset += cellBytes) {
            std::uint32_t ink = kMaskInk;
            std::uint32_t paper = kMaskPaper;
            if (!isMask) {
                // The attribute is the ninth byte of a colour cell, after its eight pixel bytes.
                std::uint8_t attribute = bytes[offset + kCellPixelBytes];
                ink = Colour(palette, InkEntry(attribute));
                paper = Colour(palette, PaperEntry(attribute));
            }
            for (int line = 0; line < kCellSide; ++line)
                PaintCellByte(image, column * kCellSide, row * kCellSide + line,
                              bytes[offset + static_cast<std::size_t>(line)], ink, paper);
        }
    }
    return image;
}

std::optional<TRgbaImage> DrawTile(std::span<const std::uint8_t> bytes, TTileKind kind,
                                   const TPaletteColours& palette) {
    // Wtiles have a size but no drawing here, so that kind is refused.
    if (kind == TTileKind::Wtile || bytes.size() != static_cast<std::size_t>(TileSize(kind)))
        return std::nullopt;
    TRgbaImage image(kTileSide, kTileSide);
    for (int line = 0; line < kTileSide; ++line) {
        for (int half = 0; half < kTileBytesPerLine; ++half) {
            std::size_t attributeOffset =
                kind == TTileKind::Ctile
                    ? static_cast<std::size_t>(kTilePixelBytes + line * kTileBytesPerLine + half)
                    : static_cast<std::size_t>(kTilePixelBytes + half * kBtileCellsPerColumn +
                                               line / kBtileCellHeight);
            std::uint8_t attribute = bytes[attributeOffset];
            // Pixel bytes come two a line, left half first.
            std::uint8_t pixels = bytes[static_cast<std::size_t>(line * kTileBytesPerLine + half)];
            PaintCellByte(image, half * kCellSide, line, pixels,
                          Colour(palette, InkEntry(attribute)),
                          Colour(palette, PaperEntry(attribute)));
        }
    }
    return image;
}
