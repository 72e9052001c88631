// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

// Splits the text at newlines with getline, so a trailing newline adds no empty last entry and the
// count equals the number of printed rows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Each row is the type number, a tab, a name format, a tab and an info format; 294 rows means
// numbers 0 through 293 with no gaps.
TEST(CliBlockTypes, PrintsTheWholeTable) {
    std::ostringstream out, err;
    ASSERT_EQ(RunCli({"blocktypes"}, out, err), cliSuccess);
    std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 294u);
    EXPECT_EQ(lines[0], "0\t\t");
    EXPECT_EQ(lines[2], "2\tPROGR \"%s\" LINE %d\tProg:%d;  Vars:%d");
    EXPECT_EQ(lines[5], "5\tBYTES \"%s\" CODE %d,%d\t");
    // The bytes C2 B4 after each register letter show that the table is written out as UTF-8.
    EXPECT_EQ(lines[87], "87\t  Registers\tA\xC2\xB4:%2.2x  F\xC2\xB4:%2.2x  BC\xC2\xB4:%4.4x  "
                         "DE\xC2\xB4:%4.4x  HL\xC2\xB4:%4.4x");
    EXPECT_EQ(lines[293], "293\tNIRVANA+ wtile\t");
    // The field before the first tab must equal the row's index, so the rows come in number order.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), std::to_string(i));
}

// All three usage errors write to the same err stream, so the "Usage:" check passes if any one of
// them printed it.
TEST(CliUsage, ErrorsAndHelp) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({}, out, err), cliUsageError);
    EXPECT_EQ(RunCli({"frobnicate"}, out, err), cliUsageError);
    EXPECT_EQ(RunCli({"blocktypes", "extra"}, out, err), cliUsageError);
    EXPECT_NE(err.str().find("Usage:"), std::string::npos);
    std::ostringstream help;
    EXPECT_EQ(RunCli({"blocktypes", "--help"}, help, err), cliSuccess);
    EXPECT_NE(help.str().find("blocktypes"), std::string::npos);
    EXPECT_EQ(RunCli({"--help"}, help, err), cliSuccess);
}

// TAPELOOM_CLI is pasted in front of the arguments as one string, so the built program itself
// runs; counting newlines from the pipe checks that it prints the same 294 rows and exits 0.
TEST(CliExecutable, RunsAsAProgram) {
    std::FILE* pipe = popen(TAPELOOM_CLI " blocktypes", "r");
    ASSERT_NE(pipe, nullptr);
    int lines = 0;
    for (int c; (c = std::fgetc(pipe)) != EOF;)
        if (c == '\n') ++lines;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(lines, 294);
}

} // namespace
