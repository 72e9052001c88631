// SPDX-License-Identifier: GPL-3.0-or-later
// Minimal GIF encoder: header, logical screen with the global colour table,
// one image descriptor and its LZW data in sub-blocks of up to 255 bytes.

#include "gifwriter.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

constexpr int kMaxColours = 256;
constexpr int kMaxSide = 0xFFFF;
constexpr int kMaxCodeBits = 12;
constexpr std::uint32_t kMaxCodes = 1u << kMaxCodeBits;
constexpr std::size_t kMaxSubBlock = 255;
constexpr std::uint8_t kGlobalTableFlag = 0x80;
constexpr std::uint8_t kColourResolution = 0x70; // 8 bits per primary
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
// The LZW code size may not be smaller than 2, even for two colours.
constexpr int kMinLzwCodeSize = 2;

void Put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Codes packed from the lowest bit up, as GIF wants them.
class TCodeWriter {
  public:
    void Write(std::uint32_t code, int bits) {
        buffer_ |= code << filled_;
        filled_ += bits;
        while (filled_ >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(buffer_));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }
    void Flush() {
        if (filled_ > 0) bytes.push_back(static_cast<std::uint8_t>(buffer_));
        buffer_ = 0;
        filled_ = 0;
    }
    std::vector<std::uint8_t> bytes;

  private:
    std::uint32_t buffer_ = 0;
    int filled_ = 0;
};

// The LZW code stream of the colour indices. The dictionary starts afresh
// (with a clear code) when it is full; the stream ends with a clear code so
// that no decoder has to guess the width of the end code.
std::vector<std::uint8_t> CompressLzw(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    const std::uint32_t clearCode = 1u << minCodeSize;
    const std::uint32_t endCode = clearCode + 1;
    std::unordered_map<std::uint32_t, std::uint32_t> codes; // prefix << 8 | index -> code
    TCodeWriter writer;
    int codeSize = minCodeSize + 1;
    std::uint32_t lastCode = endCode;
    writer.Write(clearCode, codeSize);
    std::int64_t current = -1;
    for (std::uint8_t index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(current) << 8 | index;
        auto found = codes.find(key);
        if (found != codes.end()) {
            current = found->second;
            continue;
        }
        writer.Write(static_cast<std::uint32_t>(current), codeSize);
        codes.emplace(key, ++lastCode);
        if (lastCode >= (1u << codeSize)) ++codeSize;
        if (lastCode == kMaxCodes - 1) {
            writer.Write(clearCode, codeSize);
            codes.clear();
            codeSize = minCodeSize + 1;
            lastCode = endCode;
        }
        current = index;
    }
    if (current >= 0) writer.Write(static_cast<std::uint32_t>(current), codeSize);
    writer.Write(clearCode, codeSize);
    writer.Write(endCode, minCodeSize + 1);
    writer.Flush();
    return std::move(writer.bytes);
}

} // namespace

std::optional<std::vector<std::uint8_t>> EncodeGif(const TRgbaImage& image) {
    if (image.Empty() || image.width > kMaxSide || image.height > kMaxSide ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return std::nullopt;
    // The colours in the order they first appear, so the same picture always
    // gives the same file.
    std::vector<std::uint32_t> colours;
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    std::vector<std::uint8_t> indices;
    indices.reserve(image.pixels.size());
    for (std::uint32_t pixel : image.pixels) {
        const std::uint32_t rgb = pixel & 0xFFFFFFu;
        auto found = indexOf.find(rgb);
        if (found == indexOf.end()) {
            if (static_cast<int>(colours.size()) == kMaxColours) return std::nullopt;
            found = indexOf.emplace(rgb, static_cast<std::uint8_t>(colours.size())).first;
            colours.push_back(rgb);
        }
        indices.push_back(found->second);
    }
    int tableBits = 1;
    while ((1 << tableBits) < static_cast<int>(colours.size()))
        ++tableBits;

    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, image.width);
    Put16(out, image.height);
    out.push_back(static_cast<std::uint8_t>(kGlobalTableFlag | kColourResolution | (tableBits - 1)));
    out.push_back(0); // background colour index
    out.push_back(0); // no pixel aspect ratio given
    for (int i = 0; i < (1 << tableBits); ++i) {
        const std::uint32_t rgb = i < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(i)] : 0;
        out.push_back(static_cast<std::uint8_t>(RedOf(rgb)));
        out.push_back(static_cast<std::uint8_t>(GreenOf(rgb)));
        out.push_back(static_cast<std::uint8_t>(BlueOf(rgb)));
    }
    out.push_back(kImageSeparator);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, image.width);
    Put16(out, image.height);
    out.push_back(0); // no local colour table, not interlaced
    const int minCodeSize = tableBits < kMinLzwCodeSize ? kMinLzwCodeSize : tableBits;
    out.push_back(static_cast<std::uint8_t>(minCodeSize));
    const std::vector<std::uint8_t> data = CompressLzw(indices, minCodeSize);
    for (std::size_t at = 0; at < data.size(); at += kMaxSubBlock) {
        const std::size_t size = std::min(kMaxSubBlock, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(size));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    out.push_back(0); // end of the image data
    out.push_back(kTrailer);
    return out;
}
