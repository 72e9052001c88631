// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JPEG files written without any image library: baseline JFIF with the
// standard Huffman tables and no chroma subsampling, so the sharp colour
// cells of Spectrum pictures keep their colours as well as JPEG allows.

#include "rgbaimage.h"

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kDefaultJpegQuality = 92;

// The JPEG file of an image at quality 1-100 (the usual IJG scale); nullopt
// for an empty image or one larger than 65535 pixels in a direction.
std::optional<std::vector<std::uint8_t>> EncodeJpeg(const TRgbaImage& image,
                                                    int quality = kDefaultJpegQuality);
