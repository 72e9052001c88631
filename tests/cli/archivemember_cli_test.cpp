// SPDX-License-Identifier: GPL-3.0-or-later
// Archive members named on the command line.

#include "cli/clicommands.h"
#include "shell/fileio.h"
#include "support/largearchive.h"
#include "support/peertools.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// A tiny TAP: one headerless data block of three bytes.
const std::string kTap("\x05\x00\xff\x01\x02\x03\xff", 7);

// A small member after more than a GiB of another was once "no such archive member".
TEST(CliArchiveMember, AMemberAfterMoreThanAGibibyteOfOthersIsFound) {
    TScratchFolder scratch;
    std::filesystem::path folder = scratch.Path();
    // Nine tapes of zeros, each below the size limit of one member: more than a GiB in all.
    constexpr int kBigMembers = 9;
    constexpr std::uint64_t kBigMember = std::uint64_t{121} << 20;
    std::string path = (folder / "games.tar.gz").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(
        path, largearchive::TarGzAfterZeros(kBigMembers, kBigMember, "zeros.tap", "jet.tap", kTap), error))
        << error;
    std::ostringstream out, err;
    ASSERT_EQ(RunCli({"list", path, "--member", "jet.tap"}, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // The member lists as the same bytes do on their own, size and CRC included.
    std::string alone = (folder / "jet.tap").string();
    ASSERT_TRUE(
        WriteFileAtomically(alone, std::vector<std::uint8_t>(kTap.begin(), kTap.end()), error));
    std::ostringstream aloneOut, aloneErr;
    ASSERT_EQ(RunCli({"list", alone}, aloneOut, aloneErr), 0) << aloneErr.str();
    EXPECT_NE(aloneOut.str().find("Standard data"), std::string::npos) << aloneOut.str();
    EXPECT_EQ(out.str(), aloneOut.str());
}

} // namespace
