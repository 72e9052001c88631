// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/aboutinfo.h"
#include "shell/commandline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// --version and --help are answered only as the sole argument: a file named
// like an option beside another argument still opens.
TEST(CommandLineInfo, VersionAndHelpAloneAreAnswered) {
    struct TCase {
        std::vector<std::string> arguments;
        std::optional<std::string> firstLine;
    };
    const TCase cases[] = {
        {{"--version"}, "tapeloom " + ProgramVersion()},
        {{"--help"}, "Usage: tapeloom [FILE]"},
        {{"-h"}, "Usage: tapeloom [FILE]"},
        {{}, std::nullopt},
        {{"game.tap"}, std::nullopt},
        {{"--version", "game.tap"}, std::nullopt},
        {{"/RECOVER=1-a", "--help"}, std::nullopt},
        {{"--VERSION"}, std::nullopt},
    };
    for (const TCase& c : cases) {
        std::optional<std::string> text = CommandLineInfoText(c.arguments);
        ASSERT_EQ(text.has_value(), c.firstLine.has_value()) << testing::PrintToString(c.arguments);
        if (!text) continue;
        EXPECT_EQ(text->substr(0, text->find('\n')), *c.firstLine);
        EXPECT_EQ(text->back(), '\n');
    }
}

} // namespace
