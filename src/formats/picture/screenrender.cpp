// SPDX-License-Identifier: GPL-3.0-or-later
// Screen rendering: each pixel byte with its colour byte, bit 7 leftmost.

#include "screenrender.h"

#include "model/spectrummemory.h"

namespace {

// Colour rows hold 32 bytes, one for each 8-pixel column byte.
constexpr int kColumns = 32;
constexpr std::uint8_t kBlackOnWhite = 56; // the colour of a pixels-only screen

// Gives where the colour byte of pixel byte (y, x) lies, or -1 when the kind has no colour bytes.
// Standard screens share one byte per 8x8 cell, so y=13, x=5 reads row 1, column 5 after the
// pixels. Hi-colour uses the pixel layout itself, and MLT has one row per line.
int ColourOffset(TScreenKind kind, int y, int x) {
    switch (kind) {
    case skStandard:
    case skStandardPalette:
        return kScreenPixelsSize + (y / 8) * kColumns + x;
    case skTimexHiColour:
    case skTimexHiColourPalette:
        return kScreenPixelsSize + ScreenPixelOffset(y, x);
    case skMlt:
    case skMltPalette:
        return kScreenPixelsSize + y * kColumns + x;
    default:
        return -1;
    }
}

// Start of the 64 palette bytes a kind carries after its screen; hi-colour and MLT screens share
// one offset.
int AppendedPaletteOffset(TScreenKind kind) {
    switch (kind) {
    case skStandardPalette:
        return kScreenSize;
    case skTimexHiColourPalette:
    case skMltPalette:
        return kTimexHiColourScreenSize;
    default:
        return -1;
    }
}

} // namespace

bool IsDrawnScreenKind(TScreenKind kind) {
    return kind != skTimexHiRes && kind != skTimexHiResPalette && kind != skIfli;
}

TRgbaImage RenderScreen(std::span<const std::uint8_t> bytes, TScreenKind kind,
                        const TPaletteColours& palette) {
    TRgbaImage image(kScreenWidth, kScreenHeight);
    if (!IsDrawnScreenKind(kind)) return image;
    std::optional<TScreenKindInfo> info = ScreenKindInfo(kind);
    // Checking the full kind length first keeps every pixel, colour and palette read below inside
    // bytes.
    if (!info || bytes.size() < static_cast<std::size_t>(info->length)) return image;

    TPaletteColours colours = palette;
    int paletteOffset = AppendedPaletteOffset(kind);
    if (paletteOffset >= 0)
        colours = PaletteFromUlaPlusBytes(std::span<const std::uint8_t, kPaletteSize>(
            bytes.data() + paletteOffset, kPaletteSize));

    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            std::uint8_t pixels = bytes[static_cast<std::size_t>(ScreenPixelOffset(y, x))];
            int colourOffset = ColourOffset(kind, y, x);
            // Pixels-only screens use attribute 56, whose ink entry is 0 and paper entry is 15.
            std::uint8_t colour =
                colourOffset < 0 ? kBlackOnWhite : bytes[static_cast<std::size_t>(colourOffset)];
            // Palette entries carry only RGB, so the alpha bits are set here.
            std::uint32_t ink = colours[static_cast<std::size_t>(InkEntry(colour))] | kOpaque;
            std::uint32_t paper = colours[static_cast<std::size_t>(PaperEntry(colour))] | kOpaque;
            for (int bit = 0; bit < 8; ++bit)
                image.At(x * 8 + bit, y) = (pixels & (0x80 >> bit)) ? ink : paper;
        }
    }
    return image;
}
