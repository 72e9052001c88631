// SPDX-License-Identifier: GPL-3.0-or-later
// Shrinking by block averages. A target column takes
// floor(c*(i+1)) - floor(c*i) source columns with c = source / target width
// (rows alike); each pixel is the average of its block, then inner pixels
// are sharpened against their four diagonal neighbours.

#include "shrinkimage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint64_t kAverageScale =
    65525; // the averaging factor is floor(65525 / n), then >> 16
constexpr int kSharpenCentre = 12;
constexpr int kSharpenDivisor = 8;

// Source bounds of each of count target cells over size source pixels;
// empty when a cell would get no source pixel.
std::vector<int> CellBounds(int size, int count) {
    std::vector<int> bounds(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i)
        bounds[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<std::int64_t>(size) * i / count);
    for (int i = 0; i < count; ++i)
        if (bounds[static_cast<std::size_t>(i) + 1] <= bounds[static_cast<std::size_t>(i)])
            return {};
    return bounds;
}

std::uint32_t Channel(std::uint32_t colour, int shift) {
    return (colour >> shift) & 0xFF;
}

void Sharpen(TRgbaImage& image) {
    for (int y = 1; y + 1 < image.height; ++y) {
        for (int x = 1; x + 1 < image.width; ++x) {
            std::uint32_t centre = image.At(x, y);
            std::uint32_t result = kOpaque;
            for (int shift : {0, 8, 16}) {
                int value = kSharpenCentre * static_cast<int>(Channel(centre, shift)) -
                            static_cast<int>(Channel(image.At(x - 1, y - 1), shift)) -
                            static_cast<int>(Channel(image.At(x + 1, y - 1), shift)) -
                            static_cast<int>(Channel(image.At(x - 1, y + 1), shift)) -
                            static_cast<int>(Channel(image.At(x + 1, y + 1), shift));
                value = std::clamp(value / kSharpenDivisor, 0, 255);
                result |= static_cast<std::uint32_t>(value) << shift;
            }
            image.At(x, y) = result;
        }
    }
}

} // namespace

void StretchImage(const TRgbaImage& source, TRgbaImage& target) {
    if (target.Empty()) return;
    if (source.Empty()) {
        std::fill(target.pixels.begin(), target.pixels.end(), kOpaque);
        return;
    }
    for (int y = 0; y < target.height; ++y) {
        int sy = static_cast<int>(static_cast<std::int64_t>(y) * source.height / target.height);
        for (int x = 0; x < target.width; ++x) {
            int sx = static_cast<int>(static_cast<std::int64_t>(x) * source.width / target.width);
            target.At(x, y) = source.At(sx, sy) | kOpaque;
        }
    }
}

namespace {

// Block averages of source into target; false when target was stretched
// instead (no smaller in either direction, or a cell without a source pixel).
bool AverageBlocks(const TRgbaImage& source, TRgbaImage& target) {
    if (source.Empty() || target.Empty() ||
        (target.width >= source.width && target.height >= source.height)) {
        StretchImage(source, target);
        return false;
    }
    std::vector<int> columns = CellBounds(source.width, target.width);
    std::vector<int> rows = CellBounds(source.height, target.height);
    // A target wider or higher than the source leaves cells without a source
    // pixel; averaging would divide by zero there.
    if (columns.empty() || rows.empty()) {
        StretchImage(source, target);
        return false;
    }
    for (int ty = 0; ty < target.height; ++ty) {
        int y0 = rows[static_cast<std::size_t>(ty)], y1 = rows[static_cast<std::size_t>(ty) + 1];
        for (int tx = 0; tx < target.width; ++tx) {
            int x0 = columns[static_cast<std::size_t>(tx)],
                x1 = columns[static_cast<std::size_t>(tx) + 1];
            std::uint64_t sums[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    std::uint32_t colour = source.At(x, y);
                    sums[0] += Channel(colour, 0);
                    sums[1] += Channel(colour, 8);
                    sums[2] += Channel(colour, 16);
                }
            std::uint64_t count =
                static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            std::uint64_t factor = kAverageScale / count;
            std::uint32_t result = kOpaque;
            for (int c = 0; c < 3; ++c)
                result |= static_cast<std::uint32_t>(
                              std::min<std::uint64_t>((sums[c] * factor) >> 16, 255))
                          << (8 * c);
            target.At(tx, ty) = result;
        }
    }
    return true;
}

} // namespace

void AverageImage(const TRgbaImage& source, TRgbaImage& target) {
    AverageBlocks(source, target);
}

void ShrinkImage(const TRgbaImage& source, TRgbaImage& target) {
    if (AverageBlocks(source, target) && target.height > 2) Sharpen(target);
}
