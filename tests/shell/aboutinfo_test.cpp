#include "shell/aboutinfo.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

bool LooksLikeVersion(const std::string& text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) &&
           text.find('.') != std::string::npos;
}

TEST(AboutInfo, VersionLicenceAndLibraries) {
    EXPECT_TRUE(LooksLikeVersion(ProgramVersion())) << ProgramVersion();
    EXPECT_FALSE(ProgramLicence().empty());
    std::vector<std::string> names;
    for (const auto& [name, version] : CoreLibraryVersions()) {
        names.push_back(name);
        EXPECT_TRUE(LooksLikeVersion(version)) << name << " " << version;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"zlib", "libdeflate", "libarchive"}));
}

} // namespace
