// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/loadsave.h"
#include "formats/picture/picturefile.h"
#include "formats/picture/screenfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bytes follow i*7 + seed + (i >> 8), truncated to 8 bits, so each 256-byte run is shifted by one
// from the run before. With seed 3, byte 0 is 3 and byte 256 is (1792 + 3 + 1) & 0xFF = 4.
TByteBuffer Pattern(std::size_t size, int seed) {
    TByteBuffer bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed + (i >> 8));
    return bytes;
}

// Only the content blocks are listed, in file order, so a case can compare its expected blocks
// without counting the file information items that LoadFile adds.
struct Loaded {
    TLoadOutcome outcome;
    std::vector<int> types; // the blocks after the file information items
    std::vector<int> lengths;
};

// The whole file, information items included, stays in the caller's TSpectrumFile, so tests can
// still index it directly, for example to check that block 0 is btFileType.
Loaded Load(TSpectrumFile& file, const TByteBuffer& bytes, const char* name) {
    Loaded loaded;
    loaded.outcome = LoadFile(file, bytes, name, TLoadOptions{});
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (type == btFileType || type == btFileInfo) continue;
        loaded.types.push_back(type);
        loaded.lengths.push_back(file.GetBlockLength(i));
    }
    return loaded;
}

// The fixed Yes answer makes the save go ahead whenever SaveToStream asks a question.
TSaveOutcome Save(const TSpectrumFile& file, const char* name) {
    TFixedPrompt prompt(TPromptAnswer::Yes);
    return SaveToStream(file, name, ftNone, prompt);
}

// The size and the name together choose the reading. 6912 is a screen, 6144 is pixels only, 12288
// is hi-colour and 12289 is hi-res with one port byte, and 64 extra bytes add a ULA+ palette. 9216
// is read as IFLI only under an .ifli or .ifl name.
TEST(ReadScreenFile, EveryKindGivesItsBlocks) {
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<int> types;
        std::vector<int> lengths;
    };
    const std::vector<Case> cases = {
        {"a.scr", 6912, {btScreenSection}, {6912}},
        {"a.scr", 6976, {btScreenSection, btUlaPlusPalette}, {6912, 64}},
        {"a.scr", 12288, {btTimexHiColourScreen}, {12288}},
        {"a.scr", 12352, {btTimexHiColourScreen, btUlaPlusPalette}, {12288, 64}},
        {"a.scr", 12289, {btTimexHiResScreen, btPortFF}, {12289, 0}},
        {"a.scr", 12353, {btTimexHiResScreen, btUlaPlusPalette, btPortFF}, {12288, 64, 0}},
        {"a.mlt", 12288, {btTimexHiColourScreenMlt}, {12288}},
        {"a.mlt", 12352, {btTimexHiColourScreenMlt, btUlaPlusPalette}, {12288, 64}},
        {"a.scr", 6144, {btPixelsData}, {6144}},
        {"a.ifli", 9216, {btIfliScreen}, {9216}},
        {"a.ifl", 9216, {btIfliScreen}, {9216}},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        TByteBuffer bytes = Pattern(c.size, 3);
        Loaded loaded = Load(file, bytes, c.name);
        // A zero outcome type is how a failed load shows, as UnknownSizes confirms with its
        // "Unknown screen size!" message.
        EXPECT_NE(loaded.outcome.type, 0) << c.name << ' ' << c.size << loaded.outcome.message;
        EXPECT_EQ(loaded.types, c.types) << c.name << ' ' << c.size;
        EXPECT_EQ(loaded.lengths, c.lengths) << c.name << ' ' << c.size;
        // Load skipped the information items, but they are still in the file and block 0 is always
        // the file type item.
        EXPECT_EQ(file.GetBlockType(0), btFileType);
    }
}

// 12353 bytes are 12288 screen bytes, one port byte and 64 palette bytes. The palette block is
// therefore taken from offset 12289, past the port byte, and the port byte comes out last as a
// values block.
TEST(ReadScreenFile, HiResPortAndPaletteBytes) {
    TByteBuffer bytes = Pattern(12353, 5);
    TSpectrumFile file;
    ASSERT_EQ(ReadScreenFile(file, bytes, false, false, ftScr, ""), TScreenFileResult::Ok);
    ASSERT_EQ(file.Count(), 3);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 12288, file.GetBlockData(0).begin()));
    auto palette = file.GetBlockData(1);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), bytes.begin() + 12289));
    TBlockValues port = file.GetBlockValues(2).values;
    ASSERT_EQ(port.size(), 1u);
    // Two uppercase hex digits plus the terminator need 3 chars, so a byte of 0x0A is expected as
    // "0A".
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02X", bytes[12288]);
    EXPECT_EQ(port[0], expected);
}

// These sizes are refused even with both flags true and the MLT type. 9216 fails here because only
// IFLI names take that size.
TEST(ReadScreenFile, UnknownSizes) {
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{6913}, std::size_t{9216}}) {
        TSpectrumFile file;
        TByteBuffer bytes(size, 1);
        EXPECT_EQ(ReadScreenFile(file, bytes, true, true, ftMlt, ""),
                  TScreenFileResult::UnknownSize)
            << size;
        // A refused read adds no blocks at all, not even information items.
        EXPECT_EQ(file.Count(), 0);
    }
    TSpectrumFile file;
    // 7000 bytes match no screen size, so LoadFile fails with type 0 and passes on the reader's
    // message.
    TLoadOutcome outcome = LoadFile(file, TByteBuffer(7000, 0), "x.scr", TLoadOptions{});
    EXPECT_EQ(outcome.type, 0);
    EXPECT_EQ(outcome.message, "Unknown screen size!");
}

// Only the kinds the writer can rebuild are listed. A save with an empty message and the same
// bytes shows that the palette and the hi-colour screens are placed back exactly.
TEST(WriteScreenFile, RoundTripsByteIdentical) {
    struct Case {
        const char* name;
        std::size_t size;
    };
    for (const Case& c :
         {Case{"a.scr", 6912}, Case{"a.scr", 6976}, Case{"a.scr", 12288}, Case{"a.scr", 12352},
          Case{"a.mlt", 12288}, Case{"a.mlt", 12352}, Case{"a.scr", 6144}}) {
        TSpectrumFile file;
        TByteBuffer bytes = Pattern(c.size, 11);
        ASSERT_NE(Load(file, bytes, c.name).outcome.type, 0) << c.name << c.size;
        TSaveOutcome saved = Save(file, c.name);
        EXPECT_EQ(saved.message, "") << c.name << c.size;
        EXPECT_EQ(saved.bytes, bytes) << c.name << ' ' << c.size;
    }
}

TEST(WriteScreenFile, CodesAndMessages) {
    TByteBuffer screen = Pattern(6912, 1);
    TByteBuffer palette = Pattern(64, 2);
    // The lambda drops the not-convertible flag unless the caller passes a place to receive it.
    auto write = [](const TSpectrumFile& file, bool mlt, bool* notConvertible = nullptr) {
        TByteBuffer out;
        bool flag = false;
        TScreenFileResult code = WriteScreenFile(file, out, mlt, flag);
        if (notConvertible) *notConvertible = flag;
        return code;
    };
    { // An IFLI screen is no screen an SCR file holds.
        TSpectrumFile file;
        ASSERT_NE(Load(file, Pattern(9216, 0), "x.ifli").outcome.type, 0);
        TSaveOutcome saved = Save(file, "x.scr");
        EXPECT_EQ(saved.type, 0);
        EXPECT_EQ(saved.message, "Missing compatible screen block!");
    }
    { // A palette that is not the last block.
        TSpectrumFile file;
        file.AddDataBlock(btScreenSection, false, screen, -1);
        file.AddDataBlock(btUlaPlusPalette, false, palette, -1);
        file.AddDataBlock(btUlaPlusPalette, false, palette, -1);
        // A second palette after the first is reported as OnlyOneScreen, not as a palette error.
        EXPECT_EQ(write(file, false), TScreenFileResult::OnlyOneScreen);
        EXPECT_EQ(ScreenFileMessage(TScreenFileResult::OnlyOneScreen),
                  "Only one screen block expected!");
    }
    { // A screen followed by something that is not a whole palette.
        TSpectrumFile file;
        file.AddDataBlock(btScreenSection, false, screen, -1);
        // 63 bytes, one short of a palette, count the same as a block of another type, as the
        // 64-byte standard data block below shows.
        file.AddDataBlock(btUlaPlusPalette, false, TByteBuffer(63, 0), -1);
        EXPECT_EQ(write(file, false), TScreenFileResult::PaletteExpected);
        TSpectrumFile other;
        other.AddDataBlock(btScreenSection, false, screen, -1);
        other.AddDataBlock(btStandardData, false, TByteBuffer(64, 0), -1);
        EXPECT_EQ(write(other, false), TScreenFileResult::PaletteExpected);
        EXPECT_EQ(ScreenFileMessage(TScreenFileResult::PaletteExpected), "Palette block expected!");
    }
    { // Hi-colour screens: SCR takes the SCR type only, MLT the MLT type only.
        TSpectrumFile file;
        // The MLT hi-colour type gives MissingScreen for SCR output and Ok only when mlt is true.
        file.AddDataBlock(btTimexHiColourScreenMlt, false, Pattern(12288, 0), -1);
        EXPECT_EQ(write(file, false), TScreenFileResult::MissingScreen);
        EXPECT_EQ(write(file, true), TScreenFileResult::Ok);
    }
    { // A tape data block of a screen's size after a header: written, header flagged.
        TSpectrumFile file;
        file.AddItem(btFileType, false, {"x"});
        // A 17-byte program header followed by a standard data block of exactly 6912 bytes. The
        // data is written as the screen, and the flag comes back true because the file holds more
        // than the screen.
        file.AddDataBlock(btProgramHeader, false, TByteBuffer(17, 0), -1);
        file.AddDataBlock(btStandardData, false, screen, -1);
        bool notConvertible = false;
        EXPECT_EQ(write(file, false, &notConvertible), TScreenFileResult::Ok);
        EXPECT_TRUE(notConvertible);
    }
    { // Skip and expand apply: a longer block expanded down to a screen.
        TSpectrumFile file;
        // A 7000-byte block is no screen size, so it is refused until skip and expand are set.
        file.AddDataBlock(btStandardData, false, Pattern(7000, 4), -1);
        EXPECT_EQ(write(file, false), TScreenFileResult::MissingScreen);
        file.SetBlockSkip(0, 10);
        file.SetBlockExpand(0, 6912);
        TByteBuffer out;
        bool flag = false;
        // Skip 10 and expand 6912 make the written data bytes 10 up to 6921 of the block, which is
        // 6912 bytes.
        EXPECT_EQ(WriteScreenFile(file, out, false, flag), TScreenFileResult::Ok);
        TByteBuffer expected = Pattern(7000, 4);
        EXPECT_EQ(out, TByteBuffer(expected.begin() + 10, expected.begin() + 6922));
    }
    // The remaining codes have fixed message texts.
    EXPECT_EQ(ScreenFileMessage(TScreenFileResult::InternalError), "Internal error!");
    EXPECT_EQ(ScreenFileMessage(TScreenFileResult::WriteError), "File write error!");
    EXPECT_EQ(ScreenFileMessage(TScreenFileResult::ReadError), "File read error!");
    EXPECT_EQ(ScreenFileMessage(TScreenFileResult::UnknownSize), "Unknown screen size!");
}

// Each signature becomes one btPictureData block that holds the file's bytes unchanged, with the
// values "<word>-picture" and the word itself. A .jpeg name still gives the word "JPG".
TEST(ReadPictureFile, KeepsTheBytesUnchanged) {
    struct Case {
        const char* name;
        TByteBuffer bytes;
        const char* word;
    };
    const std::vector<Case> cases = {
        {"p.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3}, "PNG"},
        {"p.gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "GIF"},
        {"p.jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 9}, "JPG"},
        {"p.bmp", TByteBuffer(40, 'B'), "BMP"},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        Loaded loaded = Load(file, c.bytes, c.name);
        ASSERT_EQ(loaded.types, std::vector<int>{btPictureData}) << c.name;
        int last = file.Count() - 1;
        EXPECT_EQ(file.GetBlockDataCopy(last), c.bytes);
        TBlockValues values = file.GetBlockValues(last).values;
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0], std::string(c.word) + "-picture");
        EXPECT_EQ(values[1], c.word);
    }
    TSpectrumFile file;
    // Ten zero bytes match no picture signature, so the reader reports that no format was found.
    EXPECT_EQ(ReadPictureFile(file, TByteBuffer(10, 0), ftScr, "").message, "No picture format!");
    // A PNG under another name is still found by its signature.
    TSpectrumFile renamed;
    EXPECT_EQ(LoadFile(renamed, cases[0].bytes, "x.z80", TLoadOptions{}).type, ftPng);
}

} // namespace
