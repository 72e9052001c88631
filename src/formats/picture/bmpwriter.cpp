// SPDX-License-Identifier: GPL-3.0-or-later
// Minimal BMP encoder: file header, BITMAPINFOHEADER, 24-bit pixels in BGR
// order, each line padded to four bytes.

#include "bmpwriter.h"

#include <limits>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint16_t kBitsPerPixel = 24;
constexpr std::uint32_t kBytesPerPixel = 3;
// 72 dots per inch, in pixels per metre.
constexpr std::uint32_t kPixelsPerMetre = 2835;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

std::optional<std::vector<std::uint8_t>> EncodeBmp(const TRgbaImage& image) {
    if (image.Empty() || image.pixels.size() != static_cast<std::size_t>(image.width) *
                                                    static_cast<std::size_t>(image.height))
        return std::nullopt;
    // Each line is rounded up to four bytes: a width of 5 makes 15 bytes, (15 + 3) / 4 * 4 = 16,
    // so one byte of padding.
    const std::uint64_t lineSize = (static_cast<std::uint64_t>(image.width) * kBytesPerPixel + 3) / 4 * 4;
    const std::uint64_t pixelSize = lineSize * static_cast<std::uint64_t>(image.height);
    const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + pixelSize;
    // The size fields are 32-bit and read as signed, so a file larger than the largest int32 is
    // refused before anything is written.
    if (fileSize > std::numeric_limits<std::int32_t>::max()) return std::nullopt;

    std::vector<std::uint8_t> out;
    // The reserve is the exact final size: the headers take 54 bytes and the pixel loop adds
    // exactly pixelSize.
    out.reserve(static_cast<std::size_t>(fileSize));
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(fileSize));
    Put32(out, 0); // reserved
    Put32(out, kFileHeaderSize + kInfoHeaderSize);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(image.width));
    // A positive height marks the rows as stored bottom-up, which is why the loop below starts
    // from the last row.
    Put32(out, static_cast<std::uint32_t>(image.height)); // positive: bottom-up
    Put16(out, kPlanes);
    Put16(out, kBitsPerPixel);
    Put32(out, 0); // no compression
    // The image size includes the padding of every line.
    Put32(out, static_cast<std::uint32_t>(pixelSize));
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0); // colours used: all
    Put32(out, 0); // important colours: all
    const std::size_t padding =
        static_cast<std::size_t>(lineSize) - static_cast<std::size_t>(image.width) * kBytesPerPixel;
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = image.At(x, y);
            // The pixels are stored blue first, then green, then red, with no alpha.
            out.push_back(static_cast<std::uint8_t>(BlueOf(pixel)));
            out.push_back(static_cast<std::uint8_t>(GreenOf(pixel)));
            out.push_back(static_cast<std::uint8_t>(RedOf(pixel)));
        }
        // The padding makes each line exactly lineSize bytes, so the pixel area matches pixelSize.
        out.insert(out.end(), padding, 0);
    }
    return out;
}
