// SPDX-License-Identifier: GPL-3.0-or-later
// KOL texts parsed, built and drawn, and KOL files read and written.

#include "formats/loadsave.h"
#include "formats/picture/blockpicture.h"
#include "formats/picture/kolformat.h"
#include "formats/picture/screenfile.h"
#include "formats/picture/ulapalette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits the text into lines as the reader does and parses them into the caller's picture, so a
// test can check its fields after the result code.
TKolResult Parse(const std::string& text, TKolPicture& picture) {
    return ParseKolText(SplitTextLines(text), picture);
}

// Keeps only the result code and uses a throwaway picture, since the error table below needs
// nothing else.
TKolResult ParseCode(const std::string& text) {
    TKolPicture picture;
    return Parse(text, picture);
}

// Each row gets the "\r\n" ending that every KOL text in these tests uses; a count of 0 gives an
// empty string.
std::string Rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += row + "\r\n";
    return text;
}

// Attribute lines are built exactly like pixel rows; the separate name only marks which section a
// call is building.
std::string AttributeRows(int count, const std::string& row) {
    return Rows(count, row);
}

// Builds one palette line of count "1F" entries split by single spaces: Palette(64) is a full
// palette, while 63 and 65 give the wrong counts that ErrorsByCode expects to fail.
std::string Palette(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::string("1F");
    return text + "\r\n";
}

// The identifier line, followed by the empty line that must come before the first pixel row.
const std::string kHeader = "Kolorist image\r\n\r\n";

TEST(ParseKolText, SizesAndCellHeights) {
    TKolPicture picture;
    // 16x16 pixels: 2 attribute rows give cell height 8, 16 rows cell height 1.
    std::string pixels = Rows(16, "0101010101010101");
    // The cell height is the pixel height over the attribute row count, so 16 / 2 = 8 here. The
    // two bytes in each attribute row make each cell 16 / 2 = 8 pixels wide.
    ASSERT_EQ(Parse(kHeader + pixels + "\r\n" + AttributeRows(2, "38 07"), picture),
              TKolResult::Ok);
    EXPECT_EQ(picture.cellHeight, 8);
    EXPECT_TRUE(picture.Opaque());
    EXPECT_EQ(picture.pixels.width, 16);
    EXPECT_EQ(picture.pixels.height, 16);
    // Attribute bytes are kept row after row, so two rows of "38 07" become four bytes.
    EXPECT_EQ(picture.attributes, (TByteBuffer{0x38, 0x07, 0x38, 0x07}));
    // Row "0101..." has '0' at x 0 and '1' at x 1, and a '1' is a set pixel.
    EXPECT_FALSE(picture.pixels.At(0, 0));
    EXPECT_TRUE(picture.pixels.At(1, 0));
    // Sixteen attribute rows for sixteen pixel rows give 16 / 16 = 1, one attribute byte per pixel
    // line in each cell.
    ASSERT_EQ(Parse(kHeader + pixels + "\r\n" + AttributeRows(16, "38 07"), picture),
              TKolResult::Ok);
    EXPECT_EQ(picture.cellHeight, 1);

    // The same picture written back: cell height 1 needs the extended identifier.
    std::string text;
    // Margins are all 0 and no palette is given, so only the cell height of 1 is left to call for
    // the extended identifier.
    ASSERT_EQ(
        BuildKolText(picture.pixels, picture.attributes, 0, 0, 0, 0, std::nullopt, true, text),
        TKolResult::Ok);
    // The 25 characters are the 23 of the identifier plus its "\r\n".
    EXPECT_EQ(text.substr(0, 25), "Kolorist extended image\r\n");
    TKolPicture again;
    ASSERT_EQ(Parse(text, again), TKolResult::Ok);
    EXPECT_EQ(again.pixels.bits, picture.pixels.bits);
    EXPECT_EQ(again.attributes, picture.attributes);
    EXPECT_EQ(again.cellHeight, 1);

    // Without attributes the picture parses but is not opaque.
    ASSERT_EQ(Parse(kHeader + pixels, picture), TKolResult::Ok);
    // A text that stops after the pixel rows is accepted. The flag, not an error code, records
    // that attributes are missing, and cellHeight still reads 8.
    EXPECT_TRUE(picture.noAttributes);
    EXPECT_FALSE(picture.Opaque());
    EXPECT_EQ(picture.cellHeight, 8);
}

TEST(ParseKolText, MarginsAndTransparentRows) {
    TKolPicture picture;
    // Stars mark transparent pixels. Each middle row "**0110****" has 2 stars on the left and 4 on
    // the right, leaving 10 - 6 = 4 pixels. The all-star rows count as 1 top and 2 bottom rows,
    // not as pixels.
    std::string text =
        kHeader + "**********\r\n" + Rows(3, "**0110****") + "**********\r\n" + "**********\r\n";
    ASSERT_EQ(Parse(text, picture), TKolResult::Ok);
    EXPECT_EQ(picture.leftMargin, 2);
    EXPECT_EQ(picture.rightMargin, 4);
    EXPECT_EQ(picture.topRows, 1);
    EXPECT_EQ(picture.bottomRows, 2);
    EXPECT_EQ(picture.pixels.width, 4);
    EXPECT_EQ(picture.pixels.height, 3);
    // At(1, 2) is row 2, column 1 of the trimmed 4x3 area, which is the first '1' of "0110".
    EXPECT_TRUE(picture.pixels.At(1, 2));
    EXPECT_FALSE(picture.Opaque());

    // Built back with the same margins, the text is the one read.
    std::string built;
    // Empty attributes add no section after the pixel rows, so the rebuilt text ends with the last
    // star row, just as the text that was read does.
    ASSERT_EQ(BuildKolText(picture.pixels, {}, 2, 4, 1, 2, std::nullopt, true, built),
              TKolResult::Ok);
    EXPECT_EQ(built, text);
}

TEST(ParseKolText, ErrorsByCode) {
    struct Case {
        std::string text;
        TKolResult code;
    };
    // Sixteen rows 16 pixels wide: two cells across at cell height 8 take two attribute rows of
    // two bytes each.
    const std::string p16 = Rows(16, "0000000011111111");
    // The table ties each rule to its code. The identifier is case-sensitive and is needed before
    // the pixels. A star inside a row is a pixel error, while margins that change between rows, or
    // a star row between pixel rows, break the transparent area. Rows must share one width, and
    // attribute rows must match the cells both across and down. Hex values may have leading zeros
    // and extra spaces but must fit a byte. The palette needs exactly 64 entries, which may span
    // several lines. A 9000-pixel row is too wide.
    const std::vector<Case> cases = {
        {"kolorist image\r\n\r\n01\r\n", TKolResult::MissingIdentifier},
        {"Kolorist Image\r\n\r\n01\r\n", TKolResult::MissingIdentifier},
        {"01\r\n", TKolResult::MissingIdentifier},
        {"\r\n\r\nKolorist image\r\nKolorist extended image\r\n\r\n01\r\n", TKolResult::Ok},
        {kHeader + "**01\r\n*01*\r\n", TKolResult::InvalidTransparentArea},
        {kHeader + "*012\r\n", TKolResult::InvalidPixels},
        {kHeader + "*0*1\r\n", TKolResult::InvalidPixels},
        {kHeader + "01010101\r\n010101010\r\n", TKolResult::PixelWidth},
        {kHeader + "0101\r\n****\r\n0101\r\n", TKolResult::InvalidTransparentArea},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 07 00"),
         TKolResult::PixelsAttributesMismatch},
        {kHeader + p16 + "\r\n" + AttributeRows(3, "38 07"), TKolResult::PixelsAttributesMismatch},
        {kHeader + p16 + "\r\n" + "38 07\r\n38\r\n", TKolResult::InvalidAttributes},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 100"), TKolResult::InvalidAttributes},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 0FF"), TKolResult::Ok},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38  7"), TKolResult::Ok},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 0G"), TKolResult::InvalidAttributes},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 00000000000000000000000000000007"),
         TKolResult::Ok},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"),
         TKolResult::InvalidAttributes},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 07") + "\r\n" + Palette(64), TKolResult::Ok},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 07") + "\r\n" + Palette(63),
         TKolResult::InvalidPalette},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 07") + "\r\n" + Palette(65),
         TKolResult::InvalidPalette},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 07") + "\r\n" + Palette(30) + Palette(34),
         TKolResult::Ok},
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 07") + "\r\n" + "1F x\r\n",
         TKolResult::InvalidPalette},
        // The empty line that closes the palette ends the text.
        {kHeader + p16 + "\r\n" + AttributeRows(2, "38 07") + "\r\n" + Palette(64) +
             "\r\nrubbish\r\n",
         TKolResult::Ok},
        {kHeader + std::string(9000, '0') + "\r\n", TKolResult::InvalidSize},
    };
    // The index in the message tells which table entry failed.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ParseCode(cases[i].text), cases[i].code) << "case " << i;
    // KolMessage returns fixed texts, and the KOT tests expect KotMessage to reuse them word for
    // word after a prefix.
    EXPECT_EQ(KolMessage(TKolResult::InvalidTransparentArea), "Invalid transparent area!");
    EXPECT_EQ(KolMessage(TKolResult::InvalidPalette), "Invalid ULAPlus palette!");
}

TEST(BuildKolText, CellHeightsIdentifierAndPalette) {
    // An 8x8 picture with only its top-left pixel set.
    TBitImage pixels{8, 8, std::vector<bool>(64, false)};
    pixels.Set(0, 0, true);
    std::string text;
    // 8x8 with one attribute byte: cell height 8, the plain identifier.
    ASSERT_EQ(BuildKolText(pixels, TByteBuffer{0x38}, 0, 0, 0, 0, std::nullopt, true, text),
              TKolResult::Ok);
    EXPECT_EQ(text, "Kolorist image\r\n\r\n10000000\r\n" + Rows(7, "00000000") + "\r\n38\r\n");
    // Two attribute bytes fit cell height 4; three fit none.
    ASSERT_EQ(BuildKolText(pixels, TByteBuffer{1, 2}, 0, 0, 0, 0, std::nullopt, false, text),
              TKolResult::Ok);
    // With one cell across there is one byte per attribute line, each written as two hex digits:
    // "01" and "02".
    EXPECT_EQ(text.substr(text.size() - 8), "01\r\n02\r\n");
    EXPECT_EQ(BuildKolText(pixels, TByteBuffer{1, 2, 3}, 0, 0, 0, 0, std::nullopt, true, text),
              TKolResult::PixelsAttributesMismatch);
    // A width that is no whole number of cells cannot carry attributes.
    TBitImage narrow{4, 8, std::vector<bool>(32, false)};
    // A width of 4 is half a cell, so even a single attribute byte is refused.
    EXPECT_EQ(BuildKolText(narrow, TByteBuffer{1}, 0, 0, 0, 0, std::nullopt, true, text),
              TKolResult::PixelsAttributesMismatch);
    // A palette other than the default adds its line and the extended identifier.
    TByteBuffer palette(64, 0xE3);
    ASSERT_EQ(BuildKolText(pixels, TByteBuffer{0x38}, 0, 0, 0, 0,
                           std::span<const std::uint8_t>(palette), true, text),
              TKolResult::Ok);
    EXPECT_EQ(text.substr(0, 25), "Kolorist extended image\r\n");
    TKolPicture picture;
    ASSERT_EQ(Parse(text, picture), TKolResult::Ok);
    EXPECT_EQ(picture.palette, palette);
}

TEST(DrawKolPicture, ColoursFromAttributesAndPalette) {
    const TPaletteColours& colours = DefaultPaletteColours();
    // Ink blue (1) on paper red (2), bright; second cell row ink white on black.
    std::string text = kHeader + Rows(8, "1000000001111111") + Rows(8, "0000000000000000") +
                       "\r\n" + "51 51\r\n07 07\r\n";
    TRgbaImage image;
    ASSERT_EQ(DrawKolPicture(TByteBuffer(text.begin(), text.end()), colours, image),
              TKolResult::Ok);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    // Bright blue and bright red come out as 172 and 240 in the default colours, against 160 and
    // 220 without bright.
    EXPECT_EQ(image.At(0, 0), PackRgb(0, 0, 172) | kOpaque);
    EXPECT_EQ(image.At(1, 0), PackRgb(240, 0, 0) | kOpaque);
    // x 9 is the first '1' of the row's second half. Row 8 falls in the second cell row, whose
    // pixels are all '0', so it shows paper 0, which is black.
    EXPECT_EQ(image.At(9, 7), PackRgb(0, 0, 172) | kOpaque);
    EXPECT_EQ(image.At(9, 8), PackRgb(0, 0, 0) | kOpaque);

    // Its own palette colours it: every entry ULAplus 0xFF is 224,224,192.
    std::string withPalette = text + "\r\n";
    // Sixty-four FF entries replace every entry, ink and paper alike. The ink pixel at x 0
    // therefore takes 224,224,192 from the text's own palette rather than from the colours passed
    // in.
    for (int i = 0; i < 64; ++i)
        withPalette += (i ? " FF" : "FF");
    withPalette += "\r\n";
    ASSERT_EQ(DrawKolPicture(TByteBuffer(withPalette.begin(), withPalette.end()), colours, image),
              TKolResult::Ok);
    EXPECT_EQ(image.At(0, 0), PackRgb(224, 224, 192) | kOpaque);

    // Margins make a picture transparent even with attributes.
    std::string transparent = kHeader + Rows(8, "*0000000") + "\r\n38\r\n";
    EXPECT_EQ(DrawKolPicture(TByteBuffer(transparent.begin(), transparent.end()), colours, image),
              TKolResult::Transparent);
    std::string noAttributes = kHeader + Rows(8, "00000000");
    EXPECT_EQ(DrawKolPicture(TByteBuffer(noAttributes.begin(), noAttributes.end()), colours, image),
              TKolResult::Transparent);
}

TEST(KolFile, ReadKeepsBytesAndWriteGivesThemBack) {
    // One 8x8 cell with attribute 0x38: ink 0 (black) on paper 7, which is 200,200,200 without
    // bright. Pixels 0 and 7 are ink.
    std::string text = kHeader + Rows(8, "10000001") + "\r\n38\r\n";
    TByteBuffer bytes(text.begin(), text.end());
    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, bytes, "pic.kol", TLoadOptions{});
    ASSERT_EQ(loaded.type, ftKol) << loaded.message;
    int picture = file.FindBlockOfType(0, btPictureData);
    ASSERT_GE(picture, 0);
    EXPECT_EQ(file.GetBlockValues(picture).values, (TBlockValues{"KOL-picture", "KOL"}));
    TRgbaImage image;
    ASSERT_TRUE(RenderBlockPicture(image, file, picture, true));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.At(0, 0), PackRgb(0, 0, 0) | kOpaque);
    EXPECT_EQ(image.At(1, 0), PackRgb(200, 200, 200) | kOpaque);

    TByteBuffer out;
    int used = -1;
    bool notConvertible = true;
    // Written from the picture block the file kept, the output is the input bytes unchanged. used
    // names that block, and notConvertible is cleared from the true it started with.
    ASSERT_EQ(WriteKolFile(file, 0, out, used, notConvertible), TKolResult::Ok);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(used, picture);
    EXPECT_FALSE(notConvertible);
    TSpectrumFile empty;
    // An empty buffer with an empty name fails to read instead of giving an empty picture.
    EXPECT_EQ(ReadKolFile(empty, {}, ""), TKolResult::ReadError);
}

TEST(KolFile, ScreensBecomeKolText) {
    struct Case {
        std::size_t size;
        const char* name;
        bool attributes;
        const char* identifier;
        TKolResult code;
    };
    // The size and extension pick the screen kind. 6912 is a standard screen, and 6144 is pixels
    // only, so it has no attributes. 12288 is hi-colour, or MLT by extension, with one colour per
    // line, so its cell height of 1 needs the extended identifier. 6976 adds a 64-byte palette,
    // which also needs it. 12289 is a hi-res screen.
    const std::vector<Case> cases = {
        {6912, "s.scr", true, "Kolorist image", TKolResult::Ok},
        {6144, "s.scr", false, "Kolorist image", TKolResult::Ok},
        {12288, "s.scr", true, "Kolorist extended image", TKolResult::Ok},
        {12288, "s.mlt", true, "Kolorist extended image", TKolResult::Ok},
        {6976, "s.scr", true, "Kolorist extended image", TKolResult::Ok},
        {12289, "s.scr", false, "",
         TKolResult::BadContent}, // hi-res screens are no screen blocks to write
    };
    for (const Case& c : cases) {
        TByteBuffer screen(c.size);
        // The fill i * 37 + (i >> 5), cut to a byte, gives varied pixel and colour bytes, so the
        // comparison below covers many attribute values.
        for (std::size_t i = 0; i < screen.size(); ++i)
            screen[i] = static_cast<std::uint8_t>(i * 37 + (i >> 5));
        TSpectrumFile file;
        // A zero type means the loader did not recognise the bytes.
        ASSERT_NE(LoadFile(file, screen, c.name, TLoadOptions{}).type, 0);
        TByteBuffer out;
        int used = 0;
        bool notConvertible = false;
        ASSERT_EQ(WriteKolFile(file, 0, out, used, notConvertible), c.code) << c.size;
        if (c.code != TKolResult::Ok) continue;
        // A screen has no kept KOL block to hand back, so used is -1.
        EXPECT_EQ(used, -1);
        std::string text(out.begin(), out.end());
        // The identifier is the text up to the first '\r'.
        EXPECT_EQ(text.substr(0, text.find('\r')), c.identifier) << c.size;
        TKolPicture picture;
        ASSERT_EQ(Parse(text, picture), TKolResult::Ok) << c.size;
        EXPECT_EQ(picture.noAttributes, !c.attributes) << c.size;
        EXPECT_EQ(picture.pixels.width, 256);
        EXPECT_EQ(picture.pixels.height, 192);
        if (!c.attributes) continue;
        // Drawn from its KOL text, the picture is the screen as the screen
        // renderer draws it.
        TRgbaImage fromKol;
        // The KOL text is drawn with the shared palette's colours and compared pixel for pixel
        // with the screen block drawn directly.
        ASSERT_EQ(DrawKolPicture(out, SharedPalette().Colors(), fromKol), TKolResult::Ok);
        TRgbaImage fromScreen;
        // The block drawn is the first one of any of the three screen block types.
        ASSERT_TRUE(
            RenderBlockPicture(fromScreen, file,
                               file.FindBlockOfTypes(0, {btScreenSection, btTimexHiColourScreen,
                                                         btTimexHiColourScreenMlt}),
                               true));
        EXPECT_EQ(fromKol.pixels, fromScreen.pixels) << c.size << c.name;
    }
}

} // namespace
