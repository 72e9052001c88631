// SPDX-License-Identifier: GPL-3.0-or-later
// Character maps and tiles drawn as block pictures; character ID texts.

#include "formats/picture/blockpicture.h"
#include "formats/picture/charcells.h"
#include "formats/picture/ulapalette.h"

#include <gtest/gtest.h>

namespace {

const std::uint32_t kBlue = PackRgb(0, 0, 160) | kOpaque;
const std::uint32_t kRed = PackRgb(220, 0, 0) | kOpaque;
const std::uint32_t kBrightGreen = PackRgb(0, 240, 0) | kOpaque;
const std::uint32_t kBrightBlack = PackRgb(0, 0, 0) | kOpaque;
const std::uint32_t kWhite = PackRgb(255, 255, 255) | kOpaque;

TEST(CharIdText, EveryCodeRoundTrips) {
    EXPECT_EQ(CharIdText(65), "A");
    EXPECT_EQ(CharIdText(32), "[32]");
    EXPECT_EQ(CharIdText(127), "[127]");
    EXPECT_EQ(CharIdText(0), "[0]");
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(ParseCharIdText(CharIdText(code)), code) << code;
    for (const char* bad : {"", "AB", "[]", "[256]", "[-1]", "[1a]", "[ 1]", "1]"})
        EXPECT_FALSE(ParseCharIdText(bad).has_value()) << bad;
    EXPECT_EQ(ParseCharIdText("[007]"), 7);
}

TEST(RenderBlockPicture, ColourAndMaskCharacterMaps) {
    // Two cells side by side: the left one ink blue on red with its top-left
    // pixel set; the right one bright ink green on black with its bottom row set.
    TByteBuffer colour(18, 0);
    colour[0] = 0x80;
    colour[8] = 0x11; // ink 1, paper 2
    colour[9 + 7] = 0xFF;
    colour[9 + 8] = 0x44; // bright, ink 4, paper 0
    TSpectrumFile file;
    file.AddDataBlock(btColorCharMap, false, colour, -1, {"A", 2, 1});
    TByteBuffer mask(8, 0);
    mask[3] = 0x01;
    file.AddDataBlock(btTransparentCharMap, false, mask, -1, {"A", 1, 1});
    file.AddDataBlock(btColorCharMap, false, TByteBuffer(17), -1, {"A", 2, 1});

    TRgbaImage image;
    ASSERT_TRUE(RenderBlockPicture(image, file, 0, true));
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    EXPECT_EQ(image.At(0, 0), kBlue);
    EXPECT_EQ(image.At(1, 0), kRed);
    EXPECT_EQ(image.At(7, 7), kRed);
    EXPECT_EQ(image.At(8, 7), kBrightGreen);
    EXPECT_EQ(image.At(15, 6), kBrightBlack);

    ASSERT_TRUE(RenderBlockPicture(image, file, 1, true));
    ASSERT_EQ(image.width, 8);
    EXPECT_EQ(image.At(7, 3), PackRgb(0, 0, 0) | kOpaque);
    EXPECT_EQ(image.At(6, 3), kWhite);
    // A map whose bytes are not its size's is not drawn.
    EXPECT_FALSE(RenderBlockPicture(image, file, 2, true));
}

TEST(RenderBlockPicture, CtileAndBtileCells) {
    TByteBuffer ctile(64, 0);
    ctile[0] = 0x80;               // line 0, left byte: leftmost pixel
    ctile[2 * 15 + 1] = 0x01;      // line 15, right byte: rightmost pixel
    ctile[32 + 0] = 0x11;          // line 0 left cell: ink blue, paper red
    ctile[32 + 2 * 15 + 1] = 0x44; // line 15 right cell: bright green on black
    TByteBuffer btile(48, 0);
    btile[0] = 0x80;
    btile[2 * 3 + 1] = 0x01; // line 3, right byte
    btile[32] = 0x11;        // left column, lines 0-1
    btile[40 + 1] = 0x44;    // right column, lines 2-3
    TSpectrumFile file;
    file.AddDataBlock(btBifrostCtile, false, ctile, -1);
    file.AddDataBlock(btNirvanaBtile, false, btile, -1);
    file.AddDataBlock(btNirvanaWtile, false, TByteBuffer(72), -1);
    file.AddDataBlock(btBifrostCtile, false, TByteBuffer(63), -1);

    TRgbaImage image;
    ASSERT_TRUE(RenderBlockPicture(image, file, 0, true));
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    EXPECT_EQ(image.At(0, 0), kBlue);
    EXPECT_EQ(image.At(1, 0), kRed);
    EXPECT_EQ(image.At(0, 1), PackRgb(0, 0, 0) | kOpaque); // line 1 has attribute 0
    EXPECT_EQ(image.At(15, 15), kBrightGreen);
    EXPECT_EQ(image.At(14, 15), kBrightBlack);

    ASSERT_TRUE(RenderBlockPicture(image, file, 1, true));
    EXPECT_EQ(image.At(0, 0), kBlue);
    EXPECT_EQ(image.At(1, 1), kRed); // the 8x2 cell covers line 1 too
    EXPECT_EQ(image.At(1, 2), PackRgb(0, 0, 0) | kOpaque);
    EXPECT_EQ(image.At(15, 3), kBrightGreen);
    EXPECT_EQ(image.At(15, 4), PackRgb(0, 0, 0) | kOpaque);

    EXPECT_FALSE(RenderBlockPicture(image, file, 2, true)) << "wtiles are not interpreted";
    EXPECT_FALSE(RenderBlockPicture(image, file, 3, true));
    // Fitted into a thumbnail the tile still draws.
    TRgbaImage thumbnail(120, 96, 0);
    EXPECT_TRUE(RenderBlockPicture(thumbnail, file, 0, false));
}

} // namespace
