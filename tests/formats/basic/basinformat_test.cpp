// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/basic/basinformat.h"
#include "formats/loadsave.h"
#include "model/tapeheader.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TBytes = std::vector<std::uint8_t>;

// A prompt that ignores messages and answers Yes to every question, so a save never stops to ask.
class TYes : public TPrompt {
  public:
    void ShowMessage(std::string_view) override {}
    TPromptAnswer Ask(std::string_view, TPromptButtons) override { return TPromptAnswer::Yes; }
};

// Lays out a tape header: the type byte and a ten-character name padded with blanks, then the
// length, first and second parameter as little-endian words.
TBytes Header(std::uint8_t type, std::size_t length, int p1, int p2 = 32768) {
    TBytes header{type, 'f', 'i', 'l', 'e', ' ', ' ', ' ', ' ', ' ', ' '};
    for (std::size_t word : {length, static_cast<std::size_t>(p1), static_cast<std::size_t>(p2)}) {
        header.push_back(static_cast<std::uint8_t>(word & 0xFF));
        header.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return header;
}

// Frames data as a tape block: the flag byte, the data, then a check byte equal to the flag XOR
// every data byte.
TBytes TapeBlock(std::uint8_t flag, const TBytes& data) {
    TBytes block{flag};
    block.insert(block.end(), data.begin(), data.end());
    block.push_back(static_cast<std::uint8_t>(flag ^ XorOf(data)));
    return block;
}

TBytes Concat(const TBytes& a, const TBytes& b) {
    TBytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

TEST(BasinFiles, ReadBscAndBsd) {
    struct Case {
        const char* name;
        TBytes bytes;
        bool ok;
        const char* message;
        std::vector<int> types; // after FILE TYPE and FILE INFO
    };
    // Each case is a header followed directly by its body. A CODE header at 16384 with length 6912
    // reads as a screen header. A zero length gives the header with no data block. The header's
    // length must match the bytes that follow, in either direction. A .bsd file needs an
    // array-type header, and CODE is refused there.
    const Case cases[] = {
        {"a.bsc", Concat(Header(3, 3, 30000), {1, 2, 3}), true, "", {btCodeHeader, btStandardData}},
        {"a.bsc",
         Concat(Header(3, 6912, 16384), TBytes(6912, 0)),
         true,
         "",
         {btScreenHeader, btStandardData}},
        {"a.bsc", Header(3, 0, 30000), true, "", {btCodeHeader}},
        {"a.bsc", TBytes(16, 0), false, "Unexpected end of file!", {}},
        {"a.bsc", Concat(Header(3, 4, 30000), {1, 2, 3}), false, "Unmatching data length!", {}},
        {"a.bsc", Concat(Header(3, 2, 30000), {1, 2, 3}), false, "Unmatching data length!", {}},
        {"a.bsd",
         Concat(Header(1, 3, 0x8100), {1, 2, 3}),
         true,
         "",
         {btNumberArrayHeader, btStandardData}},
        {"a.bsd",
         Concat(Header(2, 3, 0xC100), {1, 2, 3}),
         true,
         "",
         {btCharArrayHeader, btStandardData}},
        {"a.bsd",
         Concat(Header(3, 3, 30000), {1, 2, 3}),
         false,
         "Missing array indicator in header!",
         {}},
        {"a.bsd", Header(1, 0, 0x8100), true, "", {btNumberArrayHeader}},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        TLoadOutcome outcome = LoadFile(file, c.bytes, c.name, TLoadOptions{});
        // A nonzero outcome type means the load succeeded.
        EXPECT_EQ(outcome.type != 0, c.ok) << c.message;
        EXPECT_EQ(outcome.message, c.message);
        if (!c.ok) continue;
        // The file starts with two information blocks, so the loaded blocks begin at index 2.
        ASSERT_EQ(file.Count(), 2 + static_cast<int>(c.types.size()));
        for (std::size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(file.GetBlockType(2 + static_cast<int>(i)), c.types[i]);
    }
}

TEST(BasinFiles, BscWriteThenRead) {
    for (TBytes bytes : {Concat(Header(3, 3, 30000), {1, 2, 3}),
                         Concat(Header(3, 6912, 16384), TBytes(6912, 7))}) {
        TSpectrumFile file;
        ASSERT_NE(LoadFile(file, bytes, "a.bsc", TLoadOptions{}).type, 0);
        TYes yes;
        TSaveOutcome saved = SaveToStream(file, "b.bsc", ftNone, yes);
        ASSERT_EQ(saved.type, 17) << saved.message;
        EXPECT_EQ(saved.bytes, bytes);
    }
    // From a tape list, with the other blocks left out and said so.
    TSpectrumFile tape;
    // A program header and body, then a CODE header and body. Only the CODE pair can go into a
    // .bsc file.
    AddStandardTapeBlock(tape, TapeBlock(0, Header(0, 2, 10, 2)), -1);
    AddStandardTapeBlock(tape, TapeBlock(255, {226, 13}), -1);
    AddStandardTapeBlock(tape, TapeBlock(0, Header(3, 2, 40000)), -1);
    AddStandardTapeBlock(tape, TapeBlock(255, {9, 8}), -1);
    TByteBuffer out;
    TFormatResult result = WriteBscFile(tape, out, TWriteRequest{"x.bsc", ftBsc});
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.notConvertible);
    // The program pair is dropped and notConvertible reports it, while the CODE header and body
    // are written unchanged.
    EXPECT_EQ(out, Concat(Header(3, 2, 40000), {9, 8}));
}

TEST(BasinFiles, BscWriteFailures) {
    struct Case {
        const char* message;
        std::function<void(TSpectrumFile&)> build;
    };
    // Cases, in order: two CODE pairs; a header for 2 bytes over a 3-byte body; a header with no
    // body; a body with no header; and an address that does not fit.
    const Case cases[] = {
        {"Too many CODE sections (max. 1 allowed)!",
         [](TSpectrumFile& f) {
             for (int i = 0; i < 2; ++i) {
                 AddStandardTapeBlock(f, TapeBlock(0, Header(3, 1, 30000)), -1);
                 AddStandardTapeBlock(f, TapeBlock(255, {1}), -1);
             }
         }},
        {"Byte header mismatch!",
         [](TSpectrumFile& f) {
             AddStandardTapeBlock(f, TapeBlock(0, Header(3, 2, 30000)), -1);
             AddStandardTapeBlock(f, TapeBlock(255, {1, 2, 3}), -1);
         }},
        {"Missing CODE or SCREEN$ body!",
         [](TSpectrumFile& f) { AddStandardTapeBlock(f, TapeBlock(0, Header(3, 2, 30000)), -1); }},
        {"There are bodies without headers!",
         [](TSpectrumFile& f) {
             AddStandardTapeBlock(f, TapeBlock(255, {1, 2, 3}), -1);
         }},
        {"Bad CODE address or length!",
         [](TSpectrumFile& f) {
             AddStandardTapeBlock(f, TapeBlock(0, Header(3, 2, 30000)), -1);
             AddStandardTapeBlock(f, TapeBlock(255, {1, 2}), -1);
             // The block name is edited to give address 70000, past 65535, and the write then
             // fails.
             f.SetBlockName(0, "BYTES \"file\" CODE 70000,2");
         }},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        c.build(file);
        TByteBuffer out;
        TFormatResult result = WriteBscFile(file, out, TWriteRequest{"x.bsc", ftBsc});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        // On any failure the output buffer is left empty.
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
