// SPDX-License-Identifier: GPL-3.0-or-later
// The SLT reader on files built here and on the shared sample.

#include "model/bytereader.h"
#include "formats/snapshot/sltformat.h"
#include "formats/snapshot/snapshotops.h"
#include "snapshottestutil.h"
#include "z80fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace snaptest;

// Passes the whole buffer length as the size argument, so a test's bytes are always read as a
// complete file of that length, cut or not.
TSltResult Read(TSpectrumFile& file, const TByteBuffer& bytes) {
    return LoadSLT(file, bytes, "", static_cast<std::int64_t>(bytes.size()));
}

// The tests ask only for versions 2 and 3. Every call builds the same sample registers and the
// same 48K of pattern 8, so the level and screen data are the only things that change between
// files.
TByteBuffer Z80(int version) {
    return BuildZ80Later({version, SampleRegisters(), 2, 0, 0, std::nullopt, true,
                          Pages48k(PatternMemory(49152, 8))});
}

// In these entries the first value picks the kind: 1 becomes a level block, 3 the screen, and 2 is
// dropped. The second value is the number that later shows in the block info, as "Level:1" or
// "Colour:4".
std::vector<TSltEntry> Entries() {
    TByteBuffer screen = PatternMemory(6912, 3);
    // 0xED is the marker byte of the Z80 run encoding. The first 2000 screen bytes become one long
    // run of that marker, so the screen data must survive it.
    std::fill(screen.begin(), screen.begin() + 2000, 0xED);
    return {
        {1, 1, PatternMemory(3000, 1)},
        {2, 9, PatternMemory(100, 9)}, // neither level nor screen: skipped
        {1, 2, TByteBuffer(5000, 0x55)},
        {3, 4, screen},
    };
}

TEST(SltReader, LevelsAndScreensFollowTheSnapshot) {
    // The embedded snapshot is read the same way for version 2 and version 3 headers, and the SLT
    // part after it is found in both.
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        std::vector<TSltEntry> entries = Entries();
        TSpectrumFile file;
        ASSERT_EQ(Read(file, BuildSlt(Z80(version), entries)), TSltResult::Ok);
        // The snapshot part must come through unchanged: the registers, then the 48K memory block.
        ExpectRegisters(CollectAll(file), SampleRegisters());
        EXPECT_EQ(DataOfType(file, btStandardData), PatternMemory(49152, 8));
        // Collects the types of every block after the memory block. Their order follows the table
        // order, with the kind-2 entry missing.
        std::vector<int> tail;
        for (int i = file.FindBlockOfType(0, btStandardData) + 1; i < file.Count(); ++i)
            tail.push_back(file.GetBlockType(i));
        // 33 is a level block, given once for each of the two kind-1 entries. 10 is the screen and
        // 34 is the block that follows it.
        EXPECT_EQ(tail, (std::vector<int>{33, 33, 10, 34}));
        int level1 = file.FindBlockOfType(0, btLevelData);
        EXPECT_EQ(file.GetBlockInfo(level1), "Level:1");
        EXPECT_EQ(file.GetBlockDataCopy(level1), entries[0].data);
        // Levels sit one after the other, so the next block holds the 5000 bytes of 0x55 from the
        // third entry.
        EXPECT_EQ(file.GetBlockDataCopy(level1 + 1), entries[2].data);
        int screen = file.FindBlockOfType(0, btScreenSection);
        EXPECT_EQ(file.GetBlockDataCopy(screen), entries[3].data);
        EXPECT_EQ(file.GetBlockInfo(screen + 1), "Colour:4");
        // The block after the screen shares the screen's block number and takes the entry's second
        // value, 4.
        EXPECT_EQ(file.GetBlockNumber(screen + 1), file.GetBlockNumber(screen));
    }
}

struct TBrokenCase {
    const char* what;
    TByteBuffer bytes;
    TSltResult code;
};

TEST(SltReader, BrokenFilesGiveTheirCodes) {
    // The snapshot's size is the offset where the SLT part starts inside good.
    TByteBuffer good = BuildSlt(Z80(3), Entries());
    std::size_t signature = Z80(3).size();
    TByteBuffer badSignature = good;
    // Offset 3 past the snapshot is the 'S' that follows the three zero bytes, so this breaks only
    // the signature.
    badSignature[signature + 3] = 'X';
    // A level that unpacks beyond any real level's size.
    TByteBuffer huge;
    // Each group is the marker pair ED ED, a count of 255 and the byte 01. The 80000 packed bytes
    // expand to 20000 × 255 = 5,100,000 bytes.
    for (int i = 0; i < 20000; ++i)
        huge.insert(huge.end(), {0xED, 0xED, 0xFF, 0x01});
    TByteBuffer bomb = Z80(3);
    // Three zeros and "SLT" form the signature. The raw bytes 1,0,1,0 stand where wrap writes its
    // two U16 fields, giving a kind-1 level numbered 1.
    bomb.insert(bomb.end(), {0, 0, 0, 'S', 'L', 'T', 1, 0, 1, 0});
    TByteWriter w(bomb);
    w.U32(static_cast<std::uint32_t>(huge.size()));
    // Eight zero bytes close the table, as they do in wrap.
    w.Zeros(8);
    w.Bytes(huge);
    // Lengths whose sum passes 4 GB: checked in 64 bits, not wrapped.
    TByteBuffer wrap = Z80(3);
    wrap.insert(wrap.end(), {0, 0, 0, 'S', 'L', 'T'});
    TByteWriter ww(wrap);
    // The first entry is kind 2 with length 0xFFFFFFF0, the second is level 1 with length 0x20. In
    // 32 bits the sum 0x1_0000_0010 wraps to 0x10, which seems to fit the 0x20 bytes written. In
    // 64 bits the lengths run far past the end of the file.
    for (std::uint32_t length : {0xFFFFFFF0u, 0x20u}) {
        ww.U16(length == 0x20u ? 1 : 2);
        ww.U16(1);
        ww.U32(length);
    }
    ww.Zeros(8);
    ww.Zeros(0x20);
    // A version 1 Z80 is refused as the embedded snapshot, just like 100 zero bytes. A snapshot
    // with nothing after it ends early, while the signature is still being looked for.
    const std::vector<TBrokenCase> cases = {
        {"no snapshot", TByteBuffer(100, 0), TSltResult::NoSnapshot},
        {"version 1 snapshot", BuildZ80V1(SampleRegisters(), PatternMemory(49152, 1), 1, true),
         TSltResult::NoSnapshot},
        {"no signature", Z80(3), TSltResult::UnexpectedEnd},
        {"bad signature", badSignature, TSltResult::InvalidSignature},
        {"table cut",
         TByteBuffer(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(signature + 10)),
         TSltResult::UnexpectedEnd},
        {"data cut", TByteBuffer(good.begin(), good.end() - 1), TSltResult::UnexpectedEnd},
        {"level unpacks too far", bomb, TSltResult::UncompressError},
        {"offsets past 4 GB", wrap, TSltResult::UnexpectedEnd},
    };
    for (const TBrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each case, so one case's blocks cannot affect the next.
        TSpectrumFile file;
        EXPECT_EQ(Read(file, c.bytes), c.code);
    }
    EXPECT_EQ(SltMessage(TSltResult::NoSnapshot), "Cannot read included Z80 snapshot!");
    EXPECT_EQ(SltMessage(TSltResult::InvalidSignature), "Invalid signature!");
}

TEST(SltReader, SharedSampleAndEveryPrefix) {
    // The built sample is always tested; the shared file is added only when it is there.
    std::vector<TByteBuffer> samples = {BuildSlt(Z80(2), Entries())};
    if (HaveSharedFile("slt/synth_levels.slt"))
        samples.push_back(ReadFileBytes(SharedFile("slt/synth_levels.slt")));
    for (const TByteBuffer& sample : samples) {
        TSpectrumFile whole;
        ASSERT_EQ(Read(whole, sample), TSltResult::Ok);
        EXPECT_GE(whole.FindBlockOfType(0, btLevelData), 0);
        // Every cut length below the full size is tried. The step is 1 byte up to 300, then 211:
        // 0, 1 … 299, 300, 511, 722, and so on.
        for (std::size_t size = 0; size < sample.size(); size += size < 300 ? 1 : 211) {
            TSpectrumFile file;
            TSltResult code =
                Read(file, TByteBuffer(sample.begin(),
                                       sample.begin() + static_cast<std::ptrdiff_t>(size)));
            // Streaming the size makes a failure name the exact prefix length that wrongly read as
            // Ok.
            EXPECT_NE(code, TSltResult::Ok) << size;
        }
    }
}

TEST(SltReader, LoadsThroughTheDispatcher) {
    TSpectrumFile file;
    // The dispatcher picks the reader from the ".slt" name; an empty string means no error.
    EXPECT_EQ(Load(file, BuildSlt(Z80(3), Entries()), "levels.slt"), "");
    EXPECT_GE(file.FindBlockOfType(0, btLevelData), 0);
}

} // namespace
