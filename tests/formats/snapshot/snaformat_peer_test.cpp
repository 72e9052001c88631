// SPDX-License-Identifier: GPL-3.0-or-later
// SNA and SNP checked against the independent fuse-emulator-utils tools.
// The SNA interrupt byte is read here as IFF1 in bit 0 and IFF2 in bit 2,
// while the peer takes both from bit 2; the SNP flip-flops are stored inverted
// at swapped offsets here, raw in the peer. Those fields are left out of the
// comparisons; every other register must agree.

#include "formats/snapshot/snaformat.h"
#include "formats/snapshot/snapshotops.h"
#include "simplefixtures.h"
#include "snafixtures.h"
#include "snapshottestutil.h"
#include "formats/loadsave.h"
#include "shell/openfile.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

using namespace snaptest;

struct TSample {
    // Used both as the file name in the scratch folder and as the trace label.
    std::string name;
    TByteBuffer bytes;
};

std::vector<TSample> SnaSamples() {
    std::vector<TSample> samples = {
        {"built48k.sna", BuildSna48k(SampleRegisters(), PatternMemory(49152, 5), 3)},
        {"built128k.sna", BuildSna128k(SampleRegisters(), SampleBanks(), 0x12, false, 1)},
    };
    // Shared samples join only when present, under their bare file name, so the built pair always
    // runs.
    for (const char* shared :
         {"sna/gospeccy_fire.sna", "sna/rustzx_sound_128k.sna", "sna/peer_snapconv_tape128.sna"})
        if (HaveSharedFile(shared))
            samples.push_back(
                {std::filesystem::path(shared).filename(), ReadFileBytes(SharedFile(shared))});
    return samples;
}

// Compared field by field, so a failure names the register that differs.
void ExpectSameRegisters(const TCollectedRegisters& a, const TCollectedRegisters& b) {
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.f, b.f);
    EXPECT_EQ(a.bc, b.bc);
    EXPECT_EQ(a.de, b.de);
    EXPECT_EQ(a.hl, b.hl);
    EXPECT_EQ(a.altA, b.altA);
    EXPECT_EQ(a.altF, b.altF);
    EXPECT_EQ(a.altBC, b.altBC);
    EXPECT_EQ(a.altDE, b.altDE);
    EXPECT_EQ(a.altHL, b.altHL);
    EXPECT_EQ(a.i, b.i);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.ix, b.ix);
    EXPECT_EQ(a.iy, b.iy);
    EXPECT_EQ(a.sp, b.sp);
    EXPECT_EQ(a.pc, b.pc);
    EXPECT_EQ(a.im, b.im);
    EXPECT_EQ(a.iff2, b.iff2);
}

TEST(SnaPeer, RegistersAsSnapdumpPrintsThem) {
    // Without the snapdump tool the test does not run.
    REQUIRE_PEER("snapdump");
    TScratchFolder folder;
    for (const TSample& sample : SnaSamples()) {
        SCOPED_TRACE(sample.name);
        TSpectrumFile file;
        ASSERT_EQ(LoadSNA(file, sample.bytes, "", 0), TSnaResult::Ok);
        // The original bytes are written to disk, so snapdump reads the same file that LoadSNA
        // just read.
        WriteFileBytes(folder / sample.name, sample.bytes);
        TRun dump = RunProgram("snapdump " + Quote(folder / sample.name));
        ASSERT_EQ(dump.exitCode, 0) << dump.output;
        ExpectSnapdumpRegisters(ParseSnapdump(dump.output), CollectAll(file), {false, true});
    }
}

// Round trip through the peer: SNA to Z80 to SNA with snapconv. Reading the result must give the
// same registers, RAM pages and memory as reading the original.
TEST(SnaPeer, ThroughZ80AndBackReadsTheSame) {
    REQUIRE_PEER("snapconv");
    TScratchFolder folder;
    for (const TSample& sample : SnaSamples()) {
        SCOPED_TRACE(sample.name);
        TSpectrumFile ours;
        ASSERT_EQ(LoadSNA(ours, sample.bytes, "", 0), TSnaResult::Ok);
        std::filesystem::path in = folder / sample.name;
        WriteFileBytes(in, sample.bytes);
        TRun toZ80 = RunProgram("snapconv " + Quote(in) + " " + Quote(folder / "x.z80"));
        ASSERT_EQ(toZ80.exitCode, 0) << toZ80.output;
        TRun back =
            RunProgram("snapconv " + Quote(folder / "x.z80") + " " + Quote(folder / "y.sna"));
        ASSERT_EQ(back.exitCode, 0) << back.output;
        TSpectrumFile theirs;
        // Only reading the converted file is compared, not its bytes, so layout choices made by
        // the peer do not count.
        ASSERT_EQ(LoadSNA(theirs, ReadFileBytes(folder / "y.sna"), "", 0), TSnaResult::Ok);
        ExpectSameRegisters(CollectAll(theirs), CollectAll(ours));
        EXPECT_EQ(RamPagesAndMemory(theirs), RamPagesAndMemory(ours));
    }
}

// Our writer's output must be readable by the peer, and the peer must report the registers of the
// list it was written from.
TEST(SnaPeer, WrittenFilesReadByTheIndependentTool) {
    REQUIRE_PEER("snapdump");
    TScratchFolder folder;
    for (const TSample& sample : SnaSamples()) {
        SCOPED_TRACE(sample.name);
        TSpectrumFile file;
        ASSERT_EQ(LoadSNA(file, sample.bytes, "", 0), TSnaResult::Ok);
        TByteBuffer out;
        ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok);
        WriteFileBytes(folder / "out.sna", out);
        TRun dump = RunProgram("snapdump " + Quote(folder / "out.sna"));
        ASSERT_EQ(dump.exitCode, 0) << dump.output;
        ExpectSnapdumpRegisters(ParseSnapdump(dump.output), CollectAll(file), {false, true});
    }
}

TEST(SnpPeer, RegistersAsSnapdumpPrintsThem) {
    REQUIRE_PEER("snapdump");
    TScratchFolder folder;
    // The two low bits of the counter give IFF1 and IFF2, and the counter mod 3 gives IM. So 3
    // means IFF1 = 1, IFF2 = 1, IM 0.
    for (int flipFlops = 0; flipFlops < 4; ++flipFlops) {
        TSnapshotRegisters r = SampleRegisters();
        r.iff1 = flipFlops & 1;
        r.iff2 = flipFlops >> 1;
        r.im = flipFlops % 3;
        TByteBuffer bytes = BuildSnp(r, PatternMemory(49152, 11));
        TSpectrumFile file;
        // Loading through the dispatcher with a ".snp" name picks the SNP reader. ExpectRegisters
        // checks our reader against r before the peer's view is compared.
        ASSERT_EQ(Load(file, bytes, "x.snp"), "");
        ExpectRegisters(CollectAll(file), r);
        WriteFileBytes(folder / "x.snp", bytes);
        TRun dump = RunProgram("snapdump " + Quote(folder / "x.snp"));
        ASSERT_EQ(dump.exitCode, 0) << dump.output;
        ExpectSnapdumpRegisters(ParseSnapdump(dump.output), CollectAll(file), {false, false});
    }
}

} // namespace

namespace {

// Filters the corpus down to the snapshot extensions that are given to snapconv.
bool IsSnapshotFile(const std::filesystem::path& path) {
    static const std::set<std::string> extensions = {".z80", ".szx", ".sna", ".slt", ".sp",
                                                     ".snp", ".sit", ".ach", ".prg", ".zx",
                                                     ".sem", ".raw", ".snx"};
    std::string extension = path.extension().string();
    // Lower-cases the extension so ".SNA" matches. The unsigned char parameter keeps tolower's
    // argument in its defined range.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) {
        return static_cast<char>(std::tolower(c));
    });
    return extensions.contains(extension);
}

// Byte 19 holds IFF2 in bit 2 for both programs; its other bits differ by design.
constexpr std::size_t kSnaInterruptByte = 19;
// Only this bit of byte 19 is compared; the rest is masked off in both files.
constexpr std::uint8_t kSnaIff2Bit = 0x04;

} // namespace

// Every snapshot of the corpus that snapconv writes as SNA is written the same
// here, 48K and 128K alike.
TEST(SnaCorpus, SnapconvWritesTheSameFile) {
    REQUIRE_PEER("snapconv");
    TScratchFolder folder;
    int compared = 0;
    int peerFailed = 0;
    int candidates = 0;
    for (const std::filesystem::path& path : SharedCorpusFiles()) {
        if (!IsSnapshotFile(path)) continue;
        ++candidates;
        std::filesystem::path theirs = folder / "theirs.sna";
        // Removes the previous file's result, so the exists check below cannot accept a stale SNA
        // when snapconv writes nothing.
        std::filesystem::remove(theirs);
        if (RunPeer("snapconv " + Quoted(path) + " " + Quoted(theirs)).exitCode != 0 ||
            !std::filesystem::exists(theirs)) {
            // A file the peer cannot convert is counted and skipped, not failed.
            ++peerFailed;
            continue;
        }
        SCOPED_TRACE(path.string());
        TByteBuffer expected = ReadBytes(theirs);
        TSpectrumFile file;
        ASSERT_NE(OpenFileIntoList(file, path.string(), TOptions{}, false).type, 0);
        // Answering Yes lets a not-convertible snapshot, such as a +3 in normal paging, be written
        // anyway, as snapconv also writes it.
        TFixedPrompt yes(TPromptAnswer::Yes);
        TSaveOutcome saved = SaveToStream(file, "ours.sna", ftNone, yes);
        // Type 0 means nothing was written.
        if (saved.type == 0) {
            // A snapshot format without the registers SNA needs keeps its message.
            EXPECT_TRUE(saved.message == SnaMessage(TSnaResult::MissingStandardRegisters) ||
                        saved.message == SnaMessage(TSnaResult::MissingSpecialRegisters))
                << path.filename() << ": " << saved.message;
            continue;
        }
        // A length mismatch stops the comparison for this file before the bytes are compared.
        ASSERT_EQ(saved.bytes.size(), expected.size()) << path.filename() << " differs";
        if (saved.bytes.size() > kSnaInterruptByte) {
            saved.bytes[kSnaInterruptByte] &= kSnaIff2Bit;
            expected[kSnaInterruptByte] &= kSnaIff2Bit;
        }
        EXPECT_TRUE(saved.bytes == expected) << path.filename() << " differs";
        ++compared;
    }
    // Without the corpus the test fails under CI and is skipped elsewhere.
    if (candidates == 0) {
        if (RunningUnderCi()) FAIL() << "the shared corpus is not there";
        GTEST_SKIP() << "the shared corpus is not there";
    }
    // Guards against passing without a single real comparison.
    EXPECT_LT(peerFailed, candidates) << "snapconv failed on every snapshot";
    EXPECT_GT(compared, 0) << "no snapshot was compared";
}
