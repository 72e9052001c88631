// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturethird.h"

#include <cstdlib>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 64;
constexpr int kBytesPerLine = kWidth / 8;
constexpr int kPixelLineStride = 256; // the next pixel line of a character row
constexpr int kRingWidth = 4;

// Concentric diamonds around the third's centre, squeezed to the wide band.
bool Ink(int x, int y) {
    int distance = std::abs(x - kWidth / 2) / 2 + std::abs(y - kHeight / 2);
    return (distance / kRingWidth) % 2 == 0;
}

} // namespace

TByteBuffer PictureThird() {
    TByteBuffer third(kScreenThirdSize, 0);
    for (int y = 0; y < kHeight; ++y) {
        int line = (y % 8) * kPixelLineStride + (y / 8) * kBytesPerLine;
        for (int x = 0; x < kWidth; ++x)
            if (Ink(x, y)) third[static_cast<std::size_t>(line + x / 8)] |= 0x80 >> (x % 8);
    }
    return third;
}
