// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GIF files written without any image library: one GIF89a image with a
// global colour table of the picture's own colours, LZW compressed. Spectrum
// pictures never have more than 64 colours, so nothing is lost.

#include "rgbaimage.h"

#include <cstdint>
#include <optional>
#include <vector>

// The GIF file of an image; nullopt for an empty image, one larger than
// 65535 pixels in a direction, or one with more than 256 colours.
std::optional<std::vector<std::uint8_t>> EncodeGif(const TRgbaImage& image);
