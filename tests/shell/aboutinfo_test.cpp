// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/aboutinfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

namespace {

// True when text is non-empty, starts with a decimal digit and holds at least one dot, so "1.2.11"
// passes while "v1.2" and "12" fail. The cast to unsigned char keeps isdigit defined for bytes
// above 127.
bool LooksLikeVersion(const std::string& text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) &&
           text.find('.') != std::string::npos;
}

TEST(AboutInfo, VersionLicenceAndLibraries) {
    EXPECT_TRUE(LooksLikeVersion(ProgramVersion())) << ProgramVersion();
    std::vector<std::string> names;
    // Names are gathered in the order CoreLibraryVersions yields them, so the comparison after the
    // loop checks both which libraries are reported and their order.
    for (const auto& [name, version] : CoreLibraryVersions()) {
        names.push_back(name);
        EXPECT_TRUE(LooksLikeVersion(version)) << name << " " << version;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"zlib", "libdeflate", "libarchive"}));
}

// The About box names the licence the program is shipped with, in words and
// by its identifier.
TEST(AboutInfo, LicenceIsTheShippedOne) {
    // The first two lines of the licence file must carry the title and version, read one getline
    // each.
    std::ifstream file(TAPELOOM_LICENSE_FILE);
    ASSERT_TRUE(file) << TAPELOOM_LICENSE_FILE;
    std::string title, version;
    std::getline(file, title);
    std::getline(file, version);
    EXPECT_NE(title.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos) << title;
    EXPECT_NE(version.find("Version 3,"), std::string::npos) << version;

    std::string licence = ProgramLicence();
    EXPECT_NE(licence.find("GNU General Public License"), std::string::npos) << licence;
    EXPECT_NE(licence.find("version 3 of the License, or (at your option) any later version"),
              std::string::npos)
        << licence;
    // The licence prose must contain the identifier in parentheses, which ties the words to the
    // identifier checked next.
    EXPECT_NE(licence.find("(" + ProgramLicenceId() + ")"), std::string::npos) << licence;
    EXPECT_EQ(ProgramLicenceId(), "GPL-3.0-or-later");
}

} // namespace
