// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/bytesequence.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Builds a buffer with one byte per character of the text, so expected results in the tables below
// can be written as string literals.
TByteBuffer Bytes(std::string_view text) {
    return TByteBuffer(text.begin(), text.end());
}

// Holds each value from 0 to 255 once, in ascending order, so the round trip below covers control
// bytes, the double quote and bytes above 127.
TByteBuffer AllByteValues() {
    TByteBuffer bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

TEST(ByteSequence, CellsAndAddressesInEachMode) {
    struct Case {
        std::uint8_t value;
        TByteDisplayMode mode;
        const char* text;
    };
    // In ascii mode the cases here show 33, 65 and 126 as their own character, while 32, 127, 200
    // and 0 fall back to a hash sign and the decimal value; hexadecimal cells are two uppercase
    // digits, so 10 gives "0A".
    const Case cases[] = {
        {0, bd_decimal, "0"},       {255, bd_decimal, "255"},    {0, bd_hexadecimal, "00"},
        {10, bd_hexadecimal, "0A"}, {255, bd_hexadecimal, "FF"}, {65, bd_ascii, "A"},
        {33, bd_ascii, "!"},        {126, bd_ascii, "~"},        {32, bd_ascii, "#32"},
        {127, bd_ascii, "#127"},    {200, bd_ascii, "#200"},     {0, bd_ascii, "#0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatByteCell(c.value, c.mode), c.text) << int(c.value) << " " << int(c.mode);
    // Addresses are not padded the way cells are, so 8 in hexadecimal gives "8", and ascii mode
    // writes an address in decimal.
    EXPECT_EQ(FormatAddress(16384, bd_hexadecimal), "4000");
    EXPECT_EQ(FormatAddress(8, bd_hexadecimal), "8");
    EXPECT_EQ(FormatAddress(16384, bd_ascii), "16384");
    // The text preview shows space and byte 128 as a dot, while 'z' shows as itself.
    EXPECT_EQ(TextPreviewChar(' '), '.');
    EXPECT_EQ(TextPreviewChar('z'), 'z');
    EXPECT_EQ(TextPreviewChar(128), '.');
    EXPECT_EQ(DisplayModeName(bd_ascii), "ascii");
}

TEST(ByteSequence, ValueTypedIntoTheChangeBox) {
    struct Case {
        const char* text;
        TByteDisplayMode mode;
        std::optional<int> value;
    };
    // In ascii mode a single character gives its own code, "#" followed by digits gives a decimal
    // value, and a lone "#" is the hash character itself. Decimal input may carry surrounding
    // spaces and any number of leading zeros, but a 32-digit value is refused rather than wrapped.
    const Case cases[] = {
        {"#200", bd_ascii, 200},
        {"A", bd_ascii, 65},
        {" ", bd_ascii, 32},
        {"#", bd_ascii, '#'},
        {"#256", bd_ascii, {}},
        {"AB", bd_ascii, {}},
        {"#x", bd_ascii, {}},
        {"255", bd_decimal, 255},
        {" 7 ", bd_decimal, 7},
        {"256", bd_decimal, {}},
        {"", bd_decimal, {}},
        {"1a", bd_decimal, {}},
        {"ff", bd_hexadecimal, 255},
        {"1FF", bd_hexadecimal, {}},
        {"00000000000000000000000000000012", bd_decimal, 12},
        {"99999999999999999999999999999999", bd_decimal, {}},
    };
    for (const Case& c : cases) {
        std::optional<std::uint8_t> value = ParseByteValue(c.text, c.mode);
        // The presence check is an ASSERT, so the dereference of c.value below runs only when both
        // sides hold a value.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) {
            EXPECT_EQ(*value, *c.value) << c.text;
        }
    }
}

TEST(ByteSequence, BufferTextInEachMode) {
    struct Case {
        const char* text;
        TByteDisplayMode mode;
        std::optional<TByteBuffer> bytes;
    };
    // Tokens are split by spaces, commas or semicolons, and quoted text gives its characters as
    // bytes, up to the end of the text if the quote is unclosed. One out-of-range number such as
    // "100" in hexadecimal refuses the whole buffer, but a stray letter only splits numbers: "1g2"
    // gives 1 and 2. Empty or separator-only text gives an empty buffer, not a refusal, and ascii
    // mode takes the text literally, quotes included.
    const Case cases[] = {
        {"0A 1b \"AB\"", bd_hexadecimal, TByteBuffer{10, 27, 65, 66}},
        {"100", bd_hexadecimal, std::nullopt},
        {"ff,1g2", bd_hexadecimal, TByteBuffer{255, 1, 2}},
        {"1 2,255;0", bd_decimal, TByteBuffer{1, 2, 255, 0}},
        {"256", bd_decimal, std::nullopt},
        {"12ab34", bd_decimal, TByteBuffer{12, 34}},
        {"\"a b\"7", bd_decimal, TByteBuffer{'a', ' ', 'b', 7}},
        {"\"open to the end 1", bd_decimal, Bytes("open to the end 1")},
        {"000000000000000000000000000000000009", bd_decimal, TByteBuffer{9}},
        {"123456789012345678901234567890123456789", bd_decimal, std::nullopt},
        {"0A \"x\"", bd_ascii, Bytes("0A \"x\"")},
        {"", bd_hexadecimal, TByteBuffer{}},
        {"  ,; ", bd_decimal, TByteBuffer{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBufferSequence(c.text, c.mode), c.bytes) << c.text;
}

TEST(ByteSequence, MemoRoundTripsInEveryMode) {
    const TByteBuffer all = AllByteValues();
    for (TSequenceMode mode : {smDecimal, smHexadecimal, smCharacters})
        EXPECT_EQ(ParseSequence(FormatSequence(all, mode), mode), all) << int(mode);
    const TByteBuffer some = {'A', 'B', 13, '"', ' ', 'x', ',', 0};
    // Printable runs are quoted together, with space and comma kept inside the quotes, while
    // control bytes and the double quote itself are written as bracketed decimal codes.
    EXPECT_EQ(FormatSequence(some, smCharacters), "\"AB\" [13] [34] \" x,\" [0]");
    EXPECT_EQ(FormatSequence(some, smHexadecimal), "41 42 0D 22 20 78 2C 00");
    EXPECT_EQ(FormatSequence(some, smDecimal), "65 66 13 34 32 120 44 0");
    EXPECT_EQ(FormatSequence({}, smCharacters), "");
}

TEST(ByteSequence, MemoReadingDropsWhatIsNoByte) {
    struct Case {
        const char* text;
        TSequenceMode mode;
        TByteBuffer bytes;
    };
    // Unlike buffer parsing, memo reading drops tokens that are no byte instead of failing: "x"
    // and "300" vanish. In character mode only bracketed numbers and quoted text count, so bare
    // "65" and "word" are dropped, "[ 7 ]" still gives 7, and an unclosed bracket gives nothing.
    const Case cases[] = {
        {"1 x 300 2,3;4", smDecimal, {1, 2, 3, 4}},
        {"0a,FF;zz 100 1", smHexadecimal, {10, 255, 1}},
        {"\"A, B;C\" [13]", smCharacters, {'A', ',', ' ', 'B', ';', 'C', 13}},
        {"[65][66]\"C\"", smCharacters, {65, 66, 'C'}},
        {"[300] [x] 65 word [ 7 ]", smCharacters, {7}},
        {"[66", smCharacters, {}},
        {"99999999999999999999999999999999 5", smDecimal, {5}},
        {"\"to the end", smCharacters, Bytes("to the end")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSequence(c.text, c.mode), c.bytes) << c.text;
}

TEST(ByteSequence, RepetitionIsCappedBeforeAllocating) {
    EXPECT_EQ(RepeatSequence({7}, 3, 100), (TByteBuffer{7, 7, 7}));
    EXPECT_EQ(RepeatSequence({1, 2}, 3, 100), (TByteBuffer{1, 2, 1, 2, 1, 2}));
    // Fifty copies of two bytes are exactly 100, the limit, while 51 copies would be 102 and are
    // refused.
    EXPECT_EQ(RepeatSequence({1, 2}, 50, 100)->size(), 100u);
    EXPECT_FALSE(RepeatSequence({1, 2}, 51, 100).has_value());
    // A 1 MiB sequence repeated the maximum number of times exceeds the limit, so the call returns
    // no value instead of building the buffer.
    EXPECT_FALSE(RepeatSequence(TByteBuffer(1 << 20, 0), kMaxRepetitions, 100000000).has_value());
    // An empty sequence gives an empty buffer whatever the count.
    EXPECT_EQ(RepeatSequence({}, kMaxRepetitions, 10), TByteBuffer{});
}

} // namespace
