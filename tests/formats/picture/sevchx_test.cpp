// SPDX-License-Identifier: GPL-3.0-or-later
// SEV and CHX files read, written back and refused; tile files cut into tiles.

#include "formats/loadsave.h"
#include "formats/picture/chxformat.h"
#include "formats/picture/sevformat.h"
#include "formats/picture/tileformat.h"
#include "model/bytereader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bytes follow i*11 + seed + (i >> 7), truncated to 8 bits, so the runs shift every 128 bytes.
// With seed 0, byte 128 is (1408 + 1) & 0xFF = 129.
TByteBuffer Pattern(std::size_t size, int seed) {
    TByteBuffer bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 11 + seed + (i >> 7));
    return bytes;
}

// The header is the four characters of "Sev\0", with the string_view length set so the NUL is
// written too, then a major byte of 0, the minor byte and four 16-bit fields, 14 bytes in all.
// Each frame then has 9 colour bytes per 8x8 cell and, for layout 2, 8 more bytes per cell. For
// example, 20x10 pixels gives 3*2 = 6 cells, so 54 bytes per frame. Frames is separate from
// frameField, so tests can make files whose count and data disagree.
TByteBuffer SevFile(int minor, int layout, int frameField, int width, int height, int frames) {
    TByteBuffer bytes;
    TByteWriter writer(bytes);
    writer.Text(std::string_view("Sev\0", 4));
    writer.U8(0);
    writer.U8(static_cast<std::uint8_t>(minor));
    writer.U16(static_cast<std::uint16_t>(layout));
    writer.U16(static_cast<std::uint16_t>(frameField));
    writer.U16(static_cast<std::uint16_t>(width));
    writer.U16(static_cast<std::uint16_t>(height));
    std::size_t cells =
        static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>((height + 7) / 8);
    for (int frame = 0; frame < frames; ++frame) {
        writer.Bytes(Pattern(cells * 9, frame));
        if (layout == 2) writer.Bytes(Pattern(cells * 8, 100 + frame));
    }
    return bytes;
}

// Every type that FileInformationTypes contains is dropped, leaving only the blocks the format
// produced.
std::vector<int> ContentTypes(const TSpectrumFile& file) {
    std::vector<int> types;
    for (int i = 0; i < file.Count(); ++i)
        if (!FileInformationTypes().Contains(file.GetBlockType(i)))
            types.push_back(file.GetBlockType(i));
    return types;
}

TEST(SevFile, ReadsAndWritesBackByteIdentical) {
    struct Case {
        int layout, frameField, width, height;
    };
    // Each case writes frameField + 1 frames. {2, 31, 8, 8} therefore gives 32 one-cell frames,
    // which is 1 + 64 blocks.
    for (Case c : {Case{1, 0, 20, 10}, Case{2, 2, 256, 192}, Case{2, 31, 8, 8}, Case{1, 5, 1, 1}}) {
        TByteBuffer bytes = SevFile(8, c.layout, c.frameField, c.width, c.height, c.frameField + 1);
        TSpectrumFile file;
        TLoadOutcome loaded = LoadFile(file, bytes, "pic.sev", TLoadOptions{});
        ASSERT_EQ(loaded.type, ftSev) << loaded.message;
        std::vector<int> types = ContentTypes(file);
        ASSERT_EQ(types.size(), 1u + static_cast<std::size_t>((c.frameField + 1) * c.layout));
        EXPECT_EQ(types[0], btImageFormat);
        EXPECT_EQ(types[1], btColorCharMap);
        if (c.layout == 2) EXPECT_EQ(types[2], btTransparentCharMap);
        // The last map's values give the frame count and the size in characters. For example,
        // 20x10 pixels gives "3" and "2".
        int last = file.Count() - 1;
        TBlockValues values = file.GetBlockValues(last).values;
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[0], std::to_string(c.frameField + 1));
        EXPECT_EQ(values[1], std::to_string((c.width + 7) / 8));
        EXPECT_EQ(values[2], std::to_string((c.height + 7) / 8));

        TByteBuffer out;
        // The flag starts true so the test can see the writer clear it.
        bool notConvertible = true;
        ASSERT_EQ(WriteSevFile(file, out, notConvertible), TSevResult::Ok);
        EXPECT_FALSE(notConvertible);
        EXPECT_EQ(out, bytes);
    }
}

TEST(SevFile, OlderVersionsAndRefusedHeaders) {
    struct Case {
        TByteBuffer bytes;
        TSevResult code;
    };
    TByteBuffer badSignature = SevFile(8, 1, 0, 8, 8, 1);
    // Index 3 is the signature's NUL, so the header is no longer recognised.
    badSignature[3] = ' ';
    TByteBuffer version07 = SevFile(7, 1, 0, 8, 8, 1);
    TByteBuffer major1 = SevFile(8, 1, 0, 8, 8, 1);
    // Index 4 is the major byte. A major of 1 is refused, and so is minor 7, while minors 0, 6 and
    // 8 are accepted in the cases below.
    major1[4] = 1;
    // Two layout-2 frames of 16x16 pixels (4 cells) need 2*(36 + 32) = 136 data bytes. Dropping
    // one byte leaves the second frame's mask short.
    TByteBuffer truncated = SevFile(6, 2, 1, 16, 16, 2);
    truncated.pop_back();
    // At most 32 frames (frameField 31) are read, layouts are 1 or 2, the width runs from 1 to 256
    // and the height is at most 192. Version 0.0 allows only layout 1 with one frame. 13 bytes are
    // one short of the 14-byte header.
    const std::vector<Case> cases = {
        {SevFile(0, 1, 0, 24, 16, 1), TSevResult::Ok},
        {SevFile(6, 2, 1, 24, 16, 2), TSevResult::Ok},
        {SevFile(0, 2, 0, 8, 8, 1),
         TSevResult::IllegalHeader}, // version 0.0 has one colour frame only
        {SevFile(0, 1, 1, 8, 8, 2), TSevResult::IllegalHeader},
        {version07, TSevResult::WrongVersion},
        {major1, TSevResult::WrongVersion},
        {SevFile(8, 1, 32, 8, 8, 33), TSevResult::IllegalHeader},
        {SevFile(8, 3, 0, 8, 8, 1), TSevResult::IllegalHeader},
        {SevFile(8, 1, 0, 0, 8, 1), TSevResult::IllegalHeader},
        {SevFile(8, 1, 0, 257, 8, 1), TSevResult::IllegalHeader},
        {SevFile(8, 1, 0, 8, 193, 1), TSevResult::IllegalHeader},
        {badSignature, TSevResult::MissingHeader},
        {TByteBuffer(13, 0), TSevResult::UnexpectedEnd},
        {truncated, TSevResult::UnexpectedEnd},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TSpectrumFile file;
        EXPECT_EQ(ReadSevFile(file, cases[i].bytes, ""), cases[i].code) << "case " << i;
    }
    // Maps read before the data ran out stay in the list.
    TSpectrumFile file;
    // Frame one and the second frame's 36-byte colour map were complete, so four content blocks
    // survive the failure.
    ASSERT_EQ(ReadSevFile(file, truncated, ""), TSevResult::UnexpectedEnd);
    EXPECT_EQ(ContentTypes(file), (std::vector<int>{btImageFormat, btColorCharMap,
                                                    btTransparentCharMap, btColorCharMap}));
    EXPECT_EQ(SevMessage(TSevResult::UnmatchedMapCount),
              "Unmatching coloured and transparent character map count. Must be equal!");
}

// A list of an image format item and maps of the given types, each of the
// right size for a 16x8 picture unless told otherwise.
void AddMaps(TSpectrumFile& file, const std::vector<TBlockTypeId>& types, int xChars = 2) {
    // Colour maps take 9 bytes per character and masks 8, in one row xChars wide. Two characters
    // match the 16-pixel format, and the type doubles as the pattern seed.
    for (TBlockTypeId type : types) {
        if (type == btImageFormat) {
            file.AddItem(btImageFormat, false, {16, 8});
            continue;
        }
        std::size_t size = static_cast<std::size_t>(xChars) * (type == btColorCharMap ? 9 : 8);
        file.AddDataBlock(type, true, Pattern(size, type), -1, {"1", xChars, 1});
    }
}

TEST(SevFile, WriterRefusesWhatItCannotKeep) {
    const TBlockTypeId f = btImageFormat, c = btColorCharMap, m = btTransparentCharMap;
    struct Case {
        std::vector<TBlockTypeId> types;
        TSevResult code;
    };
    // 33 colour and mask pairs are one frame more than the 32 that a file holds.
    std::vector<TBlockTypeId> tooMany = {f};
    for (int k = 0; k < 33; ++k) {
        tooMany.push_back(c);
        tooMany.push_back(m);
    }
    const std::vector<Case> cases = {
        {{f, c, m, c, m}, TSevResult::Ok},
        {{f, m, m}, TSevResult::IllegalMapOrder},
        {{f, c, c, m, m}, TSevResult::IllegalMapOrder}, // frames pair a colour map with its mask
        {{c}, TSevResult::MissingImageFormat},
        {{f}, TSevResult::NoMap},
        {{f, f, c}, TSevResult::DuplicateImageFormat},
        {{f, c, f}, TSevResult::ImageFormatNotFirst},
        {{f, c, m, c}, TSevResult::UnmatchedMapCount},
        {tooMany, TSevResult::TooManyMaps},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TSpectrumFile file;
        AddMaps(file, cases[i].types);
        TByteBuffer out;
        bool notConvertible = false;
        EXPECT_EQ(WriteSevFile(file, out, notConvertible), cases[i].code) << "case " << i;
        // A refused write leaves the output empty rather than half written.
        if (cases[i].code != TSevResult::Ok) EXPECT_TRUE(out.empty()) << "case " << i;
    }
    // Maps of another size than the image format, or of a length their
    // size does not give, would make a file that reads back otherwise.
    TSpectrumFile wrongChars;
    // Maps three characters wide disagree with the 16-pixel format, which gives 2 characters.
    AddMaps(wrongChars, {f, c}, 3);
    TByteBuffer out;
    bool notConvertible = false;
    EXPECT_EQ(WriteSevFile(wrongChars, out, notConvertible), TSevResult::FormatMismatch);
    TSpectrumFile shortMap;
    shortMap.AddItem(btImageFormat, false, {16, 8});
    // 17 bytes are one short of the 2*9 = 18 that a two-character colour map needs.
    shortMap.AddDataBlock(btColorCharMap, true, Pattern(17, 0), -1, {"1", 2, 1});
    EXPECT_EQ(WriteSevFile(shortMap, out, notConvertible), TSevResult::FormatMismatch);
    TSpectrumFile tooWide;
    // 264 pixels are over the 256 limit. The width is checked before maps are looked for, because
    // this list has no maps yet does not give NoMap.
    tooWide.AddItem(btImageFormat, false, {264, 8});
    EXPECT_EQ(WriteSevFile(tooWide, out, notConvertible), TSevResult::WrongPixelSize);
    TSpectrumFile extra;
    AddMaps(extra, {f, c});
    // A block of another type is left out of the file; the write still succeeds but sets the flag.
    extra.AddDataBlock(btStandardData, false, TByteBuffer(3), -1);
    EXPECT_EQ(WriteSevFile(extra, out, notConvertible), TSevResult::Ok);
    EXPECT_TRUE(notConvertible);
}

// The file is "CHX\0", a version byte of 0, and 256 16-bit offsets indexed by character code, with
// 0 for an absent character. Records then follow from 517 = 4 + 1 + 512 in the order given. For
// example, a 1x1 record of kind 1 takes 3 + 8 = 11 bytes, so the next record starts at 528.
TByteBuffer ChxFile(const std::vector<std::pair<int, TByteBuffer>>& records) {
    TByteBuffer bytes;
    TByteWriter writer(bytes);
    writer.Text(std::string_view("CHX\0", 4));
    writer.U8(0);
    std::vector<std::uint16_t> offsets(256, 0);
    std::size_t offset = 517;
    for (const auto& [code, record] : records) {
        offsets[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(offset);
        offset += record.size();
    }
    for (std::uint16_t value : offsets)
        writer.U16(value);
    for (const auto& [code, record] : records)
        writer.Bytes(record);
    return bytes;
}

// Three bytes of kind, width and height are followed by width*height cells of 9 bytes for kind 0
// and 8 otherwise. Kind 0 reads as a colour map and kind 1 as a transparent map.
TByteBuffer ChxRecord(int kind, int width, int height, int seed) {
    TByteBuffer record = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(width),
                          static_cast<std::uint8_t>(height)};
    TByteBuffer cells =
        Pattern(static_cast<std::size_t>(width * height * (kind == 0 ? 9 : 8)), seed);
    record.insert(record.end(), cells.begin(), cells.end());
    return record;
}

TEST(ChxFile, ReadsAndWritesBackByteIdentical) {
    TByteBuffer bytes = ChxFile({{0, ChxRecord(1, 1, 1, 1)},
                                 {32, ChxRecord(0, 2, 3, 2)},
                                 {34, ChxRecord(0, 1, 1, 5)},
                                 {65, ChxRecord(1, 4, 4, 3)},
                                 {255, ChxRecord(0, 4, 1, 4)}});
    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, bytes, "font.chx", TLoadOptions{});
    ASSERT_EQ(loaded.type, ftChx) << loaded.message;
    std::vector<std::string> ids;
    for (int i = 0; i < file.Count(); ++i)
        if (!FileInformationTypes().Contains(file.GetBlockType(i)))
            ids.push_back(file.GetBlockValues(i).values.at(0));
    // Codes 0, 32 and 255 show as bracketed numbers, while 34 and 65 show as their characters.
    EXPECT_EQ(ids, (std::vector<std::string>{"[0]", "[32]", "\"", "A", "[255]"}));
    EXPECT_EQ(ContentTypes(file),
              (std::vector<int>{btTransparentCharMap, btColorCharMap, btColorCharMap,
                                btTransparentCharMap, btColorCharMap}));
    TByteBuffer out;
    bool notConvertible = true;
    ASSERT_EQ(WriteChxFile(file, out, notConvertible), TChxResult::Ok);
    EXPECT_FALSE(notConvertible);
    EXPECT_EQ(out, bytes);
}

TEST(ChxFile, RefusedFilesAndLists) {
    // Only code 65 is present, and the reader requires the space character, code 32.
    TByteBuffer noSpace = ChxFile({{65, ChxRecord(0, 1, 1, 0)}});
    TByteBuffer badVersion = ChxFile({{32, ChxRecord(0, 1, 1, 0)}});
    badVersion[4] = 1;
    TByteBuffer badSignature = badVersion;
    badSignature[0] = 'c';
    TByteBuffer truncated = ChxFile({{32, ChxRecord(0, 2, 2, 0)}});
    truncated.pop_back();
    struct Case {
        TByteBuffer bytes;
        TChxResult code;
    };
    // Kind 2 and widths 5 and 0 are refused as character headers. A record of only two bytes runs
    // out before its header ends.
    const std::vector<Case> cases = {
        {noSpace, TChxResult::MissingSpace},
        {badVersion, TChxResult::WrongVersion},
        {badSignature, TChxResult::MissingHeader},
        {TByteBuffer(516, 0), TChxResult::UnexpectedEnd},
        {truncated, TChxResult::UnexpectedEnd},
        {ChxFile({{32, ChxRecord(2, 1, 1, 0)}}), TChxResult::InvalidCharacterHeader},
        {ChxFile({{32, ChxRecord(0, 5, 1, 0)}}), TChxResult::InvalidCharacterHeader},
        {ChxFile({{32, TByteBuffer{0, 0, 1}}}), TChxResult::InvalidCharacterHeader},
        {ChxFile({{32, TByteBuffer{0, 1}}}), TChxResult::UnexpectedEnd},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TSpectrumFile file;
        EXPECT_EQ(ReadChxFile(file, cases[i].bytes, ""), cases[i].code) << "case " << i;
    }

    struct ListCase {
        std::vector<std::pair<std::string, int>> maps; // ID and width
        TChxResult code;
    };
    // "A" and "[65]" name the same code. "[256]" is out of range, and "AB" and "[]" are not IDs.
    // Widths 0 and 5 are outside the allowed sizes.
    const std::vector<ListCase> lists = {
        {{{"[32]", 1}, {"A", 1}, {"[65]", 1}}, TChxResult::DuplicateCharacter},
        {{{"A", 1}}, TChxResult::MissingSpace},
        {{{"[32]", 1}, {"[256]", 1}}, TChxResult::IllegalId},
        {{{"[32]", 1}, {"AB", 1}}, TChxResult::IllegalId},
        {{{"[32]", 1}, {"[]", 1}}, TChxResult::IllegalId},
        {{{"[32]", 5}}, TChxResult::IllegalSize},
        {{{"[32]", 0}}, TChxResult::IllegalSize},
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        TSpectrumFile file;
        for (const auto& [id, width] : lists[i].maps)
            file.AddDataBlock(btColorCharMap, false,
                              Pattern(static_cast<std::size_t>(std::max(width, 1) * 9), 1), -1,
                              {id, width, 1});
        TByteBuffer out;
        bool notConvertible = false;
        EXPECT_EQ(WriteChxFile(file, out, notConvertible), lists[i].code) << "list " << i;
        EXPECT_TRUE(out.empty());
    }
    // Cells shorter than the size says would shift every later record.
    TSpectrumFile shortCells;
    // 10 bytes are fewer than the 2*9 = 18 that the size 2x1 requires.
    shortCells.AddDataBlock(btColorCharMap, false, Pattern(10, 1), -1, {"[32]", 2, 1});
    TByteBuffer out;
    bool notConvertible = false;
    EXPECT_EQ(WriteChxFile(shortCells, out, notConvertible), TChxResult::WriteError);
    EXPECT_EQ(ChxMessage(TChxResult::MissingSpace), "Missing Space character (ID=32)!");
}

TEST(TileFile, WholeTilesBecomeBlocks) {
    struct Case {
        const char* name;
        std::size_t size;
        int type;
        std::size_t tiles;
        std::size_t tileSize;
    };
    // Tiles are 64 bytes for ctile, 48 for btile and 72 for wtile or wti. Of 130 bytes, two tiles
    // are kept and 2 bytes dropped. 71 bytes make no tile, yet the load still succeeds.
    for (Case c :
         {Case{"a.ctile", 130, btBifrostCtile, 2, 64},
          Case{"a.btile", 48 * 3, btNirvanaBtile, 3, 48},
          Case{"a.wtile", 71, btNirvanaWtile, 0, 72}, Case{"a.wti", 144, btNirvanaWtile, 2, 72}}) {
        TByteBuffer bytes = Pattern(c.size, 4);
        TSpectrumFile file;
        TLoadOutcome loaded = LoadFile(file, bytes, c.name, TLoadOptions{});
        ASSERT_NE(loaded.type, 0) << c.name << loaded.message;
        std::vector<int> types = ContentTypes(file);
        EXPECT_EQ(types, std::vector<int>(c.tiles, c.type)) << c.name;
        const std::size_t tileSize = c.tileSize;
        for (int i = 0; i < file.Count(); ++i) {
            if (file.GetBlockType(i) != c.type) continue;
            auto data = file.GetBlockData(i);
            EXPECT_EQ(data.size(), tileSize);
        }
        if (c.tiles > 1) {
            auto last = file.GetBlockData(file.Count() - 1);
            // The last block must equal the bytes starting at (tiles - 1) * tileSize, for example
            // 64 up to 127 for the ctile case.
            auto from = bytes.begin() + static_cast<std::ptrdiff_t>(tileSize * (c.tiles - 1));
            EXPECT_TRUE(std::equal(last.begin(), last.end(), from));
        }
    }
}

// The file's content decides the type over a misleading .tap name.
TEST(ContentChecks, SevAndChxFilesRenamedAreFound) {
    TByteBuffer sev = SevFile(8, 1, 0, 8, 8, 1);
    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, sev, "renamed.tap", TLoadOptions{});
    EXPECT_EQ(loaded.type, ftSev) << loaded.message;
    TByteBuffer chx = ChxFile({{32, ChxRecord(0, 1, 1, 0)}});
    TSpectrumFile other;
    loaded = LoadFile(other, chx, "renamed.tap", TLoadOptions{});
    EXPECT_EQ(loaded.type, ftChx) << loaded.message;
}

} // namespace
