// SPDX-License-Identifier: GPL-3.0-or-later
// Reports say what happened: a conversion that would lose blocks, refused
// without --force, says in the single convert and the batch report alike how
// many blocks the type cannot hold and which, instead of a question nobody is
// asked; a load that left something out says so beside the blocks it read.

#include "cli/clicommands.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct TRun {
    int code;
    std::string out;
    std::string err;
};

TRun RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// A TZX: one standard data block, then pure tones (which no TAP holds).
TByteBuffer TzxWithTones(int tones) {
    TByteBuffer tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20,
                       0x10, 0xE8, 0x03, 5, 0, 0xFF, 1, 2, 3, 0xFF};
    for (int i = 0; i < tones; ++i)
        tzx.insert(tzx.end(), {0x12, 0x78, 0x08, 0x10, 0x00});
    return tzx;
}

TEST(CliReports, RefusalsNameTheBlocksLeftOut) {
    TScratchFolder scratch;
    struct TCase {
        int tones;
        const char* report;
    };
    const TCase cases[] = {
        {1, "lossy: 1 block cannot be saved as TAP (--force saves without it): 0004 \"Pure tone\""},
        {6, "lossy: 6 blocks cannot be saved as TAP (--force saves without them): 0004 \"Pure tone\", "
            "0005 \"Pure tone\", 0006 \"Pure tone\", 0007 \"Pure tone\", 0008 \"Pure tone\", \xE2\x80\xA6"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.tones);
        fs::path in = scratch / ("tones" + std::to_string(test.tones));
        fs::remove_all(in);
        fs::create_directories(in);
        WriteBytes(in / "game.tzx", TzxWithTones(test.tones));
        fs::path single = scratch / "single.tap";
        fs::remove(single);

        TRun refused = RunCommand({"convert", (in / "game.tzx").string(), single.string()});
        EXPECT_EQ(refused.code, cliNotConvertible);
        EXPECT_EQ(refused.err, std::string(test.report) + "\n");
        EXPECT_FALSE(fs::exists(single));

        fs::path out = scratch / "out";
        fs::remove_all(out);
        TRun batch = RunCommand({"convert", "-t", "tap", "-o", out.string(), "--quiet", in.string()});
        EXPECT_EQ(batch.code, cliFileError);
        EXPECT_EQ(batch.out, "FAIL\t" + (in / "game.tzx").string() + "\t" + test.report + "\n");
        EXPECT_FALSE(fs::exists(out / "game.tap"));

        // Forced, the data block is saved without the tones.
        TRun forced = RunCommand({"convert", (in / "game.tzx").string(), single.string(), "--force"});
        EXPECT_EQ(forced.code, cliSuccess) << forced.err;
        EXPECT_EQ(ReadBytes(single), (TByteBuffer{5, 0, 0xFF, 1, 2, 3, 0xFF}));
        TRun batchForced = RunCommand({"convert", "-t", "tap", "-o", out.string(), "--quiet", "--force", in.string()});
        EXPECT_EQ(batchForced.code, cliSuccess) << batchForced.out;
        EXPECT_EQ(ReadBytes(out / "game.tap"), ReadBytes(single));
    }
}

// An MGT disk whose one sub-directory holds nothing but itself, twice.
TEST(CliReports, ADiskDirectoryLeftOutIsTold) {
    TByteBuffer disk(819200, 0);
    TByteBuffer entry(256, 0);
    entry[0] = 12; // a UNIDOS sub-directory
    std::copy_n("LOOP      ", 10, entry.begin() + 1);
    entry[12] = 1;   // one sector,
    entry[13] = 4;   // the first of track 4,
    entry[14] = 1;   // side 0
    entry[15] = 1;   // in the sector map
    entry[213] = 2;  // room for two entries
    std::copy(entry.begin(), entry.end(), disk.begin());
    constexpr std::size_t kTrack4 = 4 * 2 * 10 * 512; // MGT order: both sides of each track in turn
    std::copy(entry.begin(), entry.end(), disk.begin() + kTrack4);
    std::copy(entry.begin(), entry.end(), disk.begin() + kTrack4 + 256);
    TScratchFolder scratch;
    WriteBytes(scratch / "loop.mgt", disk);
    TRun list = RunCommand({"list", (scratch / "loop.mgt").string()});
    EXPECT_EQ(list.code, cliSuccess);
    const std::string told = "The sub-directory \"LOOP/LOOP\" leads back into itself and was left out.";
    EXPECT_EQ(list.err, told + "\r\n" + told + "\n");
    EXPECT_NE(list.out.find("DIR \"LOOP\""), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("LOOP/LOOP"), std::string::npos) << list.out;
    TRun convert = RunCommand({"convert", (scratch / "loop.mgt").string(), (scratch / "copy.img").string()});
    EXPECT_EQ(convert.code, cliSuccess);
    EXPECT_EQ(convert.err, list.err);
}

} // namespace
