// SPDX-License-Identifier: GPL-3.0-or-later
// tapeloom-cli merge-takes: takes damaged in different blocks give the sound
// tape and exit 0; a block bad in every take is written voted and exits 1;
// a take that cannot be read writes nothing; usage errors exit 2.

#include "cli/clicommands.h"

#include "support/peertools.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<unsigned char>;

// A TAP record: length, flag, data, checksum (the checksum made right).
TBytes Record(unsigned char flag, TBytes data) {
    // The checksum is the XOR of the flag and the data; the length counts the flag and the
    // checksum, so 100 data bytes give 102, written as 0x66 then 0x00.
    unsigned char sum = flag;
    for (unsigned char byte : data)
        sum ^= byte;
    std::size_t length = data.size() + 2;
    TBytes record = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                     flag};
    record.insert(record.end(), data.begin(), data.end());
    record.push_back(sum);
    return record;
}

// A linear congruential step; each byte comes from bits 16–23 of the state, so a seed always gives
// the same bytes and every take builds identical records.
TBytes Data(std::size_t size, unsigned seed) {
    TBytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<unsigned char>(seed >> 16);
    }
    return data;
}

// A byte of a record's data changed, its checksum left: the read of a worn tape.
TBytes Worn(TBytes record, std::size_t at) {
    // Offset 3 skips the two length bytes and the flag; XOR with 0x21 changes one data byte, so
    // the stored checksum no longer holds.
    record[3 + at] ^= 0x21;
    return record;
}

TBytes Join(const std::vector<TBytes>& records) {
    TBytes tape;
    for (const TBytes& record : records)
        tape.insert(tape.end(), record.begin(), record.end());
    return tape;
}

class MergeTakesCli : public testing::Test {
  protected:
    std::string Write(const std::string& name, const TBytes& bytes) const {
        std::ofstream(scratch_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return (scratch_ / name).string();
    }
    TBytes Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunCli(args, out_, err_);
    }

    TScratchFolder scratch_;
    std::ostringstream out_, err_;
    // A 17-byte header named "merge", padded with spaces to ten characters.
    const TBytes header_ = {3,   'm', 'e', 'r', 'g', 'e',  ' ', ' ', ' ',
                            ' ', ' ', 100, 0,   0,   0x80, 0,   0};
    // The sound tape: the header, a 100-byte data block and a 50-byte data block.
    const std::vector<TBytes> tape_ = {Record(0, header_), Record(0xFF, Data(100, 3)),
                                       Record(0xFF, Data(50, 4))};
};

// Each take has one worn block, in different places, so every block has a sound copy. Block 2
// comes from take 2 and the others from take 1.
TEST_F(MergeTakesCli, TakesDamagedInDifferentBlocksGiveTheSoundTape) {
    std::string first = Write("a.tap", Join({tape_[0], Worn(tape_[1], 10), tape_[2]}));
    std::string second = Write("b.tap", Join({tape_[0], tape_[1], Worn(tape_[2], 5)}));
    std::string out = (scratch_ / "merged.tap").string();
    ASSERT_EQ(Run({"merge-takes", out, first, second}), cliSuccess) << err_.str();
    EXPECT_EQ(Read(out), Join(tape_));
    EXPECT_EQ(out_.str(), "No.\tBlock\tStatus\tSource\tDisputed\tChecksum\n"
                          "0001\theader \"merge\"\tsound\ttake 1\t0\tholds\n"
                          "0002\tdata, flag 255, 100 bytes\tsound\ttake 2\t0\tholds\n"
                          "0003\tdata, flag 255, 50 bytes\tsound\ttake 1\t0\tholds\n");
}

// Both takes are worn in block 2 at different bytes; two votes cannot settle them, so the checksum
// fails and the exit code is cliFileError, but the file is still written.
TEST_F(MergeTakesCli, ABlockBadInEveryTakeIsWrittenVotedAndExitsOne) {
    std::string first = Write("a.tap", Join({tape_[0], Worn(tape_[1], 10), tape_[2]}));
    std::string second = Write("b.tap", Join({tape_[0], Worn(tape_[1], 60), tape_[2]}));
    std::string third = Write("c.tap", Join({tape_[0], Worn(tape_[1], 90), tape_[2]}));
    std::string out = (scratch_ / "merged.tzx").string();
    EXPECT_EQ(Run({"merge-takes", out, first, second}), cliFileError);
    EXPECT_NE(
        out_.str().find("0002\tdata, flag 255, 100 bytes\tvoted\tvote of takes 1, 2\t2\tfails\n"),
        std::string::npos)
        << out_.str();
    EXPECT_NE(err_.str().find("1 block is not sound"), std::string::npos) << err_.str();
    EXPECT_TRUE(fs::exists(out));
    // Three takes outvote each damage: right bytes, still voted, still exit 1.
    std::string tap = (scratch_ / "merged.tap").string();
    // With three takes each worn byte is bad in only one take, so a 2-of-3 majority restores the
    // right bytes; the block is still reported as voted.
    EXPECT_EQ(Run({"merge-takes", tap, first, second, third}), cliFileError);
    EXPECT_EQ(Read(tap), Join(tape_));
    EXPECT_NE(out_.str().find("\tvoted\tvote of takes 1, 2, 3\t3\tholds\n"), std::string::npos)
        << out_.str();
    // The peer reads the TZX written: three standard blocks, the voted one failing.
    REQUIRE_PEER("tzxlist");
    TPeerRun listed = RunPeer("tzxlist " + Quoted(out));
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // Counts how often the text appears in tzxlist's output, restarting each search one past the
    // last match.
    auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = listed.output.find(text); at != std::string::npos;
             at = listed.output.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Standard Speed Data"), 3u) << listed.output;
    EXPECT_EQ(count("(PASS)"), 2u) << listed.output;
    EXPECT_EQ(count("(FAIL)"), 1u) << listed.output;
}

TEST_F(MergeTakesCli, UnreadableTakesAndUsageErrors) {
    std::string good = Write("a.tap", Join(tape_));
    std::string out = (scratch_ / "merged.tap").string();
    // One unreadable take stops the merge before anything is written.
    EXPECT_EQ(Run({"merge-takes", out, good, (scratch_ / "missing.tap").string()}), cliFileError);
    EXPECT_FALSE(fs::exists(out));
    // Fewer than two takes is a usage error.
    EXPECT_EQ(Run({"merge-takes", out, good}), cliUsageError);
    EXPECT_NE(err_.str().find("Usage: tapeloom-cli merge-takes"), std::string::npos);
    EXPECT_EQ(Run({"merge-takes", "--help"}), cliSuccess);
    EXPECT_NE(out_.str().find("merge-takes OUT TAKE1 TAKE2"), std::string::npos);
}

} // namespace
