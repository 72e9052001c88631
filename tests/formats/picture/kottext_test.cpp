// SPDX-License-Identifier: GPL-3.0-or-later
// KOT maps parsed, drawn, read into blocks and written back; position lists.

#include "formats/loadsave.h"
#include "formats/picture/blockpicture.h"
#include "formats/picture/kotformat.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Same row builder as in the KOL tests: each row ends in "\r\n".
std::string Rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += row + "\r\n";
    return text;
}

// A 24x16 base of paper only (white on black paper... attribute 0x07: ink
// white, paper black), cell height 8.
const std::string kBase =
    "Kolorist image\r\n\r\n" + Rows(16, std::string(24, '0')) + "\r\n" + Rows(2, "07 07 07");
// An 8x8 element of ink only in blue on yellow (attribute 0x31).
const std::string kElement = "Kolorist image\r\n\r\n" + Rows(8, "11111111") + "\r\n31\r\n";

// Lays out the three sections in the order a full map needs: the base KOL text, one line of
// positions closed by an empty line, then the element KOL text.
std::string Map(const std::string& positions) {
    return "[Base KOL picture]\r\n" + kBase + "[Map positions]\r\n" + positions + "\r\n" +
           "[Map KOL picture]\r\n" + kElement;
}

// Only the code is wanted; the base picture is filled and then dropped.
TKotResult ParseCode(const std::string& text) {
    TKolPicture base;
    return ParseKotText(SplitTextLines(text), base, nullptr, true);
}

TEST(ParsePositionList, AcceptedSpellingsAndErrors) {
    using P = std::vector<TMapPosition>;
    // Spaces may surround numbers and brackets, and pairs may be split by a comma, a space or
    // nothing. A leading '+' is accepted, so the last pair reads as (-8, 8).
    EXPECT_EQ(ParsePositionList("(0,8), ( 16 , 0 ) (8,0)(-8,+8)"),
              (P{{0, 8}, {16, 0}, {8, 0}, {-8, 8}}));
    // An empty list is valid and gives no positions rather than a failure.
    EXPECT_EQ(ParsePositionList(""), P{});
    // Refused inputs are an unclosed pair, a missing comma, a third number, letters, an empty
    // number, a number too large to hold and a doubled bracket.
    for (const char* bad :
         {"(1,2", "(1 2)", "(1,2,3)", "(a,2)", "(,2)", "(99999999999,0)", "((1,2)"})
        EXPECT_FALSE(ParsePositionList(bad).has_value()) << bad;
    // The writer's form has no spaces and a comma between pairs; it is the form the position block
    // holds after reading spaced text in ReadIntoBlocksAndWrittenBack.
    EXPECT_EQ(PositionListText({{0, 8}, {16, 0}}), "(0,8),(16,0)");
}

TEST(ParseKotText, SectionOrderAndPositions) {
    struct Case {
        std::string text;
        TKotResult code;
    };
    // With a 24x16 base and an 8x8 element at cell height 8, a position must be aligned to the
    // cells, not negative, and keep the element inside the base. (16, 8) ends exactly at 24 and
    // 16, while (24, 0) starts past the edge. Section names match in any case, and lines before
    // the first section are ignored. "[end OF file]" stops reading, so "[Nonsense]" after it does
    // no harm. Positions placed before the base leave the base missing. An element with 8
    // attribute rows has cell height 1, against the base's 8.
    const std::vector<Case> cases = {
        {Map("(0,0)"), TKotResult::Ok},
        {Map("(16,8)"), TKotResult::Ok}, // right and bottom edges exactly on the base's
        {Map("(24,0)"), TKotResult::BadPosition},
        {Map("(4,0)"), TKotResult::BadPosition},
        {Map("(0,4)"), TKotResult::BadPosition},
        {Map("(0,-8)"), TKotResult::BadPosition},
        {Map("(0,0"), TKotResult::InvalidPositions},
        {"[map positions]\r\n(0,0)\r\n[Base KOL picture]\r\n" + kBase, TKotResult::MissingBase},
        {"[Map KOL picture]\r\n" + kElement, TKotResult::MissingPositions},
        {"[Base KOL picture]\r\n" + kBase +
             "[Map positions]\r\n(0,0)\r\n[Map positions]\r\n(0,0)\r\n",
         TKotResult::MissingElement},
        {"[Base KOL picture]\r\n" + kBase + "[Map positions]\r\n(0,0)\r\n",
         TKotResult::MissingElement},
        {"[Base KOL picture]\r\n" + kBase + "[Base KOL picture]\r\n" + kBase,
         TKotResult::SecondBase},
        {"[Base KOL picture]\r\n" + kBase + "[Palette]\r\n", TKotResult::UnknownSection},
        {"no sections at all\r\n", TKotResult::NoBase},
        {"ignored\r\n[BASE kol PICTURE]\r\n" + kBase + "[end OF file]\r\n[Nonsense]\r\n",
         TKotResult::Ok},
        {"[Base KOL picture]\r\nKolorist image\r\n\r\n00\r\n", TKotResult::BaseTransparent},
        {"[Base KOL picture]\r\nKolorist\r\n", TKotResult::BaseMissingIdentifier},
        {"[Base KOL picture]\r\n" + kBase +
             "[Map positions]\r\n(0,0)\r\n[Map KOL picture]\r\nx\r\n",
         TKotResult::ElementMissingIdentifier},
        {"[Base KOL picture]\r\n" + kBase +
             "[Map positions]\r\n(0,0)\r\n[Map KOL picture]\r\nKolorist image\r\n\r\n" +
             Rows(8, "11111111") + "\r\n" + Rows(8, "31"),
         TKotResult::CellHeightMismatch},
    };
    // The index in the message tells which table entry failed.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ParseCode(cases[i].text), cases[i].code) << "case " << i;

    // The element carries 64 entries of 1C while the base has no palette, and the two must agree.
    std::string paletteLine;
    for (int i = 0; i < 64; ++i)
        paletteLine += i ? " 1C" : "1C";
    std::string elementWithPalette = kElement + "\r\n" + paletteLine + "\r\n";
    EXPECT_EQ(ParseCode("[Base KOL picture]\r\n" + kBase + "[Map positions]\r\n(0,0)\r\n" +
                        "[Map KOL picture]\r\n" + elementWithPalette),
              TKotResult::PaletteMismatch);

    // Codes are shown by number: a base or element failure keeps its KOL
    // code's place in its range, and the message says which picture failed.
    EXPECT_EQ(static_cast<int>(BaseKotCode(TKolResult::Transparent)), 1);
    EXPECT_EQ(static_cast<int>(ElementKotCode(TKolResult::MissingIdentifier)), 16);
    EXPECT_EQ(static_cast<int>(ElementKotCode(TKolResult::InvalidSize)), 22);
    // Transparent, BadContent and InvalidSize get sentences of their own instead of the "Base
    // image: " or "Map element: " prefix.
    EXPECT_EQ(KotMessage(BaseKotCode(TKolResult::Transparent)),
              "Transparent base images are not allowed!");
    EXPECT_EQ(KotMessage(BaseKotCode(TKolResult::MissingIdentifier)),
              "Base image: Missing KOL identifier!");
    EXPECT_EQ(KotMessage(ElementKotCode(TKolResult::MissingIdentifier)),
              "Map element: Missing KOL identifier!");
    EXPECT_EQ(KotMessage(ElementKotCode(TKolResult::InvalidSize)),
              "Invalid map element picture size!");
    EXPECT_EQ(KotMessage(TKotResult::MissingElement), "Missing map element!");
    // A number outside every known code falls back to a generic message.
    EXPECT_EQ(KotMessage(static_cast<TKotResult>(99)), "Internal error!");
}

// KOT's messages for a base or element failure are KOL's, said of which
// picture failed (three read as sentences of their own).
TEST(KotMessage, BaseAndElementFailuresSayTheKolMessage) {
    // These three KOL codes have sentences of their own in KotMessage, so the prefix check skips
    // them.
    const std::vector<TKolResult> ownSentence = {TKolResult::Transparent, TKolResult::BadContent,
                                                 TKolResult::InvalidSize};
    // The loop starts at 1 and stops before Count, so every other KOL code is checked with both
    // prefixes.
    for (int number = 1; number < static_cast<int>(TKolResult::Count); ++number) {
        auto kol = static_cast<TKolResult>(number);
        if (std::find(ownSentence.begin(), ownSentence.end(), kol) != ownSentence.end()) continue;
        EXPECT_EQ(KotMessage(BaseKotCode(kol)), "Base image: " + KolMessage(kol)) << number;
        EXPECT_EQ(KotMessage(ElementKotCode(kol)), "Map element: " + KolMessage(kol)) << number;
    }
}

TEST(DrawKotPicture, ElementsDrawnOverTheirBase) {
    // The element is copied to x 8-15, y 0-7 and to x 16-23, y 8-15. The base has attribute 07 and
    // no set pixels, so it shows black paper. The element is all ink 1, blue at 160, since 0x31
    // has no bright bit.
    std::string text = Map("(8,0), (16,8)");
    TRgbaImage image;
    ASSERT_EQ(DrawKotPicture(TByteBuffer(text.begin(), text.end()), DefaultPaletteColours(), image),
              TKotResult::Ok);
    ASSERT_EQ(image.width, 24);
    ASSERT_EQ(image.height, 16);
    const std::uint32_t black = PackRgb(0, 0, 0) | kOpaque;
    const std::uint32_t blue = PackRgb(0, 0, 160) | kOpaque;
    // (0, 0), (16, 7) and (8, 8) lie outside both copies and show the base; (15, 7) and (23, 15)
    // are the far corners of the copies.
    EXPECT_EQ(image.At(0, 0), black);
    EXPECT_EQ(image.At(8, 0), blue);
    EXPECT_EQ(image.At(15, 7), blue);
    EXPECT_EQ(image.At(16, 7), black);
    EXPECT_EQ(image.At(16, 8), blue);
    EXPECT_EQ(image.At(23, 15), blue);
    EXPECT_EQ(image.At(8, 8), black);
}

TEST(KotFile, ReadIntoBlocksAndWrittenBack) {
    // Spaced positions are read but stored in the writer's spaceless form.
    std::string text = Map("( 8 , 0 ),(16,8)");
    TByteBuffer bytes(text.begin(), text.end());
    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, bytes, "map.kot", TLoadOptions{});
    ASSERT_EQ(loaded.type, ftKot) << loaded.message;
    std::vector<int> types;
    // Blocks of file-information types are left out. What remains is the base picture, the
    // position list and the element picture, in that order.
    for (int i = 0; i < file.Count(); ++i)
        if (!FileInformationTypes().Contains(file.GetBlockType(i))) types.push_back(i);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(file.GetBlockType(types[0]), btPictureData);
    EXPECT_EQ(file.GetBlockType(types[1]), btMapPositionList);
    EXPECT_EQ(file.GetBlockValues(types[1]).values, TBlockValues{"(8,0),(16,8)"});
    EXPECT_EQ(file.GetBlockType(types[2]), btPictureData);
    EXPECT_EQ(file.GetBlockValues(types[2]).values, (TBlockValues{"KOL-picture", "KOL"}));
    TRgbaImage element;
    ASSERT_TRUE(RenderBlockPicture(element, file, types[2], true));
    EXPECT_EQ(element.width, 8);

    TByteBuffer out;
    bool notConvertible = true;
    // Writing gathers the three blocks back into one text. notConvertible starts true so the test
    // can see it cleared.
    ASSERT_EQ(WriteKotFile(file, out, notConvertible), TKotResult::Ok);
    EXPECT_FALSE(notConvertible);
    TSpectrumFile again;
    ASSERT_EQ(LoadFile(again, out, "again.kot", TLoadOptions{}).type, ftKot);
    // Reading the written text gives the same block count and, outside the file-information
    // blocks, equal records and data.
    ASSERT_EQ(again.Count(), file.Count());
    for (int i = 0; i < file.Count(); ++i) {
        if (FileInformationTypes().Contains(file.GetBlockType(i))) continue;
        EXPECT_EQ(again.GetBlockRecord(i), file.GetBlockRecord(i)) << i;
        EXPECT_EQ(again.GetBlockDataCopy(i), file.GetBlockDataCopy(i)) << i;
    }
    // Written again, the text is the same: the form is stable.
    TByteBuffer second;
    // A second write of the reread file gives identical bytes.
    ASSERT_EQ(WriteKotFile(again, second, notConvertible), TKotResult::Ok);
    EXPECT_EQ(second, out);

    // A map drawn from a KOT picture block equals the map drawn from its text.
    TSpectrumFile asPicture;
    // The whole KOT text, stored as one picture block marked KOT, renders through the block path.
    // Drawn directly with the shared palette, it must give the same pixels.
    asPicture.AddDataBlock(btPictureData, false, bytes, -1, {"KOT-picture", "KOT"});
    TRgbaImage map;
    ASSERT_TRUE(RenderBlockPicture(map, asPicture, 0, true));
    TRgbaImage direct;
    ASSERT_EQ(DrawKotPicture(bytes, SharedPalette().Colors(), direct), TKotResult::Ok);
    EXPECT_EQ(map.pixels, direct.pixels);
}

TEST(KotFile, WriterRefusals) {
    TSpectrumFile file;
    std::string base = kBase;
    file.AddDataBlock(btPictureData, false, TByteBuffer(base.begin(), base.end()), -1,
                      {"KOL-picture", "KOL"});
    // There is a base but no position list, since a standard data block does not count as one. The
    // writer stops with MissingPositions and leaves out empty.
    file.AddDataBlock(btStandardData, false, TByteBuffer(3), -1);
    TByteBuffer out;
    bool notConvertible = false;
    EXPECT_EQ(WriteKotFile(file, out, notConvertible), TKotResult::MissingPositions);
    EXPECT_TRUE(out.empty());

    TSpectrumFile noElement;
    noElement.AddDataBlock(btPictureData, false, TByteBuffer(base.begin(), base.end()), -1,
                           {"KOL-picture", "KOL"});
    // A position list is added as an item, but there is no second picture to serve as the element.
    noElement.AddItem(btMapPositionList, false, {"(0,0)"});
    EXPECT_EQ(WriteKotFile(noElement, out, notConvertible), TKotResult::MissingElement);

    // An element that does not fit: the text would not read back, so nothing is written.
    TSpectrumFile badPosition;
    badPosition.AddDataBlock(btPictureData, false, TByteBuffer(base.begin(), base.end()), -1,
                             {"KOL-picture", "KOL"});
    // (20, 0) is off the 8-pixel grid and would run past the base's 24-pixel width. Writing is
    // refused before any output, so out stays empty.
    badPosition.AddItem(btMapPositionList, false, {"(20,0)"});
    badPosition.AddDataBlock(btPictureData, false, TByteBuffer(kElement.begin(), kElement.end()),
                             -1, {"KOL-picture", "KOL"});
    EXPECT_EQ(WriteKotFile(badPosition, out, notConvertible), TKotResult::BadPosition);
    EXPECT_TRUE(out.empty());
}

} // namespace
