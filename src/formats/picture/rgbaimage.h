// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain picture in memory: 32-bit pixels, red in bits 0-7, green in bits
// 8-15, blue in bits 16-23 and alpha in bits 24-31, so that the bytes of a
// pixel lie in memory as R, G, B, A on the little-endian machines we build for.

#include <cstdint>
#include <vector>

inline constexpr std::uint32_t kOpaque = 0xFF000000u;

inline constexpr std::uint32_t PackRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
inline constexpr std::uint32_t RedOf(std::uint32_t colour) {
    return colour & 0xFF;
}
inline constexpr std::uint32_t GreenOf(std::uint32_t colour) {
    return (colour >> 8) & 0xFF;
}
inline constexpr std::uint32_t BlueOf(std::uint32_t colour) {
    return (colour >> 16) & 0xFF;
}

struct TRgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width * height, line by line from the top

    TRgbaImage() = default;
    // Every pixel starts as the given colour, so no image is ever read uninitialised.
    TRgbaImage(int w, int h, std::uint32_t fill = kOpaque)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint32_t& At(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};
