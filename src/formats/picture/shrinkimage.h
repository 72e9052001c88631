// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fitting a picture into a smaller one: block averaging with a light sharpen,
// or a plain stretch where averaging has nothing to work with.

#include "rgbaimage.h"

// Draws source into target at target's size. Both are treated as 24-bit:
// target pixels come out opaque.
void ShrinkImage(const TRgbaImage& source, TRgbaImage& target);
// The same block averages without the sharpen: every target pixel is the
// mean of its source block (a thumbnail, which others scale alike).
void AverageImage(const TRgbaImage& source, TRgbaImage& target);
// Nearest-pixel stretch of source onto target's size.
void StretchImage(const TRgbaImage& source, TRgbaImage& target);
