// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/basic/bascompiler.h"
#include "formats/basic/basickeywords.h"
#include "formats/basic/basicnumbers.h"
#include "formats/basic/basictokenizer.h"

#include <gtest/gtest.h>

namespace {

using TBytes = std::vector<std::uint8_t>;
using TLines = std::vector<std::string>;

TBasCompileResult Compile(const TLines& lines) {
    return CompileBasText(lines, 10);
}

// Compiles the text, then tokenizes the resulting numbered lines for the 128 BASIC dialect.
// Failures are reported with EXPECT rather than ASSERT, so the test carries on to the byte
// comparison as well.
TBytes ProgramOf(const TLines& lines) {
    TBasCompileResult compiled = Compile(lines);
    EXPECT_TRUE(compiled.ok) << compiled.error;
    TBasicProgramResult program = BasicTextToProgram(compiled.programLines, bdBasic128);
    EXPECT_TRUE(program.ok) << program.message;
    return program.bytes;
}

// The reference side of each comparison: hand-numbered text tokenized directly.
TBytes Tokenized(const TLines& lines) {
    TBasicProgramResult program = BasicTextToProgram(lines, bdBasic128);
    EXPECT_TRUE(program.ok) << program.message;
    return program.bytes;
}

TEST(BasCompiler, LabelsNumberTheLines) {
    EXPECT_EQ(ProgramOf({"@start", "PRINT 1", "GO TO @start"}),
              Tokenized({"10 PRINT 1", "20 GO TO 10"}));
    EXPECT_EQ(ProgramOf({"@start: PRINT 1", "@Next:", "GO SUB @next", "GO TO @start"}),
              Tokenized({"10 PRINT 1", "20 GO SUB 20", "30 GO TO 10"}));
    // A reference used before its label, one in a string, and one to no label.
    EXPECT_EQ(ProgramOf({"GO TO @end", "@x: PRINT \"@end\";@nowhere", "@end: STOP"}),
              Tokenized({"0 GO TO 20", "10 PRINT \"@end\";@nowhere", "20 STOP"}));
}

TEST(BasCompiler, NumberedLinesAndContinuations) {
    // An unnumbered line after a numbered one joins it as a further statement after a colon, and
    // spaces around a line are trimmed.
    EXPECT_EQ(ProgramOf({"10 PRINT 1", "PRINT 2", "  20 STOP  "}),
              Tokenized({"10 PRINT 1:PRINT 2", "20 STOP"}));
    // Line 0 may come first.
    EXPECT_EQ(ProgramOf({"0 REM top", "1 STOP"}), Tokenized({"0 REM top", "1 STOP"}));
    // Comments, check lines, empty lines, and a line continued with a backslash.
    EXPECT_EQ(ProgramOf({"# a comment", "check 1234", "", "10 PRINT \\", "\"joined\"",
                         "20 PRINT \"\\\\\""}),
              Tokenized({"10 PRINT \"joined\"", "20 PRINT \"\\\""}));
    // Many lines continued into one; a line of backslashes only counts with the text before it.
    TLines many(5000, "x\\");
    // The first line opens the REM and ends in a backslash, so each of the 5000 following lines
    // adds one x and the final y closes it.
    many.insert(many.begin(), "10 REM \\");
    many.push_back("y");
    EXPECT_EQ(ProgramOf(many), Tokenized({"10 REM " + std::string(5000, 'x') + "y"}));
    // The text is a followed by three backslashes, then a line of one backslash, then b; together
    // they must read as a, one backslash, b.
    EXPECT_EQ(ProgramOf({"10 REM a\\\\\\", "\\", "b"}), Tokenized({"10 REM a\\b"}));
    // Statements before any number start line 0.
    EXPECT_EQ(ProgramOf({"CLS", "10 STOP"}), Tokenized({"0 CLS", "10 STOP"}));
}

// Lines keep the order of the text whatever their numbers, as protected
// loaders have them: repeated, counting down, line 0 after others, and
// numbers beyond 9999 up to 65535.
TEST(BasCompiler, LineNumbersInAnyOrder) {
    TBytes program = ProgramOf({"10 PRINT 1", "10 PRINT 2", "5 STOP", "0 CLS", "65535 REM end",
                                "PRINT 3", "10000 RUN"});
    TBytes expected = Tokenized({"10 PRINT 1", "10 PRINT 2", "5 STOP", "0 CLS", "65535 REM end:PRINT 3",
                                 "10000 RUN"});
    EXPECT_EQ(program, expected);
    std::vector<int> numbers;
    // Each tokenized line starts with a big-endian number and a little-endian body length, so the
    // next line begins 4 plus that length further on; the numbers must keep the text's order.
    for (std::size_t at = 0; at + 4 <= program.size(); at += 4 + (program[at + 2] | (program[at + 3] << 8)))
        numbers.push_back(program[at] << 8 | program[at + 1]);
    EXPECT_EQ(numbers, (std::vector<int>{10, 10, 5, 0, 65535, 10000}));
}

TEST(BasCompiler, EscapesInProgramLines) {
    // Escapes become single codes: the brace group gives control codes with parameters (i2 as
    // 16,2; a10,5 as 22,10,5; t3 as 23,3), \#065 is decimal and \#0x42 hex, and \#016 outside the
    // quotes is still byte 16. The four number and length bytes are skipped.
    TBytes program =
        ProgramOf({"10 PRINT \"\\{i2 p6 vi a10,5 t3}\\#065\\#0x42\\*\\a\\U\\::\\@\\#\";\\#016"});
    TBytes expected{245, '"', 16,  2,   17,  6,   20,  1,   22,  10,  5,  23, 3,
                    'A', 'B', 127, 144, 164, 143, '@', '#', '"', ';', 16, 13};
    ASSERT_GE(program.size(), 4u);
    EXPECT_EQ(TBytes(program.begin() + 4, program.end()), expected);
    // AT and TAB parameters that are digits are no numbers, and no keyword is read in them.
    program = ProgramOf({"10 PRINT \\{a49,50t80};\"\\{a80,82}\""});
    // a49,50 becomes 22 and the characters 1 and 2, t80 becomes 23 and P, and inside the string
    // the P and R after AT are not read as PRINT.
    expected = {245, 22, '1', '2', 23, 'P', ';', '"', 22, 'P', 'R', '"', 13};
    EXPECT_EQ(TBytes(program.begin() + 4, program.end()), expected);
}

TEST(BasCompiler, AutoAndVariables) {
    TBasCompileResult compiled =
        Compile({"@go", "auto @go", "PRINT 1", "var a: Num = 1.5", "Var a$: Str = \"x\"\"y\"",
                 "VAR n: NumArray(2) = 1, @go", "var s$: StrArray(2,3) = \"abc\",\"def\"",
                 "var f: NumFOR = 1, 10, 1, @go, 2", "var total: num = -3"});
    ASSERT_TRUE(compiled.ok) << compiled.error;
    EXPECT_EQ(compiled.autostart, 10);
    EXPECT_EQ(compiled.programLines.size(), 1u);
    TBytes expected{0x61, 129,  64,  0,   0,    0,          0x41, 3,   0,   'x', '"', 'y',
                    0x8E, 13,   0,   1,   2,    0,          0,    0,   1,   0,   0,   0,
                    0,    10,   0,   0,   0xD3, 11,         0,    2,   2,   0,   3,   0,
                    'a',  'b',  'c', 'd', 'e',  'f',        0xE6, 0,   0,   1,   0,   0,
                    0,    0,    10,  0,   0,    0,          0,    1,   0,   0,   10,  0,
                    2,    0xB4, 'o', 't', 'a',  'l' | 0x80, 0,    255, 253, 255, 0};
    EXPECT_EQ(compiled.variables, expected);
    EXPECT_EQ(Compile({"auto"}).autostart, 0);
    EXPECT_EQ(Compile({"AUTO 9999"}).autostart, 9999);
    EXPECT_EQ(Compile({"10 STOP"}).autostart, -1);
}

TEST(BasCompiler, Messages) {
    struct Case {
        TLines lines;
        const char* message;
    };
    // Each case must fail with exactly this message and leave both the program lines and the
    // variables empty; both out-of-range line numbers report -1.
    const Case cases[] = {
        {{"65536 STOP"}, "Invalid line number (-1)!"},
        {{"99999999999999999999 STOP"}, "Invalid line number (-1)!"},
        {{"@a", "10 STOP"}, "Labels and line numbers cannot be used together!"},
        {{"@a", "@A"}, "Duplicate label (@A)!"},
        {{"@", "STOP"}, "Missing label after label indicator (@)!"},
        {{"@:", "STOP"}, "Missing label after label indicator (@)!"},
        {{"10 PRINT \"\\{i2\""}, "Missing } after color attributes!"},
        {{"auto x"}, "Integer or a label expected!"},
        {{"auto 10000"}, "Integer must be between 0 and 9999!"},
        {{"auto @none"}, "No reference for label found (@none)!"},
        {{"var"}, "Missing variable!"},
        {{"var a Num = 1"}, "Missing colon after variable name!"},
        {{"var : Num = 1"}, "Missing variable name!"},
        {{"var a: Num 1"}, "Missing equal sign after variable type!"},
        {{"var a: = 1"}, "Missing variable type!"},
        {{"var a$: Num = 1"}, "Illegal variable name (A$)!"},
        {{"var ab: NumFOR = 1,2,3,4,5"}, "Illegal variable name (AB)!"},
        {{"var a: Float = 1"}, "Invalid variable type (FLOAT)!"},
        {{"var a: Num ="}, "Number or label expected!"},
        {{"var a: Num = x"}, "Number or label expected!"},
        {{"var a: Num = 1.2.3"}, "Invalid number!"},
        {{"var a: Num = 1E99"}, "Invalid number!"},
        {{"var a: Num = 5x"}, "Invalid number!"},
        {{"var a: Num = @b"}, "No reference for label found (@b)!"},
        {{"var a: NumArray(2) = 1 2"}, "Missing comma after number!"},
        {{"var a$: Str = x"}, "Missing string marker (\")!"},
        {{"var a$: Str = \"x"}, "Missing \" after string expression!"},
        {{"var a$: StrArray(2) = \"a\" \"b\""}, "Missing comma after string!"},
        {{"var a$: StrArray(2,3) = \"abcd\""}, "Wrong string length of A$ (4 instead of 6)!"},
        {{"var a: NumArray(2 = 1,2"}, "Missing ) after dimension(s)!"},
        {{"var a: NumArray() = 1"}, "At least one dimension needed!"},
        {{"var a: NumArray(2 3) = 1"}, "Missing comma after dimension!"},
        {{"var a: NumArray(0) = 1"}, "Illegal or missing dimension!"},
        {{"var a: NumArray(2,x) = 1"}, "Illegal or missing dimension!"},
        {{"var a: NumArray(300,300) = 1"}, "Dimensions too big!"},
        {{"var a: NumArray = 1"}, "Missing dimension list!"},
        {{"var f: NumFOR = 1,2,3,4,300"}, "Error in FOR variable!"},
        {{"var f: NumFOR = 1,2,3,-4,3"}, "Error in FOR variable!"},
    };
    for (const Case& c : cases) {
        TBasCompileResult compiled = Compile(c.lines);
        EXPECT_FALSE(compiled.ok) << c.message;
        EXPECT_EQ(compiled.error, c.message);
        EXPECT_TRUE(compiled.programLines.empty() && compiled.variables.empty());
    }
    // An empty place between commas counts as a missing dimension.
    EXPECT_EQ(Compile({"var a: NumArray(1,,2) = 1"}).error, "Illegal or missing dimension!");
    // One dimension plus 255 more gives 256, which the compiler refuses.
    std::string dims = "1";
    for (int d = 0; d < 255; ++d)
        dims += ",1";
    EXPECT_EQ(Compile({"var a: NumArray(" + dims + ") = 1"}).error, "Too many dimensions (256)!");
    TLines tooMany;
    for (int i = 0; i < 999; ++i)
        tooMany.push_back("@l" + std::to_string(i) + ": STOP");
    tooMany.push_back("@last");
    EXPECT_EQ(Compile(tooMany).error, "Line number too big (10000)!");
}

} // namespace
