// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// BMP files written without any image library: a 24-bit uncompressed
// Windows bitmap, lines stored from the bottom up as the format has them.

#include "rgbaimage.h"

#include <cstdint>
#include <optional>
#include <vector>

// The BMP file of an image; nullopt for an empty image or one too large for
// the format's 32-bit sizes.
std::optional<std::vector<std::uint8_t>> EncodeBmp(const TRgbaImage& image);
