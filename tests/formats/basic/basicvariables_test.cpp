// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/basic/basicnumbers.h"
#include "formats/basic/basicvariables.h"
#include "formats/basic/basvarline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Encodes the value with EncodeSpectrumNumber and copies its bytes out; when the encoder gives no
// result, the vector is empty, so the record built from it comes out short.
TBytes Number(double value) {
    std::optional<TSpectrumNumber> bytes = EncodeSpectrumNumber(value);
    return bytes ? TBytes(bytes->begin(), bytes->end()) : TBytes{};
}

// Concatenates the parts in the order given, which lays records back to back as they sit one after
// another in the variables area.
TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One record of every kind.
TBytes EveryKind() {
    // The first byte of each record holds the kind in its top three bits and the letter in its low
    // five. For example, 0x83 is 100 00011, a number array for letter 3 (c). Its length word 15
    // counts 1 dimension-count byte, two 2-byte dimensions and two numbers of five bytes each:
    // 1+4+10. The long name ends with bit 7 set on its last character. The FOR record carries
    // value, limit and step, then a line word and a statement byte.
    return Join({
        {0x41, 4, 0, 'a', '"', 0x5C, 0x90}, // a$ = a"\ and UDG a
        {0x62},
        Number(1.5), // b
        {0x83, 15, 0, 2, 2, 0, 1, 0},
        Number(1),
        Number(-2), // c(2,1)
        {0xA4, 'o', 'v', 'e' | 0x80},
        Number(7),                           // dove
        {0xC5, 7, 0, 2, 2, 0, 1, 0, 'x', 7}, // e$(2,1)
        {0xE6},
        Number(1),
        Number(10),
        Number(0.5),
        {20, 0, 3}, // FOR f
        {0x80},     // end marker
    });
}

// Strings come out quoted with the quote doubled and the backslash escaped. UDG byte 0x90 is
// written as \a and control code 7 as \#007. Arrays give their dimensions, then their elements in
// stored order.
TEST(BasicVariables, ListsEveryKind) {
    TVariablesListing listing = ListBasicVariableLines(EveryKind());
    EXPECT_EQ(listing.lines, (std::vector<std::string>{
                                 "Var a$: Str = \"a\"\"\\\\\\a\"",
                                 "Var b: Num = 1.5",
                                 "Var c: NumArray(2,1) = 1,-2",
                                 "Var dove: Num = 7",
                                 "Var e$: StrArray(2,1) = \"x\\#007\"",
                                 "Var f: NumFOR = 1, 10, 0.5, 20, 3",
                             }));
    // The byte count stops before the 0x80 end marker, so it is one less than the input size.
    EXPECT_EQ(listing.used, EveryKind().size() - 1);
    EXPECT_TRUE(listing.exact);
    // On this input the plain listing with argument 2 gives the same lines as the listing that
    // also reports used bytes and exactness.
    EXPECT_EQ(ListBasicVariables(EveryKind(), 2), listing.lines);
}

TEST(BasicVariables, StopsAtTheEndOrAtARecordThatDoesNotFit) {
    // The end marker comes first, so the record after it is never read.
    EXPECT_TRUE(ListBasicVariables(TBytes{0x80, 0x41, 0, 0}, 2).empty());
    EXPECT_TRUE(ListBasicVariables(TBytes{0x20}, 2).empty());       // below 0x40
    EXPECT_TRUE(ListBasicVariables(TBytes{0x5B, 0, 0}, 2).empty()); // letter 27
    // The length word claims 5 characters but only one follows.
    EXPECT_TRUE(ListBasicVariables(TBytes{0x41, 5, 0, 'a'}, 2).empty());
    EXPECT_TRUE(ListBasicVariables(TBytes{0x62, 0, 0}, 2).empty());
    // A long name with a character other than a letter or digit before the terminator stops the
    // listing.
    EXPECT_TRUE(ListBasicVariables(TBytes{0xA4, 'o', '!' | 0x80, 0, 0, 1, 0, 0}, 2).empty());
    // The long name runs out before any byte with bit 7 set ends it.
    EXPECT_TRUE(ListBasicVariables(TBytes{0xA4, 'o', 'v'}, 2).empty());
    // A FOR record shorter than its three numbers, line word and statement byte.
    EXPECT_TRUE(ListBasicVariables(TBytes{0xE6, 0, 0, 1, 0, 0}, 2).empty());
    // A record after a good one that is cut short.
    EXPECT_EQ(ListBasicVariables(Join({{0x62}, Number(2), {0x41, 9, 0}}), 2),
              std::vector<std::string>{"Var b: Num = 2"});
}

// In a record whose dimension product cannot be held, the listing must reject it instead of
// multiplying out or reading the element data.
TEST(BasicVariables, ArraySizesNeverOverflow) {
    // 255 dimensions of 65535 each: the product is far beyond any memory,
    // and the listing stops at the record without reading past the end.
    TBytes huge{0x81, 0xFF, 0xFF, 255};
    for (int d = 0; d < 255; ++d)
        huge.insert(huge.end(), {0xFF, 0xFF});
    // The padding puts bytes after the dimension list, so the stop comes from the size check and
    // not from the input simply ending.
    huge.insert(huge.end(), 40, 0);
    EXPECT_TRUE(ListBasicVariables(huge, 2).empty());
    // The same bytes as a character array, checked against the smaller element size.
    huge[0] = 0xC1;
    EXPECT_TRUE(ListBasicVariables(huge, 2).empty());
    // Dimensions of 65536 elements and 2 bytes left.
    EXPECT_TRUE(ListBasicVariables(TBytes{0xC1, 0, 0, 2, 0, 1, 0, 1, 'a', 'b'}, 2).empty());
}

// When the listed line would not rebuild the same bytes, exact turns false.
TEST(BasicVariables, ExactListingMarksWhatCannotComeBack) {
    // A whole number kept in the floating form, and a stored length that lies.
    EXPECT_FALSE(ListBasicVariableLines(TBytes{0x61, 131, 32, 0, 0, 0}, true).exact);
    // The stored length 9 disagrees with the real record size of 5: count byte, one dimension
    // word, and the two characters.
    EXPECT_FALSE(ListBasicVariableLines(TBytes{0xC1, 9, 0, 1, 2, 0, 'a', 'b'}, true).exact);
    // Builders store long-name letters in lower case, so a stored upper-case B has no line that
    // rebuilds it.
    EXPECT_FALSE(ListBasicVariableLines(TBytes{0xA1, 'B' | 0x80, 0, 0, 1, 0, 0}, true).exact);
    // A number needing more than ten digits is written with them.
    TBytes close = Join({{0x61}, Number(1 + std::ldexp(1.0, -31))});
    // 1 + 2^-31 is about 1.000000000466, which rounds to 1 at ten significant digits. The exact
    // listing therefore adds digits until the value reads back the same.
    TVariablesListing listing = ListBasicVariableLines(close, true);
    EXPECT_TRUE(listing.exact);
    EXPECT_EQ(listing.lines[0], "Var a: Num = 1.0000000005");
    // With argument 2 the listing keeps the short form, even though it loses the last bits.
    EXPECT_EQ(ListBasicVariables(close, 2)[0], "Var a: Num = 1");
}

TEST(BasicVariables, BuildersMakeTheRecordsTheListingReads) {
    // The upper-case name is stored as letter 1 under the string kind, 0x41, followed by the
    // length word 2.
    EXPECT_EQ(BuildStringVariable("A$", "hi"), (TBytes{0x41, 2, 0, 'h', 'i'}));
    EXPECT_EQ(BuildNumberVariable("z", Number(1)), Join({{0x7A}, Number(1)}));
    EXPECT_EQ(BuildLongNameNumberVariable("Do Ve", Number(7)),
              Join({{0xA4, 'o', 'v', 'e' | 0x80}, Number(7)}));
    // Blanks around the dimension numbers are ignored, so " 2 , 1 " gives the same record as
    // "2,1".
    EXPECT_EQ(BuildCharArrayVariable("e$", " 2 , 1 ", "x\x07"),
              (TBytes{0xC5, 7, 0, 2, 2, 0, 1, 0, 'x', 7}));
    EXPECT_EQ(BuildNumberArrayVariable("c", "2,1", 2, Join({Number(1), Number(-2)})),
              Join({{0x83, 15, 0, 2, 2, 0, 1, 0}, Number(1), Number(-2)}));
    // The last two numbers of the FOR input are written back as a 16-bit line and a one-byte
    // statement, not as five-byte numbers.
    EXPECT_EQ(
        BuildForVariable("f", Join({Number(1), Number(10), Number(0.5), Number(20), Number(3)})),
        Join({{0xE6}, Number(1), Number(10), Number(0.5), {20, 0, 3}}));
}

TEST(BasicVariables, BuildersRefuseInvalidArguments) {
    // The name lacks the $ suffix for a string.
    EXPECT_TRUE(BuildStringVariable("a", "x").empty());
    EXPECT_TRUE(BuildStringVariable("ab$", "x").empty());
    // 65536 characters do not fit the 16-bit length word.
    EXPECT_TRUE(BuildStringVariable("a$", std::string(65536, 'x')).empty());
    EXPECT_TRUE(BuildNumberVariable("ab", Number(1)).empty());
    // Two bytes are not a whole encoded number.
    EXPECT_TRUE(BuildNumberVariable("a", TBytes{1, 2}).empty());
    EXPECT_TRUE(BuildLongNameNumberVariable("1a", Number(1)).empty());
    EXPECT_TRUE(BuildLongNameNumberVariable("a-b", Number(1)).empty());
    // A dimension of 0 is refused.
    EXPECT_TRUE(BuildCharArrayVariable("a$", "0", "").empty());
    EXPECT_TRUE(BuildCharArrayVariable("a$", "2,2", "abc").empty()); // 3 characters for 4
    // 65535 by 2 elements is refused as well.
    EXPECT_TRUE(BuildCharArrayVariable("a$", "65535,2", std::string(65535, 'x')).empty());
    // One number is given where two elements need values.
    EXPECT_TRUE(BuildNumberArrayVariable("a", "2", 2, Number(1)).empty());
    EXPECT_TRUE(BuildNumberArrayVariable("a", "x", 1, Number(1)).empty());
    // A line number of -1 cannot be stored in the line word.
    TBytes negativeLine = Join({Number(1), Number(2), Number(3), Number(-1), Number(1)});
    EXPECT_TRUE(BuildForVariable("f", negativeLine).empty());
    // Statement 256 does not fit the one-byte statement field.
    TBytes bigStatement = Join({Number(1), Number(2), Number(3), Number(10), Number(256)});
    EXPECT_TRUE(BuildForVariable("f", bigStatement).empty());
    // A line of 1.5 is not a whole number.
    TBytes floatLine = Join({Number(1), Number(2), Number(3), Number(1.5), Number(1)});
    EXPECT_TRUE(BuildForVariable("f", floatLine).empty());
    // An empty text, an empty field between commas, or a size above 65535 gives an empty result,
    // the same value that signals failure.
    EXPECT_TRUE(ParseDimensions("").empty());
    EXPECT_TRUE(ParseDimensions("2,,3").empty());
    EXPECT_TRUE(ParseDimensions("65536").empty());
    EXPECT_EQ(ParseDimensions("2, 3"), (std::vector<int>{2, 3}));
}

TEST(BasicVariables, ListedLinesReadBackToTheSameRecords) {
    TBytes all = EveryKind();
    // Listed lines carry no end marker, so it is dropped before comparing.
    all.pop_back(); // the end marker
    TBytes again;
    for (const std::string& line : ListBasicVariableLines(all, true).lines) {
        // substr(3) skips the leading "Var" and hands the rest of the line to the parser.
        TVarLineResult parsed = ParseVarLine(std::string_view(line).substr(3), TBasLabelContext{});
        ASSERT_TRUE(parsed.ok) << line << ": " << parsed.error;
        again.insert(again.end(), parsed.record.begin(), parsed.record.end());
    }
    // Records parsed from the exact listing, joined, must equal the original bytes one for one.
    EXPECT_EQ(again, all);
}

} // namespace
