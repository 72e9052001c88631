// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/basic/basickeywords.h"
#include "formats/basic/basictokenizer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using TBytes = std::vector<std::uint8_t>;

// Failure is reported with EXPECT but the bytes are still returned; in LineLimits a failed
// conversion leaves them empty.
TBytes Program(const std::vector<std::string>& lines, int dialect = bdBasic48) {
    TBasicProgramResult result = BasicTextToProgram(lines, dialect);
    EXPECT_TRUE(result.ok) << result.message;
    return result.bytes;
}

// The content of the only line of a program (without its head).
TBytes LineContent(const std::string& text, int dialect = bdBasic48) {
    // Drops the 4-byte head of the first line only. A program of several lines would keep the
    // later lines' heads in the result, and a result shorter than a head gives an empty vector.
    TBytes program = Program({text}, dialect);
    if (program.size() < 4) return {};
    return TBytes(program.begin() + 4, program.end());
}

// The head {0, 10, 9, 0} counts 9 content bytes: the PRINT token, '1', a 6-byte hidden number and
// the closing 13. No space is kept before or after the keyword.
TEST(BasicTokenizer, TheSpaceBeforeAKeywordGoesAndTheOneAfterBelongsToIt) {
    EXPECT_EQ(Program({"10 PRINT 1"}), (TBytes{0, 10, 9, 0, 245, 49, 14, 0, 0, 1, 0, 0, 13}));
}

// Two spaces after "go to" keep one, because the keyword owns only one. A word that only starts
// with a keyword, such as PRINTER, stays as letters with its leading space. A % before a keyword
// keeps it as letters, and before other text the % is kept. Keywords unknown to a dialect stay as
// letters, and the extended dialects write some of them as byte 168 followed by letters.
TEST(BasicTokenizer, KeywordSpellings) {
    struct Case {
        const char* text;
        TBytes content;
        int dialect;
    };
    const Case cases[] = {
        {"1 GOTO 5", {236, '5', 14, 0, 0, 5, 0, 0, 13}, bdBasic48},
        {"1 GO TO 5", {236, '5', 14, 0, 0, 5, 0, 0, 13}, bdBasic48},
        {"1 go to  5",
         {236, ' ', '5', 14, 0, 0, 5, 0, 0, 13},
         bdBasic48}, // one space is the keyword's
        {"1 PRINT total", {245, 't', 'o', 't', 'a', 'l', 13}, bdBasic48},
        {"1 PRINTER", {' ', 'P', 'R', 'I', 'N', 'T', 'E', 'R', 13}, bdBasic48},
        {"1 PRINT %PRINT", {245, 'P', 'R', 'I', 'N', 'T', 13}, bdBasic48},
        {"1 PRINT %a", {245, '%', 'a', 13}, bdBasic48},
        {"1 IF a<>b THEN STOP", {250, 'a', 201, 'b', 203, 226, 13}, bdBasic48},
        {"1 OPEN #4: OPEN#4",
         {211, '4', 14, 0, 0, 4, 0, 0, ':', 211, '4', 14, 0, 0, 4, 0, 0, 13},
         bdBasic48},
        {"1 PRINT \"GO TO\": REM PRINT",
         {245, '"', 'G', 'O', ' ', 'T', 'O', '"', ':', 234, 'P', 'R', 'I', 'N', 'T', 13},
         bdBasic48},
        {"1 PLAY", {' ', 'P', 'L', 'A', 'Y', 13}, bdBasic48},
        {"1 PLAY", {164, 13}, bdBasic128},
        {"1 DPOKE", {' ', 'D', 'P', 'O', 'K', 'E', 13}, bdBasic48},
        {"1 DPOKE", {159, 13}, bdBasic48Extended},
        {"1 PRINT AND (1)",
         {245, 168, 'a', '(', '1', 14, 0, 0, 1, 0, 0, ')', 13},
         bdBasic48Extended},
        {"1 PRINT BIN$ 1", {245, 168, 'B', '$', '1', 14, 0, 0, 1, 0, 0, 13}, bdBasic48Extended},
        {"1 PRINT FP$ 1", {245, 168, 'F', '$', '1', 14, 0, 0, 1, 0, 0, 13}, bdBasic128Extended},
        {"1 ON ERROR STOP", {157, 226, 13}, bdBasic48Extended},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineContent(c.text, c.dialect), c.content) << c.text;
}

// A text line without a number is joined to the previous line with a colon.
TEST(BasicTokenizer, LinesWithoutNumbersContinueThePreviousOne) {
    EXPECT_EQ(Program({"10 PRINT 1", "PRINT 2"}), Program({"10 PRINT 1:PRINT 2"}));
    // A text line with only a number adds no line.
    EXPECT_EQ(Program({"10 PRINT 1", "20", "30 STOP"}), Program({"10 PRINT 1", "30 STOP"}));
    // A number beyond 65535 is no line number: the text goes on the previous line.
    TBytes program = Program({"10 PRINT 1", "99999"});
    // Because 99999 exceeds 65535, it is treated as content, so the line becomes "10 PRINT
    // 1:99999".
    EXPECT_EQ(program, Program({"10 PRINT 1:99999"}));
}

// The literal 1.2.3 splits into 1.2 and .3, each with its own hidden number. A value below the
// range, such as 1E-40, gets an all-zero hidden number rather than an error, unlike 1E39 in
// LineLimits. A BIN literal with a digit other than 0 or 1, a bare 1E, a name ending in digits, a
// string or a REM line gets no hidden number.
TEST(BasicTokenizer, HiddenNumbers) {
    struct Case {
        std::string text;
        TBytes content;
    };
    const Case cases[] = {
        // 1.2.3 is the literal 1.2 and the literal .3.
        {"1 PRINT 1.2.3",
         {245, '1', '.', '2', 14, 129, 25, 153, 153, 154, '.', '3', 14, 127, 25, 153, 153, 154,
          13}},
        // A number already followed by its hidden value gets no second one.
        {"1 PRINT 7\x0e\x00\x00\x09\x00\x00"s, {245, '7', 14, 0, 0, 9, 0, 0, 13}},
        {"1 PRINT 7 \x0e\x00\x00\x09\x00\x00"s, {245, '7', ' ', 14, 0, 0, 9, 0, 0, 13}},
        {"1 PRINT BIN 101", {245, 196, '1', '0', '1', 14, 0, 0, 5, 0, 0, 13}},
        {"1 PRINT BIN 102", {245, 196, '1', '0', '2', 13}},
        {"1 PRINT 1E", {245, '1', 'E', 13}},
        {"1 PRINT 1E-40", {245, '1', 'E', '-', '4', '0', 14, 0, 0, 0, 0, 0, 13}},
        {"1 PRINT a1", {245, 'a', '1', 13}},
        {"1 PRINT \"12\"", {245, '"', '1', '2', '"', 13}},
        {"1 REM 12", {234, '1', '2', 13}},
        // The byte 15 passes the next byte on as it is: here a 14 without a number after it.
        {"1 PRINT \x0f\x0e", {245, 14, 13}},
        {"1 PRINT \x10\x02", {245, 16, 2, 13}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineContent(c.text), c.content) << c.text;
}

// Each parameter name, including a string name such as y$, is followed by 14 and five zeros. The
// function name m is not followed by them.
TEST(BasicTokenizer, DefFnParametersGetPlaceholders) {
    EXPECT_EQ(LineContent("1 DEF FN m(x,y$)=x"),
              (TBytes{206, 'm', '(', 'x', 14, 0, 0, 0,   0,   0,   ',', 'y',
                      '$', 14,  0,   0,   0,  0, 0, ')', '=', 'x', 13}));
    // A placeholder already there is kept.
    EXPECT_EQ(LineContent("1 DEF FN m(x\x0e\x00\x00\x07\x00\x00)=x"s),
              (TBytes{206, 'm', '(', 'x', 14, 0, 0, 7, 0, 0, ')', '=', 'x', 13}));
}

// The content of one line may take at most 48152 bytes. One byte more fails with empty bytes and a
// message giving both counts.
TEST(BasicTokenizer, LineLimits) {
    // "1 REM " and 48150 characters: 48150 + REM + 13 = 48152 bytes.
    std::string longest = "1 REM " + std::string(48150, 'x');
    TBasicProgramResult fits = BasicTextToProgram({longest}, bdBasic48);
    ASSERT_TRUE(fits.ok);
    EXPECT_EQ(fits.bytes.size(), 4u + 48152u);
    TBasicProgramResult tooLong = BasicTextToProgram({longest + "x"}, bdBasic48);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_TRUE(tooLong.bytes.empty());
    EXPECT_EQ(tooLong.message, "Line 1 uses 48153 bytes. Max. 48152 bytes allowed!");

    TBasicProgramResult unnumbered = BasicTextToProgram({"PRINT 1"}, bdBasic48);
    EXPECT_FALSE(unnumbered.ok);
    // A line without a number is reported with the number -1.
    EXPECT_EQ(unnumbered.message, "Line number (-1) must be between 0 and 65535!");

    TBasicProgramResult tooBig = BasicTextToProgram({"10 PRINT 1E39"}, bdBasic48);
    EXPECT_FALSE(tooBig.ok);
    EXPECT_EQ(tooBig.message, "Number too big in line 10!");

    EXPECT_EQ(Program({"65535 STOP"}), (TBytes{255, 255, 2, 0, 226, 13}));
    EXPECT_EQ(Program({"0 STOP"}), (TBytes{0, 0, 2, 0, 226, 13}));
    EXPECT_TRUE(Program({}).empty());
    // The test expects an empty program both for no input and when the first text line is empty,
    // even though a valid line follows it.
    EXPECT_TRUE(Program({"", "10 STOP"}).empty());
}

// The keyword pass rewrites the lines in place. It replaces keywords with their token bytes,
// dropping the space between the line number and the keyword and the space after it. Text inside
// quotes and after REM is left untouched, as in "print" and "go sub".
TEST(BasicTokenizer, KeywordPassAlone) {
    std::vector<std::string> lines = {"10 print \"print\"", "20 GO SUB 5:rem go sub"};
    TokenizeBasicText(lines, bdBasic48);
    EXPECT_EQ(lines[0], "10\xF5\"print\"");
    EXPECT_EQ(lines[1], "20\xED"
                        "5:\xEAgo sub");
}

// The variants are sorted by length and, among equal lengths, in descending text order, so longer
// spellings are tried before their prefixes. In 48K BASIC every code from 165 to 255 has a keyword
// and 163 has none, while 128K BASIC lists 163 as "SPECTRUM ".
TEST(BasicKeywords, VariantsComeLongestFirst) {
    const std::vector<TKeywordVariant>& variants = KeywordVariants();
    for (std::size_t i = 1; i < variants.size(); ++i) {
        const std::string& a = variants[i - 1].text;
        const std::string& b = variants[i].text;
        EXPECT_TRUE(a.size() > b.size() || (a.size() == b.size() && a >= b)) << a << " / " << b;
    }
    for (int code = 165; code <= 255; ++code)
        EXPECT_FALSE(KeywordTable(code, bdBasic48).empty());
    EXPECT_TRUE(KeywordTable(163, bdBasic48).empty());
    EXPECT_EQ(KeywordTable(163, bdBasic128), "SPECTRUM ");
    EXPECT_EQ(KeywordTable(206), "DEF FN ");
}

} // namespace
