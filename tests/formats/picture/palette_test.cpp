// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/screenrender.h"
#include "formats/picture/ulapalette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using TByteBuffer = std::vector<std::uint8_t>;

namespace {

TEST(UlaPlusColour, ConvertsBothWays) {
    // A ULAplus byte holds 3 bits of green, 3 of red and 2 of blue. A 3-bit level n gives n * 32
    // and a 2-bit level n gives n * 64, so 0xFF gives 7 * 32 = 224 for green and red and 3 * 64 =
    // 192 for blue.
    EXPECT_EQ(UlaPlusByteToRgb(0xFF), PackRgb(224, 224, 192));
    EXPECT_EQ(UlaPlusByteToRgb(0x00), PackRgb(0, 0, 0));
    EXPECT_EQ(UlaPlusByteToRgb(0xE0), PackRgb(0, 224, 0)); // green bits 7-5
    EXPECT_EQ(UlaPlusByteToRgb(0x1C), PackRgb(224, 0, 0)); // red bits 4-2
    EXPECT_EQ(UlaPlusByteToRgb(0x03), PackRgb(0, 0, 192)); // blue bits 1-0
    // Every byte survives the trip to RGB and back.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(RgbToUlaPlusByte(UlaPlusByteToRgb(static_cast<std::uint8_t>(byte))), byte);
    // The reverse mapping drops to the level below. 255 / 32 = 7 and 255 / 64 = 3 give 0xFF, while
    // 31 / 32 and 63 / 64 both give 0.
    EXPECT_EQ(RgbToUlaPlusByte(PackRgb(255, 255, 255)), 0xFF);
    EXPECT_EQ(RgbToUlaPlusByte(PackRgb(31, 31, 63)), 0x00);
}

TEST(AttributeEntries, InkAndPaperByFlashAndBright) {
    struct Case {
        std::uint8_t attribute;
        int ink;
        int paper;
    };
    // An entry counts 32 for FLASH and 16 for BRIGHT, plus the ink in bits 2-0, or 8 plus the
    // paper in bits 5-3. For 0x47 that gives ink 16 + 7 = 23 and paper 16 + 8 + 0 = 24. For 0x8A
    // it gives ink 32 + 2 = 34 and paper 32 + 8 + 1 = 41.
    const Case cases[] = {
        {0x38, 0, 15},         // white paper, black ink
        {0x47, 23, 24},        // BRIGHT: ink 7 in the bright half, paper 0
        {0x80 | 0x0A, 34, 41}, // FLASH: the upper 32 entries
        {0xFF, 55, 63},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InkEntry(c.attribute), c.ink) << int(c.attribute);
        EXPECT_EQ(PaperEntry(c.attribute), c.paper) << int(c.attribute);
    }
}

TEST(TULAColorPalette, DefaultsMatchTheColourTable) {
    TULAColorPalette palette;
    EXPECT_TRUE(palette.IsDefault());
    // Index 1 is ink blue and 8 + 2 is paper red. 16 + 7 is bright ink white and 16 + 8 + 3 is
    // bright paper magenta. Index 64 is past the 64 entries and reads as 0.
    EXPECT_EQ(palette.GetColor(1), PackRgb(0, 0, 160));
    EXPECT_EQ(palette.GetColor(8 + 2), PackRgb(220, 0, 0));
    EXPECT_EQ(palette.GetColor(16 + 7), PackRgb(252, 252, 252));
    EXPECT_EQ(palette.GetColor(16 + 8 + 3), PackRgb(252, 0, 220));
    EXPECT_EQ(palette.GetColor(64), 0u);
    // FLASH 1 looks exactly like FLASH 0.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(palette.GetColor(i), palette.GetColor(i + 32)) << i;
}

TEST(TULAColorPalette, ChangesAreBracketedAndNotified) {
    TULAColorPalette palette;
    int pending = 0, changed = 0;
    palette.OnChangePending = [&] { ++pending; };
    palette.OnChanged = [&] { ++changed; };
    // Turning ULAplus mode off when it is already off fires neither callback. Inside BeginUpdate,
    // pending fires once at the first of the two changes, and changed fires only at EndUpdate.
    palette.SetUlaPlusMode(false); // already off: nothing happens
    EXPECT_EQ(pending + changed, 0);
    palette.BeginUpdate();
    // This call sets entry 32 + 8 + 2, which the check below reads back. SetUlaPlusColor makes
    // entry 0 the colour of byte 0xFF.
    palette.SetColor(true, false, true, 2, PackRgb(1, 2, 3));
    palette.SetUlaPlusColor(0, 0xFF);
    EXPECT_EQ(pending, 1);
    EXPECT_EQ(changed, 0);
    palette.EndUpdate();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(palette.GetColor(32 + 8 + 2), PackRgb(1, 2, 3));
    EXPECT_EQ(palette.GetColor(0), PackRgb(224, 224, 192));
    EXPECT_FALSE(palette.IsDefault());

    // Snapping turns ULAplus mode on and rounds each entry to a ULAplus colour. (1, 2, 3) falls to
    // black, and blue 160 gives level 160 / 64 = 2, drawn as 128.
    palette.SnapToUlaPlus();
    EXPECT_TRUE(palette.UlaPlusMode());
    EXPECT_EQ(palette.GetColor(32 + 8 + 2), PackRgb(0, 0, 0));
    EXPECT_EQ(palette.GetColor(1), PackRgb(0, 0, 128)); // 160 -> 2 -> 128
    // Exporting the bytes and loading them into a fresh palette gives the same colours.
    TUlaPlusBytes bytes = palette.ExportUlaPlusBytes();
    TULAColorPalette copy;
    copy.LoadUlaPlusBytes(bytes);
    EXPECT_EQ(copy.Colors(), palette.Colors());
    // Reset restores the defaults, turns ULAplus mode off and leaves no open update.
    palette.ResetToDefault();
    EXPECT_TRUE(palette.IsDefault());
    EXPECT_FALSE(palette.UlaPlusMode());
    EXPECT_EQ(palette.UpdateCounter(), 0);
}

// The attribute cases drawn on a standard screen with the default palette.
TEST(RenderScreen, StandardAttributes) {
    // The screen holds 6144 pixel bytes, then 768 attribute bytes, one for each 8x8 cell and 32 to
    // a row. ScreenPixelOffset maps a line and byte column to the interleaved pixel address.
    TByteBuffer screen(6912, 0);
    screen[ScreenPixelOffset(0, 0)] = 0xF0;     // left half ink
    screen[6144] = 0x0A;                        // blue paper, red ink
    screen[ScreenPixelOffset(9, 1)] = 0x80;     // line 9: second attribute row
    // 0xFA is FLASH, BRIGHT, paper 7 and ink 2. In the default palette the FLASH half equals the
    // plain half, so x 8 is bright red 240 and x 9 is bright white 252.
    screen[6144 + 32 + 1] = 0x80 | 0x40 | 0x3A; // FLASH BRIGHT white paper, red ink
    screen[ScreenPixelOffset(191, 31)] = 0x01;
    // Attribute 0x3C in the last cell gives ink 4, green, where bit 0 of the last pixel byte sets
    // x 255, and paper 7 at 200 elsewhere.
    screen[6144 + 23 * 32 + 31] = 0x38 | 4; // white paper, green ink
    TRgbaImage image = RenderScreen(screen, skStandard, DefaultPaletteColours());
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 192);
    EXPECT_EQ(image.At(0, 0), PackRgb(220, 0, 0) | kOpaque);
    EXPECT_EQ(image.At(3, 7), PackRgb(0, 0, 160) | kOpaque) << "same attribute for 8 lines";
    EXPECT_EQ(image.At(4, 0), PackRgb(0, 0, 160) | kOpaque);
    EXPECT_EQ(image.At(8, 9), PackRgb(240, 0, 0) | kOpaque);
    EXPECT_EQ(image.At(9, 9), PackRgb(252, 252, 252) | kOpaque);
    EXPECT_EQ(image.At(255, 191), PackRgb(0, 212, 0) | kOpaque);
    EXPECT_EQ(image.At(254, 191), PackRgb(200, 200, 200) | kOpaque);
    // Cells with attribute 0 are black ink on black paper.
    EXPECT_EQ(image.At(100, 100), PackRgb(0, 0, 0) | kOpaque);
}

TEST(RenderScreen, EveryKind) {
    const TPaletteColours& palette = DefaultPaletteColours();
    // Hi-colour: the colour byte follows the pixel byte's own layout.
    TByteBuffer hiColour(12288, 0);
    hiColour[ScreenPixelOffset(1, 0)] = 0x80;
    hiColour[6144 + ScreenPixelOffset(1, 0)] = 0x02 | 0x08; // red ink, blue paper
    TRgbaImage timex = RenderScreen(hiColour, skTimexHiColour, palette);
    EXPECT_EQ(timex.At(0, 1), PackRgb(220, 0, 0) | kOpaque);
    EXPECT_EQ(timex.At(1, 1), PackRgb(0, 0, 160) | kOpaque);
    EXPECT_EQ(timex.At(1, 0), PackRgb(0, 0, 0) | kOpaque);
    // MLT: one colour row per pixel line in line order.
    TByteBuffer mlt(12288, 0);
    mlt[ScreenPixelOffset(1, 0)] = 0x80;
    mlt[6144 + 32] = 0x04; // green ink on line 1
    TRgbaImage mltImage = RenderScreen(mlt, skMlt, palette);
    EXPECT_EQ(mltImage.At(0, 1), PackRgb(0, 212, 0) | kOpaque);
    // Pixels only: black ink on white paper.
    TByteBuffer pixels(6144, 0);
    pixels[0] = 0x80;
    // With no attributes, ink is black and paper is white at 200.
    TRgbaImage plain = RenderScreen(pixels, skPixelsOnly, palette);
    EXPECT_EQ(plain.At(0, 0), PackRgb(0, 0, 0) | kOpaque);
    EXPECT_EQ(plain.At(1, 0), PackRgb(200, 200, 200) | kOpaque);
    // An appended palette colours the screen instead of the shared one.
    TByteBuffer withPalette(6976, 0);
    withPalette[0] = 0x80;
    // The 64 palette bytes follow at 6912. Attribute 0x01 picks ink entry 1 and paper entry 8 + 0.
    withPalette[6144] = 0x01;     // ink entry 1, paper entry 8
    withPalette[6912 + 1] = 0xFF; // entry 1
    withPalette[6912 + 8] = 0x1C; // entry 8: red
    TRgbaImage ulaPlus = RenderScreen(withPalette, skStandardPalette, palette);
    EXPECT_EQ(ulaPlus.At(0, 0), PackRgb(224, 224, 192) | kOpaque);
    EXPECT_EQ(ulaPlus.At(1, 0), PackRgb(224, 0, 0) | kOpaque);
    // Hi-res and IFLI are not drawn; short bytes draw nothing; all start black.
    for (TScreenKind kind : {skTimexHiRes, skTimexHiResPalette, skIfli}) {
        // 12353 bytes of 0xFF would set every pixel, yet the image is plain kOpaque: black with
        // nothing else set.
        TRgbaImage blank = RenderScreen(TByteBuffer(12353, 0xFF), kind, palette);
        EXPECT_EQ(blank.width, 256);
        EXPECT_EQ(blank.At(10, 10), kOpaque);
    }
    // 100 bytes fall short of a screen, so the standard kind draws nothing.
    EXPECT_EQ(RenderScreen(TByteBuffer(100, 0xFF), skStandard, palette).At(0, 0), kOpaque);
}

TEST(FindScreenKind, LengthAndMltFlag) {
    struct Case {
        int length;
        bool mlt;
        int kind;
    };
    // Length alone picks most kinds. With the MLT flag, 12288 and 12352 become MLT kinds and 6912
    // gets none. A length 64 above a base kind carries a palette: 6976 = 6912 + 64 and 12352 =
    // 12288 + 64. Any other length gives no kind.
    const Case cases[] = {{6912, false, skStandard},
                          {6976, false, skStandardPalette},
                          {12288, false, skTimexHiColour},
                          {12352, false, skTimexHiColourPalette},
                          {12289, false, skTimexHiRes},
                          {12353, false, skTimexHiResPalette},
                          {12288, true, skMlt},
                          {12352, true, skMltPalette},
                          {6144, false, skPixelsOnly},
                          {9216, false, skIfli},
                          {6912, true, 0},
                          {6913, false, 0},
                          {0, false, 0}};
    for (const Case& c : cases) {
        auto kind = FindScreenKind(c.length, c.mlt);
        // No kind is counted as 0 so it can be compared with the table.
        EXPECT_EQ(kind ? int(kind->kind) : 0, c.kind) << c.length << ' ' << c.mlt;
    }
}

} // namespace
