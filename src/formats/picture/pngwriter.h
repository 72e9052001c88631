// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PNG files written without any image library: 8-bit RGBA, one IDAT chunk
// compressed with zlib, no filtering.

#include "rgbaimage.h"

#include <cstdint>
#include <optional>
#include <vector>

// The PNG file of an image; nullopt for an empty image or when compression fails.
std::optional<std::vector<std::uint8_t>> EncodePng(const TRgbaImage& image);
