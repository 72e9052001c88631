// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing a Spectrum screen into a 256x192 picture.

#include "rgbaimage.h"
#include "screenkinds.h"
#include "ulapalette.h"

#include <cstdint>
#include <span>

// Offset of the pixel byte of line y (0..191) and column byte x (0..31).
inline constexpr int ScreenPixelOffset(int y, int x) {
    return (y / 64) * 2048 + (y % 8) * 256 + ((y / 8) % 8) * 32 + x;
}

// A 256x192 opaque picture of the screen bytes of a kind; kinds with an
// appended palette use it instead of the given one. The image starts black,
// and stays so for the kinds that are not drawn (Timex hi-res, IFLI) and
// when bytes are shorter than the kind.
TRgbaImage RenderScreen(std::span<const std::uint8_t> bytes, TScreenKind kind,
                        const TPaletteColours& palette);
// Whether RenderScreen draws anything for a kind.
bool IsDrawnScreenKind(TScreenKind kind);
