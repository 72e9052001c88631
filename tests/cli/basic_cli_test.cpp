// SPDX-License-Identifier: GPL-3.0-or-later
// tapeloom-cli basic FILE ROW: the listing of a program or variables block.

#include "cli/clicommands.h"
#include "model/tapeheader.h"
#include "shell/fileio.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

// A TAP record: length, flag, data, checksum.
void AddRecord(TBytes& tap, std::uint8_t flag, const TBytes& data) {
    // The length counts the flag and the checksum as well as the data, and is stored low byte
    // first. A length above 65535 keeps only bits 0 to 15.
    std::size_t length = data.size() + 2;
    tap.push_back(static_cast<std::uint8_t>(length & 0xFF));
    tap.push_back(static_cast<std::uint8_t>(length >> 8));
    tap.push_back(flag);
    tap.insert(tap.end(), data.begin(), data.end());
    tap.push_back(static_cast<std::uint8_t>(flag ^ XorOf(data)));
}

// Builds a header body: the type, then the name "demo" padded with spaces to ten characters, then
// length, p1 and p2 as two bytes each, low byte first. That is 17 bytes, and each word keeps only
// its low 16 bits.
TBytes Header(std::uint8_t type, std::size_t length, int p1, std::size_t p2) {
    TBytes header{type, 'd', 'e', 'm', 'o', ' ', ' ', ' ', ' ', ' ', ' '};
    for (std::size_t word : {length, static_cast<std::size_t>(p1), p2}) {
        header.push_back(static_cast<std::uint8_t>(word & 0xFF));
        header.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return header;
}

// Each test gets its own scratch folder, and the folder member points into it once SetUp has run.
class CliBasic : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = scratch_.Path();
    }

    // Both streams are emptied first, so out and err hold only this call's text and each case in
    // the loops below is judged on its own run.
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, out, err);
    }

    // A tape with a program (10 PRINT "a\"; 20 GO TO 10), its variable a=2,
    // a number array n(2) and a code block.
    std::string WriteTape() {
        TBytes program = {0,  10, 7,   0,   245, '"', 'a', 92, 144, '"', 13, 0, 20,
                          10, 0,  236, '1', '0', 14,  0,   0,  10,  0,   0,  13};
        TBytes variables = {0x61, 0, 0, 2, 0, 0};
        TBytes data = program;
        data.insert(data.end(), variables.begin(), variables.end());
        TBytes tap;
        // The header's length covers the whole data block, while p2 is the program's own length.
        // That is where rows 3 and 4 split the one block into the program listing and the
        // variables listing.
        AddRecord(tap, 0, Header(0, data.size(), 20, program.size()));
        AddRecord(tap, 255, data);
        TBytes array = {1, 2, 0, 0, 0, 7, 0, 0, 0, 0, 8, 0, 0};
        AddRecord(tap, 0, Header(1, array.size(), 0x8E00, 32768));
        AddRecord(tap, 255, array);
        AddRecord(tap, 0, Header(3, 2, 30000, 32768));
        AddRecord(tap, 255, {1, 2});
        std::string path = (folder / "demo.tap").string();
        std::string error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void. A failed write is reported and the test then fails on the run.
        EXPECT_TRUE(WriteFileAtomically(path, tap, error)) << error;
        return path;
    }

    TScratchFolder scratch_;
    fs::path folder;
    std::ostringstream out, err;
};

TEST_F(CliBasic, ListsProgramsAndVariables) {
    std::string tap = WriteTape();
    const std::string program = "  10 PRINT \"a\\\\\\a\"\n  20 GO TO 10\n";
    const std::string variables = "Var a: Num = 2\n";
    // Rows: FILE TYPE, FILE INFO, header, program data, variables data, array
    // header, its data, code header, its data.
    struct Case {
        const char* row;
        std::string listing;
    };
    const Case cases[] = {
        {"2", program + variables},
        {"3", program},
        {"4", variables},
        {"5", "Var n: NumArray(2) = 7,8\n"},
        {"6", "Var n: NumArray(2) = 7,8\n"},
    };
    // ASSERT stops at the first row whose run fails, so a failed run's empty output is not also
    // reported as a wrong listing.
    for (const Case& c : cases) {
        ASSERT_EQ(Run({"basic", tap, c.row}), cliSuccess) << c.row << ": " << err.str();
        EXPECT_EQ(out.str(), c.listing) << c.row;
    }
}

TEST_F(CliBasic, Failures) {
    std::string tap = WriteTape();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"basic", tap, "7"}, cliUsageError},  // a code header
        {{"basic", tap, "0"}, cliUsageError},  // FILE TYPE
        {{"basic", tap, "99"}, cliUsageError}, // past the last row
        {{"basic", tap, "-1"}, cliUsageError},
        {{"basic", tap, "x"}, cliUsageError},
        {{"basic", tap}, cliUsageError},
        {{"basic", (folder / "missing.tap").string(), "2"}, cliFileError},
    };
    // Every failure, whether a usage or a file error, must leave out empty and put a message on
    // err. The trace names the case by its last argument.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.exitCode) << c.args.back();
        EXPECT_TRUE(out.str().empty());
        EXPECT_FALSE(err.str().empty());
    }
    // --help needs no file, succeeds, and prints the usage line on out.
    EXPECT_EQ(Run({"basic", "--help"}), cliSuccess);
    EXPECT_NE(out.str().find("basic FILE ROW"), std::string::npos);
}

} // namespace
