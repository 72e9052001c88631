// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "shell/aboutinfo.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The first line is what help2man and scripts read: the name, then the version.
TEST(CliVersion, PrintsNameAndVersion) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"--version"}, out, err), cliSuccess);
    EXPECT_EQ(out.str(), "tapeloom-cli " + ProgramVersion() + "\n");
    EXPECT_EQ(err.str(), "");

    std::ostringstream help;
    EXPECT_EQ(RunCli({"--help"}, help, err), cliSuccess);
    EXPECT_NE(help.str().find("--version"), std::string::npos);
}

// The manual page is made from --help: every line of the command list is
// indented (help2man takes a line starting with "-" for an option of its own).
TEST(CliVersion, HelpListsEveryCommandIndented) {
    std::ostringstream help, err;
    ASSERT_EQ(RunCli({"--help"}, help, err), cliSuccess);
    std::istringstream lines(help.str());
    std::string line;
    while (std::getline(lines, line) && line != "Commands:") {
    }
    int listed = 0;
    while (std::getline(lines, line) && !line.empty()) {
        EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
        ++listed;
    }
    EXPECT_GT(listed, 0);
}

} // namespace
