// SPDX-License-Identifier: GPL-3.0-or-later
// A +3 snapshot converted to SNA on the command line: in normal paging it
// needs --force and then gives the 128K file the independent snapconv writes;
// in an all-RAM paging mode it is refused with a message saying so.

#include "cli/clicommands.h"

#include "support/peertools.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPageSize = 16384;
constexpr int kZ80Plus3 = 7; // the hardware byte of a version 3 file
constexpr std::uint16_t kExtensionWith1FFD = 55;
constexpr std::uint16_t kUncompressedPage = 0xFFFF;
constexpr int kPort7FFD = 0x13; // bank 3 at C000h, the second ROM half

void Word(TByteBuffer& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A 128K version 3 Z80 of a +3 with every register different and eight
// banks of their own pattern, stored unpacked.
TByteBuffer Plus3Z80(int port1FFD) {
    TByteBuffer bytes(30 + 2 + kExtensionWith1FFD, 0);
    bytes[0] = 0x11;         // A
    bytes[1] = 0x22;         // F
    Word(bytes, 2, 0x3344);  // BC
    Word(bytes, 4, 0x5566);  // HL
    Word(bytes, 6, 0);       // PC 0: a later version
    Word(bytes, 8, 0xFE00);  // SP
    bytes[10] = 0x3F;        // I
    bytes[11] = 0x55;        // R
    bytes[12] = 3 << 1;      // border 3
    Word(bytes, 13, 0x1234); // DE
    Word(bytes, 15, 0x2345); // BC'
    Word(bytes, 17, 0x3456); // DE'
    Word(bytes, 19, 0x4567); // HL'
    bytes[21] = 0x77;        // A'
    bytes[22] = 0x88;        // F'
    Word(bytes, 23, 0x5678); // IY
    Word(bytes, 25, 0x6789); // IX
    bytes[27] = 1;           // IFF1
    bytes[28] = 1;           // IFF2
    bytes[29] = 1;           // IM 1
    Word(bytes, 30, kExtensionWith1FFD);
    Word(bytes, 32, 0x8000); // PC
    bytes[34] = kZ80Plus3;
    bytes[35] = kPort7FFD;
    bytes[86] = static_cast<std::uint8_t>(port1FFD);
    for (int bank = 0; bank < 8; ++bank) {
        std::size_t at = bytes.size();
        bytes.resize(at + 3 + kPageSize);
        Word(bytes, at, kUncompressedPage);
        bytes[at + 2] = static_cast<std::uint8_t>(bank + 3);
        for (std::size_t i = 0; i < kPageSize; ++i)
            bytes[at + 3 + i] =
                static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(bank) * 29);
    }
    return bytes;
}

class Plus3SnaCli : public testing::Test {
  protected:
    void SetUp() override { folder_ = scratch_.Path(); }
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunCli(args, out_, err_);
    }

    TScratchFolder scratch_;
    fs::path folder_;
    std::ostringstream out_, err_;
};

TEST_F(Plus3SnaCli, NormalPagingNeedsForceAndMatchesSnapconv) {
    fs::path z80 = folder_ / "x.z80";
    fs::path sna = folder_ / "x.sna";
    WriteBytes(z80, Plus3Z80(0x04));

    EXPECT_EQ(Run({"convert", z80.string(), sna.string()}), cliNotConvertible);
    EXPECT_FALSE(fs::exists(sna));
    // What is lost is named; no block is, since every block is written.
    EXPECT_NE(err_.str().find("An SNA file cannot keep the +2A/+3 port 1FFDh value 04h: the disk "
                              "motor (off), the printer strobe (off) and the ROM choice of bit 2 "
                              "(set) are lost."),
              std::string::npos)
        << err_.str();
    EXPECT_EQ(err_.str().find("block"), std::string::npos) << err_.str();

    ASSERT_EQ(Run({"convert", z80.string(), sna.string(), "--force"}), cliSuccess) << err_.str();
    TByteBuffer ours = ReadBytes(sna);
    ASSERT_EQ(ours.size(), 27u + 49152 + 4 + 5 * kPageSize);

    REQUIRE_PEER("snapconv");
    fs::path theirs = folder_ / "theirs.sna";
    TPeerRun peer = RunPeer("snapconv " + Quoted(z80) + " " + Quoted(theirs));
    ASSERT_EQ(peer.exitCode, 0) << peer.output;
    TByteBuffer expected = ReadBytes(theirs);
    ASSERT_EQ(ours.size(), expected.size());
    // Byte 19: both keep IFF2 in bit 2; the peer puts nothing else there.
    constexpr std::size_t kInterruptByte = 19;
    constexpr std::uint8_t kIff2Bit = 0x04;
    ours[kInterruptByte] &= kIff2Bit;
    expected[kInterruptByte] &= kIff2Bit;
    std::size_t firstDifference = 0;
    while (firstDifference < ours.size() && ours[firstDifference] == expected[firstDifference])
        ++firstDifference;
    EXPECT_EQ(firstDifference, ours.size()) << "first difference at byte " << firstDifference;
}

TEST_F(Plus3SnaCli, AllRamPagingIsRefused) {
    fs::path z80 = folder_ / "x.z80";
    fs::path sna = folder_ / "x.sna";
    WriteBytes(z80, Plus3Z80(0x05));
    for (bool force : {false, true}) {
        std::vector<std::string> args{"convert", z80.string(), sna.string()};
        if (force) args.push_back("--force");
        EXPECT_EQ(Run(args), cliFileError) << force;
        EXPECT_EQ(err_.str(),
                  "The +2A/+3 snapshot is in a special all-RAM paging mode (bit 0 of port 1FFDh "
                  "set), which an SNA file cannot hold!\n");
        EXPECT_FALSE(fs::exists(sna));
    }
}

} // namespace
