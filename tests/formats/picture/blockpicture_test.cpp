// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/blockpicture.h"
#include "formats/picture/pngwriter.h"
#include "formats/picture/screenrender.h"
#include "formats/picture/shrinkimage.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Builds a 6912-byte screen whose 6144 bitmap bytes are all 0xFF, so every pixel is ink, followed
// by 768 attribute bytes all equal to attribute; the whole picture then shows the ink colour of
// that one attribute.
TByteBuffer InkScreen(std::uint8_t attribute) {
    TByteBuffer screen(6912, 0xFF);
    std::fill(screen.begin() + 6144, screen.end(), attribute);
    return screen;
}

TEST(RenderBlockPicture, ScreenBlocksByType) {
    TSpectrumFile file;
    file.AddDataBlock(btScreenSection, false, InkScreen(0x01), -1);        // blue ink
    file.AddDataBlock(btUlaPlusPalette, false, TByteBuffer(64, 0x1C), -1); // all red
    file.AddDataBlock(btScreenWithBorder, false, InkScreen(0x02), -1, {"s", 3});
    file.AddDataBlock(btUlaPlusPalette, false, TByteBuffer(63, 0x1C), -1); // not whole: ignored
    file.AddDataBlock(btStandardData, false, InkScreen(0x04), -1);
    file.AddDataBlock(btFragmentData, false, InkScreen(0x04), -1); // not drawn
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1);
    file.AddDataBlock(btIfliScreen, false, TByteBuffer(9216, 0), -1);
    file.AddDataBlock(btTimexHiColourScreenMlt, false, TByteBuffer(12288, 0x05), -1);

    struct Case {
        int index;
        bool drawn;
        std::uint32_t colour;
    };
    // Besides the screens, the palette block itself (1), the fragment (5), the 100-byte block (6),
    // the IFLI block (7) and an index past the end (99) must all draw nothing.
    const Case cases[] = {
        {0, true, PackRgb(224, 0, 0)}, // the following palette colours it
        {2, true, PackRgb(220, 0, 0)}, // shared palette, no border
        {4, true, PackRgb(0, 212, 0)},
        {5, false, 0},
        {6, false, 0},
        {7, false, 0},
        {1, false, 0},
        {99, false, 0},
        {8, true, PackRgb(0, 212, 212)}, // MLT: checked at a set pixel below
    };
    for (const Case& c : cases) {
        // A 3x3 target filled with a marker value shows that a refused block leaves both size and
        // pixels untouched, while a drawn one replaces it with the 256x192 screen.
        TRgbaImage target(3, 3, 0x12345678);
        bool drawn = RenderBlockPicture(target, file, c.index, true);
        EXPECT_EQ(drawn, c.drawn) << c.index;
        if (!drawn) {
            EXPECT_EQ(target.width, 3) << "left unchanged";
            EXPECT_EQ(target.At(0, 0), 0x12345678u);
            continue;
        }
        ASSERT_EQ(target.width, 256);
        ASSERT_EQ(target.height, 192);
        // The MLT bitmap bytes are all 0x05, binary 00000101, so within each byte only pixels 5
        // and 7 are ink; (0,0) is paper and (5,0) is the first ink pixel.
        if (c.index == 8)
            EXPECT_EQ(target.At(5, 0), PackRgb(0, 212, 212) | kOpaque);
        else
            EXPECT_EQ(target.At(0, 0), c.colour | kOpaque) << c.index;
    }
}

TEST(RenderBlockPicture, SkipAndExpandApply) {
    TSpectrumFile file;
    TByteBuffer longer = InkScreen(0x03);
    // Five leading zero bytes make the block 6917 bytes long, which is refused as a screen until a
    // skip of 5 leaves exactly the 6912 screen bytes.
    longer.insert(longer.begin(), 5, 0);
    file.AddDataBlock(btStandardData, false, longer, -1);
    TRgbaImage target;
    EXPECT_FALSE(RenderBlockPicture(target, file, 0, true));
    file.SetBlockSkip(0, 5);
    EXPECT_TRUE(RenderBlockPicture(target, file, 0, true));
    EXPECT_EQ(target.At(0, 0), PackRgb(228, 0, 180) | kOpaque);
    // A lying expand value does not size a buffer beyond the view limit.
    file.SetBlockExpand(0, 2000000000);
    EXPECT_FALSE(RenderBlockPicture(target, file, 0, true));
}

TEST(RenderBlockPicture, PictureBlocksGoThroughTheDecoder) {
    TSpectrumFile file;
    file.AddDataBlock(btPictureData, false, TByteBuffer{1, 2, 3}, -1, {"PNG-picture", "png"});
    file.AddDataBlock(btPictureData, false, TByteBuffer{1, 2, 3}, -1, {"KOL-picture", "KOL"});
    int calls = 0;
    int side = 4;
    // The decoder counts its calls and checks that it only ever sees the 3-byte PNG block; a call
    // for the KOL block would fail the word check and raise the count.
    SetPictureDecoder([&](std::span<const std::uint8_t> bytes, std::string_view word) {
        ++calls;
        EXPECT_EQ(word, "PNG");
        EXPECT_EQ(bytes.size(), 3u);
        return std::optional<TRgbaImage>(TRgbaImage(side, side, PackRgb(9, 9, 9) | kOpaque));
    });
    TRgbaImage target(2, 2, 0);
    // With the last argument false the render reports success but leaves the target's width at 2.
    EXPECT_TRUE(RenderBlockPicture(target, file, 0, false));
    EXPECT_EQ(target.width, 2);
    EXPECT_FALSE(RenderBlockPicture(target, file, 1, true)) << "KOL has no decoder here";
    side = 1; // a decoded picture must be more than one pixel wide and high
    EXPECT_FALSE(RenderBlockPicture(target, file, 0, true));
    side = kMaxPictureSide + 1;
    // Only the size check is called here, so the count of decoder calls stays at the two renders
    // of block 0.
    EXPECT_FALSE(IsDrawablePictureSize(side, 2));
    EXPECT_FALSE(IsDrawablePictureSize(8192, 8192));
    EXPECT_EQ(calls, 2);
    SetPictureDecoder(nullptr);
    // With the decoder removed, a picture block has nothing to turn its bytes into pixels and is
    // not drawn.
    EXPECT_FALSE(RenderBlockPicture(target, file, 0, true));
}

TEST(ShrinkImage, AveragesBlocksAndSharpens) {
    // 4x4 of two colours shrunk to 2x2: each cell averages a 2x2 block.
    TRgbaImage source(4, 4, PackRgb(200, 100, 0) | kOpaque);
    source.At(0, 0) = PackRgb(0, 0, 0) | kOpaque;
    TRgbaImage target(2, 2, 0);
    ShrinkImage(source, target);
    // sum 600 over 4 pixels: 600 * floor(65525 / 4) >> 16 = 149
    EXPECT_EQ(RedOf(target.At(0, 0)), 149u);
    // Green sums 4 x 75 = 300; 300 * 16381 >> 16 = 74, the same multiply-and-shift as red.
    EXPECT_EQ(GreenOf(target.At(0, 0)), 74u);
    // A uniform 200 block gives 800 * 16381 >> 16 = 199, one less than 200, because 16381 is
    // slightly below a quarter of 65536.
    EXPECT_EQ(RedOf(target.At(1, 1)), 199u);
    EXPECT_EQ(target.At(1, 1) & kOpaque, kOpaque);

    // Three lines and more are sharpened inside the border.
    TRgbaImage big(6, 6, PackRgb(80, 80, 80) | kOpaque);
    big.At(2, 2) = big.At(3, 2) = big.At(2, 3) = big.At(3, 3) = PackRgb(160, 160, 160) | kOpaque;
    TRgbaImage three(3, 3, 0);
    ShrinkImage(big, three);
    // Centre average 159, corners 79: (12 * 159 - 4 * 79) / 8 = 199.
    std::uint32_t corner = RedOf(three.At(0, 0));
    // 640 * 16381 >> 16 = 159 for the centre cell, and each outer 2x2 block of 80 gives 320 *
    // 16381 >> 16 = 79; the min keeps a sharpened value within 255.
    std::uint32_t centreAverage = (160u * 4u * (65525u / 4u)) >> 16;
    std::uint32_t expected = std::min<std::uint32_t>((12 * centreAverage - 4 * corner) / 8, 255);
    EXPECT_EQ(RedOf(three.At(1, 1)), expected);
}

TEST(ShrinkImage, NeverDividesByZero) {
    // Wider than the source in one direction only: falls back to a stretch.
    TRgbaImage source(2, 8, PackRgb(1, 2, 3) | kOpaque);
    source.At(1, 0) = PackRgb(50, 60, 70) | kOpaque;
    TRgbaImage target(4, 2, 0);
    ShrinkImage(source, target);
    // A stretch takes source pixel x * 2 / 4 for target x, so target x 0 and 2 read source x 0 and
    // 1.
    EXPECT_EQ(target.At(0, 0), PackRgb(1, 2, 3) | kOpaque);
    EXPECT_EQ(target.At(2, 0), PackRgb(50, 60, 70) | kOpaque);
    // Empty sources and targets.
    TRgbaImage empty;
    TRgbaImage some(3, 3, 0);
    ShrinkImage(empty, some);
    // Shrinking an empty source fills the target with zero colour plus the opaque bits.
    EXPECT_EQ(some.At(1, 1), kOpaque);
    ShrinkImage(source, empty);
    EXPECT_TRUE(empty.Empty());
    // Larger in both directions: a stretch.
    TRgbaImage large(4, 16, 0);
    ShrinkImage(source, large);
    // Target x 3 maps to source x 3 * 2 / 4 = 1, the pixel set to (50,60,70).
    EXPECT_EQ(large.At(3, 0), PackRgb(50, 60, 70) | kOpaque);
}

// PNG stores chunk lengths, sizes and CRCs most-significant byte first.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t(bytes[at]) << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) |
           bytes[at + 3];
}

TEST(EncodePng, ChunksAndPixelsReadBack) {
    TRgbaImage image(3, 2, kOpaque);
    image.At(2, 1) = PackRgb(10, 20, 30) | kOpaque;
    auto png = EncodePng(image);
    ASSERT_TRUE(png);
    const std::vector<std::uint8_t>& bytes = *png;
    ASSERT_GT(bytes.size(), 33u);
    // After the 8-byte signature the IHDR chunk's length sits at 8, its name at 12, then width at
    // 16 and height at 20.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(BigEndian(bytes, 16), 3u);
    EXPECT_EQ(BigEndian(bytes, 20), 2u);
    // Every chunk's CRC holds; IDAT inflates to the filtered lines.
    std::size_t at = 8;
    std::vector<std::uint8_t> idat;
    std::vector<std::string> names;
    while (at + 12 <= bytes.size()) {
        std::uint32_t length = BigEndian(bytes, at);
        std::string name(bytes.begin() + at + 4, bytes.begin() + at + 8);
        names.push_back(name);
        uLong crc = crc32(0, bytes.data() + at + 4, length + 4);
        EXPECT_EQ(BigEndian(bytes, at + 8 + length), crc) << name;
        if (name == "IDAT") idat.assign(bytes.begin() + at + 8, bytes.begin() + at + 8 + length);
        at += 12 + length;
    }
    // The walk must land exactly on the end, so no bytes trail the IEND chunk.
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(names, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Two lines of one filter byte plus 3 pixels of 4 bytes give 2 * 13 = 26 raw bytes; the second
    // line's filter byte is at 13.
    std::vector<std::uint8_t> raw(2 * (1 + 3 * 4));
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, idat.data(), idat.size()), Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    EXPECT_EQ(raw[13], 0); // filter byte of line 2
    // Filter 0 leaves bytes as they are, and pixel (2,1) starts at 13 + 1 + 2 * 4 = 22, the last
    // four raw bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(raw.begin() + 13 + 1 + 8, raw.end()),
              (std::vector<std::uint8_t>{10, 20, 30, 255}));
    EXPECT_FALSE(EncodePng(TRgbaImage()));
}

} // namespace
