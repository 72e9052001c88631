// SPDX-License-Identifier: GPL-3.0-or-later
#include "basiccorpus.h"
#include "formats/basic/bascompiler.h"
#include "formats/basic/basickeywords.h"
#include "formats/basic/basiclister.h"
#include "formats/basic/basictokenizer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Builds one program line as the lister reads it: the line number high byte first, then the
// content length low byte first, then the content. For example, Line(10, {226, 13}) gives {0, 10,
// 2, 0, 226, 13}. Numbers or lengths above 65535 lose their high bits through the uint8_t casts.
TBytes Line(int number, const TBytes& content) {
    TBytes bytes{static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
                 static_cast<std::uint8_t>(content.size() & 0xFF),
                 static_cast<std::uint8_t>(content.size() >> 8)};
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}

// Lists a program of one line numbered 10. When the lister returns anything other than exactly one
// line, the result is "(n lines)", so the failure message shows the count instead of indexing an
// empty vector.
std::string Listed(const TBytes& content, int dialect = bdBasic128) {
    std::vector<std::string> lines = ListBasicProgram(Line(10, content), dialect);
    return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
}

TEST(BasicLister, ListsLikeTheSpectrum) {
    struct Case {
        TBytes content;
        const char* text;
        int dialect;
    };
    const Case cases[] = {
        {{245, '1', 14, 0, 0, 1, 0, 0, 13}, "  10 PRINT 1", bdBasic128},
        {{234, 16, 2, 13}, "  10 REM \\#016\\#002", bdBasic128},
        {{245, '"', 16, 2, 17, 6, 22, 10, 5, 'x', '"', 13},
         "  10 PRINT \"\\{i2p6a10,5}x\"",
         bdBasic128},
        {{245, 18, 1, 19, 0, 20, 1, 20, 0, 21, 1, 23, 7, 0, 13},
         "  10 PRINT \\{f1b0vivno1t7}\\#000",
         bdBasic128},
        {{245, 16, 12, 13}, "  10 PRINT \\#016\\#012", bdBasic128},
        {{245, 20, 2, 13}, "  10 PRINT \\#020\\#002", bdBasic128},
        {{245, 22, 1, 13},
         "  10 PRINT \\#022\\#001",
         bdBasic128}, // AT without its second parameter
        {{245, 1, 31, 13}, "  10 PRINT \\#001\\#031", bdBasic128},
        {{'a', 197, 'b', 198, 'c', 199, 'd', 165, 13}, "  10a OR b AND c<=dRND", bdBasic128},
        {{250, 'a', 203, 226, 13}, "  10 IF a THEN STOP ", bdBasic128},
        {{245, 127, 64, 92, 96, 128, 143, 144, 162, 13},
         "  10 PRINT \\*\\@\\\\\\`\\  \\::\\a\\s",
         bdBasic128},
        {{245, 163, 164, 13}, "  10 PRINT SPECTRUM PLAY ", bdBasic128},
        {{245, 163, 164, 13}, "  10 PRINT \\t\\u", bdBasic48},
        {{245, '"', 'a', '"', '"', 'b', '"', 13}, "  10 PRINT \"a\"\"b\"", bdBasic128},
        {{245, '"', 245, '"', 13}, "  10 PRINT \" PRINT \"", bdBasic128},
        {{245, '1', 14, 0, 0, 1, 0, 0, 13, 13}, "  10 PRINT 1", bdBasic128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Listed(c.content, c.dialect), c.text);
}

// Line numbers are expected right-aligned in four columns ("   0", "9999"), while 65535 takes five
// columns with no leading space.
TEST(BasicLister, LineNumbersAndWhereListingStops) {
    TBytes program = Line(0, {226, 13});
    TBytes more = Line(9999, {226, 13});
    program.insert(program.end(), more.begin(), more.end());
    more = Line(65535, {226, 13});
    program.insert(program.end(), more.begin(), more.end());
    EXPECT_EQ(ListBasicProgram(program, bdBasic128),
              (std::vector<std::string>{"   0 STOP ", "9999 STOP ", "65535 STOP "}));

    // A line whose length runs past the end, and three bytes left over.
    TBytes cut = Line(10, {226, 13});
    // The second line's length byte is set to 3, but only two content bytes follow, so its length
    // runs past the end of the program.
    TBytes broken = Line(20, {226, 13});
    broken[2] = 3;
    cut.insert(cut.end(), broken.begin(), broken.end());
    TBasicListing listing = ListBasicProgramLines(cut, bdBasic128);
    EXPECT_EQ(listing.lines, std::vector<std::string>{"  10 STOP "});
    EXPECT_EQ(listing.used, 6u);
    // Three bytes are fewer than a 4-byte line head, so nothing is listed.
    EXPECT_TRUE(ListBasicProgram(TBytes{0, 10, 2}, bdBasic128).empty());
    // A hidden number cut short by the end of the line.
    EXPECT_EQ(Listed({245, '1', 14, 0, 0}), "  10 PRINT 1");
}

// Program bytes written as BAS text and compiled back.
TBytes ThroughBasText(const TBytes& program, TBasicListStyle style, int dialect = bdBasic128) {
    // Round trip: list the program in the given style, compile the listing back with
    // CompileBasText, then tokenize the result again. Failures use EXPECT rather than ASSERT, so
    // they are reported but the bytes are still returned and compared by the caller.
    std::vector<std::string> lines = ListBasicProgramLines(program, dialect, style).lines;
    TBasCompileResult compiled = CompileBasText(lines, 10);
    EXPECT_TRUE(compiled.ok) << compiled.error;
    TBasicProgramResult again = BasicTextToProgram(compiled.programLines, dialect);
    EXPECT_TRUE(again.ok) << again.message;
    return again.bytes;
}

// Every corpus program is tokenized for 48K BASIC, and both the Plain and BasFile listings must
// compile back to exactly the same bytes.
TEST(BasicLister, CorpusIsStableThroughTheListing) {
    for (const basictest::TCorpusProgram& source : basictest::BasicCorpus()) {
        SCOPED_TRACE(source.name);
        TBasicProgramResult program = BasicTextToProgram(basictest::CorpusLines(source), bdBasic48);
        ASSERT_TRUE(program.ok);
        EXPECT_EQ(ThroughBasText(program.bytes, TBasicListStyle::Plain, bdBasic48), program.bytes);
        EXPECT_EQ(ThroughBasText(program.bytes, TBasicListStyle::BasFile, bdBasic48),
                  program.bytes);
    }
}

TEST(BasicLister, BasFileStyleCarriesWhatThePlainListingLoses) {
    const TBytes cases[] = {
        // Tokens inside strings and REM lines.
        {245, '"', 245, 163, '"', ':', 234, 245, 236, 13},
        // Machine code in a REM line: hidden-number marks, CRs, quotes, control codes.
        {234, 14, 1, 2, 13, 0, 16, 200, '"', 201, 15, 92, 127, 128, 255, 13},
        // A space before a keyword, a keyword right after a letter, letters
        // that would read as a keyword, spaces at the end of the line.
        {245, 'a', ' ', 197, 'b', 198, 'x', 'A', 'T', 'x', ':', 245, 'A', 'T', ' ', ' ', 13},
        {245, 'x', 165, '+', 'P', 'I', ';', 130, 13},
        {245, '"', 14, 0, 0, 0, 0, 0, '"', ' ', 13},
        // A CR inside the line, and line 0.
        {245, '"', 13, '"', 13},
    };
    for (const TBytes& content : cases) {
        TBytes program = Line(0, content);
        EXPECT_EQ(ThroughBasText(program, TBasicListStyle::BasFile), program)
            << ListBasicProgramLines(program, bdBasic128, TBasicListStyle::BasFile).lines[0];
    }
}

// The generator is seeded with 11, so the 50 random REM lines are the same on every run. Each
// line's 300 random bytes sit between the REM token and the final 13 and can include 13, 14 and
// any control code.
TEST(BasicLister, EveryByteInAREMLineComesBack) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 50; ++round) {
        TBytes content{234};
        for (int i = 0; i < 300; ++i)
            content.push_back(static_cast<std::uint8_t>(byte(random)));
        content.push_back(13);
        TBytes program = Line(10, content);
        // ASSERT stops at the first round that fails, and the message names that round.
        ASSERT_EQ(ThroughBasText(program, TBasicListStyle::BasFile), program) << "round " << round;
    }
}

} // namespace
