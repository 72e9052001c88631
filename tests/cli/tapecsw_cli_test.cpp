// SPDX-License-Identifier: GPL-3.0-or-later
// TAP and CSW files through tapeloom-cli list and convert.

#include "cli/clicommands.h"

#include "support/peertools.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<unsigned char>;

class TapCswCli : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = scratch_.Path();
    }
    fs::path Path(const std::string& name) const { return folder_ / name; }
    void Write(const std::string& name, const TBytes& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    TBytes Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunCli(args, out_, err_);
    }

    TScratchFolder scratch_;
    fs::path folder_;
    std::ostringstream out_, err_;
};

// A program header and its data, a headerless block with a wrong checksum,
// an empty record and a one-byte fragment.
const TBytes kTape = {
    19,   0, 0,  0,    'l', 'o', 'o',  'p',  ' ', ' ',  ' ', ' ', ' ',  ' ',
    4,    0, 10, 0,    4,   0,   0x16, 6,    0,   0xFF, 0,   10,  0,    0,
    0xF5, 5, 0,  0xFF, 1,   2,   3,    0x00, 0,   0,    1,   0,   0x42,
};

// The .blk target gets the TAP layout: the output equals the input byte for byte, including the
// broken checksum, the empty record and the one-byte fragment.
TEST_F(TapCswCli, ConvertsTapToTapUnchanged) {
    Write("in.tap", kTape);
    ASSERT_EQ(Run({"convert", Path("in.tap").string(), Path("out.blk").string()}), cliSuccess)
        << err_.str();
    EXPECT_EQ(Read("out.blk"), kTape);
}

TEST_F(TapCswCli, ListsOneBlockPerRecord) {
    Write("in.tap", kTape);
    // Each output line is tab-separated as number, name, info and length. The first line holds the
    // column headers and is skipped.
    ASSERT_EQ(Run({"list", Path("in.tap").string()}), cliSuccess) << err_.str();
    // Rows by block number (No.): name, info and length. A data block may be
    // shown exploded into sections, which share its number.
    std::map<std::string, std::vector<std::string>> blocks;
    std::istringstream lines(out_.str());
    std::string columnHeaders;
    std::getline(lines, columnHeaders);
    int dataLength = 0;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        ASSERT_GE(fields.size(), 4u) << line;
        // Keying by block number gathers the sections of an exploded data block under one entry,
        // so the map holds one key per block.
        blocks[fields[0]].push_back(fields[1] + "|" + fields[2] + "|" + fields[3]);
        if (fields[0] == "0004") dataLength += std::stoi(fields[3]);
    }
    // Two numbered rows come before the tape's blocks, then one per record: 0003 header, 0004
    // data, 0005 broken, 0006 empty, 0007 fragment.
    ASSERT_EQ(blocks.size(), 2u + 5u);
    // Length 17 is the 19-byte record without its flag and checksum. Prog:4 and Vars:0 follow
    // because the variables offset equals the program length of 4.
    EXPECT_EQ(blocks["0003"],
              std::vector<std::string>{"PROGR \"loop\" LINE 10|Prog:4;  Vars:0|17"});
    // The 6-byte record without flag and checksum leaves 4 bytes, summed over whatever sections
    // 0004 was shown in.
    EXPECT_EQ(dataLength, 4);
    // 0xFF^1^2^3 gives 0xFF but the stored checksum is 0x00, so this is the broken block. Its
    // length is 5 minus flag and checksum.
    EXPECT_EQ(blocks["0005"], std::vector<std::string>{"  Broken standard data|Parity:0|3"});
    EXPECT_EQ(blocks["0006"], std::vector<std::string>{"  Fragment data||0"});
    EXPECT_EQ(blocks["0007"], std::vector<std::string>{"  Fragment data||1"});
}

TEST_F(TapCswCli, RefusesTruncatedTapes) {
    // Dropping the final 0x42 leaves a record that claims 1 byte and has none.
    TBytes truncated(kTape.begin(), kTape.end() - 1);
    Write("cut.tap", truncated);
    EXPECT_EQ(Run({"list", Path("cut.tap").string()}), cliFileError);
    EXPECT_EQ(err_.str(), "Invalid block length!\n");
    EXPECT_EQ(Run({"convert", Path("cut.tap").string(), Path("out.tap").string()}), cliFileError);
    EXPECT_FALSE(fs::exists(Path("out.tap")));
}

TEST_F(TapCswCli, CswRecordingsDoNotGoToTap) {
    // tapeconv turns kTape into a CSW recording, so the CSW input comes from outside tapeloom.
    REQUIRE_PEER("tapeconv");
    Write("in.tap", kTape);
    ASSERT_EQ(std::system(("tapeconv '" + Path("in.tap").string() + "' '" +
                           Path("in.csw").string() + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_EQ(Run({"convert", Path("in.csw").string(), Path("out.tap").string()}),
              cliNotConvertible);
    // The report names what a forced save leaves out, and asks nothing.
    EXPECT_EQ(err_.str(), "lossy: 3 blocks cannot be saved as TAP (--force saves without them): "
                          "0003 \"Description\", 0004 \"Set signal level\", 0005 \"CSW recording\"\n");
    EXPECT_FALSE(fs::exists(Path("out.tap")));
    EXPECT_EQ(Run({"convert", Path("in.csw").string(), Path("out.tap").string(), "--force"}),
              cliSuccess);
    // All three listed blocks are dropped, so the forced TAP holds no bytes.
    EXPECT_TRUE(Read("out.tap").empty());
    // And a tape without a recording is no CSW file.
    EXPECT_EQ(Run({"convert", Path("in.tap").string(), Path("out.csw").string()}), cliFileError);
    EXPECT_EQ(err_.str(), "Missing set signal level datablock!\n");
    // CSW to CSW keeps the file's items.
    ASSERT_EQ(Run({"convert", Path("in.csw").string(), Path("copy.csw").string()}), cliSuccess);
    ASSERT_EQ(Run({"list", Path("in.csw").string()}), cliSuccess);
    std::string original = out_.str();
    ASSERT_EQ(Run({"list", Path("copy.csw").string()}), cliSuccess);
    // Listings are compared from the "  Version" row on, and withoutCrcAndSize then also drops
    // that row. Everything above it, which may differ between the two files, is ignored.
    auto fromRow = [](const std::string& text) { return text.substr(text.find("  Version")); };
    auto withoutCrcAndSize = [&](std::string text) {
        text = fromRow(text);
        return text.substr(text.find('\n'));
    };
    EXPECT_EQ(withoutCrcAndSize(out_.str()), withoutCrcAndSize(original));
}

} // namespace
