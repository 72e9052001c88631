// SPDX-License-Identifier: GPL-3.0-or-later
// Minimal PNG encoder: signature, IHDR, IDAT, IEND, each chunk with its CRC.

#include "pngwriter.h"

#include <zlib.h>

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeRgba = 6;
constexpr std::uint8_t kNoFilter = 0;
constexpr int kBytesPerPixel = 4;

// Most significant byte first, as PNG requires: 0x12345678 is written as 12 34 56 78.
void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The chunk length counts only the data, while the CRC covers the type and the data but not the
// length, so the type's start offset is recorded before the type is written.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t typeStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    PutBigEndian32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(const TRgbaImage& image) {
    // A pixel vector whose size does not match width * height is rejected, because At() would
    // otherwise index past its end.
    if (image.Empty() || image.pixels.size() != static_cast<std::size_t>(image.width) *
                                                    static_cast<std::size_t>(image.height))
        return std::nullopt;
    std::vector<std::uint8_t> raw;
    // Each line is one filter-type byte followed by 4 bytes per pixel; a 256x192 image gives 192 *
    // (1 + 1024) = 196800 bytes.
    raw.reserve(static_cast<std::size_t>(image.height) *
                (1 + static_cast<std::size_t>(image.width) * kBytesPerPixel));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(kNoFilter);
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t pixel = image.At(x, y);
            // Shifts 0, 8, 16 and 24 write red, green, blue, then alpha, which is the byte order
            // of PNG colour type 6.
            for (int shift = 0; shift < 32; shift += 8)
                raw.push_back(static_cast<std::uint8_t>(pixel >> shift));
        }
    }
    // compressBound gives the worst-case output size, and compress() lowers packedSize to the
    // bytes it actually wrote, hence the resize below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return std::nullopt;
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    PutBigEndian32(header, static_cast<std::uint32_t>(image.width));
    PutBigEndian32(header, static_cast<std::uint32_t>(image.height));
    // Bit depth 8 and colour type 6 (RGBA), then compression method, filter method and interlace
    // all 0.
    header.insert(header.end(), {kBitDepth, kColourTypeRgba, 0, 0, 0});

    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}
