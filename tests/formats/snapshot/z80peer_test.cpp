// SPDX-License-Identifier: GPL-3.0-or-later
// Z80 and SZX files written by the independent snapconv from SNA files: the
// registers must be those snapdump prints and the memory that of the SNA.

#include "formats/snapshot/snaformat.h"
#include "formats/snapshot/snapshotops.h"
#include "formats/snapshot/szxformat.h"
#include "formats/snapshot/z80format.h"
#include "snafixtures.h"
#include "snapshottestutil.h"

#include <gtest/gtest.h>

namespace {

using namespace snaptest;

struct TSample {
    std::string name;
    TByteBuffer bytes;
};

// Returns the two built samples every time, a 48K and a 128K SNA. The two shared files are added
// only when they are present, so the test still has input without the shared set.
std::vector<TSample> SnaSamples() {
    std::vector<TSample> samples = {
        {"built48k.sna", BuildSna48k(SampleRegisters(), PatternMemory(49152, 5), 3)},
        {"built128k.sna", BuildSna128k(SampleRegisters(), SampleBanks(), 0x14, false, 1)},
    };
    // Only the file name of a shared file is kept, so every sample lands directly in the scratch
    // folder under its bare name.
    for (const char* shared : {"sna/gospeccy_fire.sna", "sna/rustzx_sound_128k.sna"})
        if (HaveSharedFile(shared))
            samples.push_back(
                {std::filesystem::path(shared).filename(), ReadFileBytes(SharedFile(shared))});
    return samples;
}

// The options text goes straight into the snapconv command line before the input path, so each
// non-empty value ends in a space.
struct TTarget {
    const char* extension;
    const char* options;
};

// Chooses the reader by extension: "z80" goes to the Z80 reader and anything else goes to the SZX
// loader, so a new output format needs its own branch here.
bool Read(TSpectrumFile& file, const std::string& extension, const TByteBuffer& bytes) {
    if (extension == "z80") return ReadZ80Snapshot(file, bytes, "", 0) == TZ80Result::Ok;
    return LoadSZX(file, bytes, "", 0);
}

// Each SNA is first loaded by our own reader to get the expected memory. It is then converted by
// snapconv once for each target and option set. Every result must load here, show the registers
// that snapdump prints, and hold the SNA's memory.
TEST(SnapshotPeer, Z80AndSzxWrittenBySnapconvReadAsTheSna) {
    REQUIRE_PEER("snapconv");
    REQUIRE_PEER("snapdump");
    TScratchFolder folder;
    for (const TSample& sample : SnaSamples()) {
        TSpectrumFile sna;
        ASSERT_EQ(LoadSNA(sna, sample.bytes, "", 0), TSnaResult::Ok);
        // snapconv reads from disk, so the sample is written out even when it was built in memory.
        WriteFileBytes(folder / sample.name, sample.bytes);
        for (TTarget target : {TTarget{"z80", ""}, TTarget{"z80", "-n "}, TTarget{"szx", ""},
                               TTarget{"szx", "-n "}, TTarget{"szx", "-c "}}) {
            SCOPED_TRACE(sample.name + " to " + target.extension + " " + target.options);
            // Every target writes to the same out.z80 or out.szx, so each run overwrites the last
            // one's output before it is read back.
            std::filesystem::path out = folder / (std::string("out.") + target.extension);
            TRun convert = RunProgram(std::string("snapconv ") + target.options +
                                      Quote(folder / sample.name) + " " + Quote(out));
            ASSERT_EQ(convert.exitCode, 0) << convert.output;
            TSpectrumFile file;
            ASSERT_TRUE(Read(file, target.extension, ReadFileBytes(out)));
            TRun dump = RunProgram("snapdump " + Quote(out));
            ASSERT_EQ(dump.exitCode, 0) << dump.output;
            // The registers are checked against the peer's dump, not against the SNA, so a fault
            // shared by our SNA reader and our Z80/SZX reader would still show.
            ExpectSnapdumpRegisters(ParseSnapdump(dump.output), CollectAll(file));
            std::map<int, TByteBuffer> expected = RamPagesAndMemory(sna);
            std::map<int, TByteBuffer> got = RamPagesAndMemory(file);
            // operator[] inserts an empty buffer for a missing key, so an entry that only one side
            // lacks compares as empty rather than throwing.
            EXPECT_EQ(got[-1], expected[-1]);
            // After the two lookups both maps hold key -1, so a size above one means the SNA gave
            // entries beyond it. Only then must the whole maps agree and the file end in a paged
            // RAM block.
            if (expected.size() > 1) {
                EXPECT_EQ(got, expected);
                EXPECT_EQ(file.GetBlockType(file.Count() - 1), btPagedRamBanks);
            }
        }
    }
}

// The shared files snapdump could read: the same registers here. The
// libspectrum "empty.szx" is left out: it was written by a library version
// that stored AF byte-swapped, which the peer recognises from its creator
// text and undoes; the file's bytes say otherwise.
TEST(SnapshotPeer, SharedFilesGiveTheRegistersSnapdumpPrints) {
    REQUIRE_PEER("snapdump");
    // Counts the files actually compared, so the test fails instead of passing silently when no
    // shared file exists.
    int compared = 0;
    for (const char* shared :
         {"z80/gospeccy_fire.z80", "z80/lsp_empty.z80", "z80/peer_snapconv_tape48k.z80",
          "z80/peer_snapconv_sound128k_uncompressed.z80", "z80/synth_v1_packed.z80",
          "z80/synth_v1_raw.z80", "z80/synth_v2_128k.z80", "z80/synth_v2_48k.z80",
          "z80/synth_v3_128k_rawpage.z80", "szx/jsspeccy_tape_128.szx", "szx/jsspeccy_tape_48.szx",
          "szx/jsspeccy_tape_pentagon.szx", "szx/peer_snapconv_fire.szx",
          "szx/rustzx_nmi.szx"}) {
        if (!HaveSharedFile(shared)) continue;
        SCOPED_TRACE(shared);
        // The extension without its dot, "z80" or "szx", selects the reader in Read.
        std::string extension = std::filesystem::path(shared).extension().string().substr(1);
        TSpectrumFile file;
        ASSERT_TRUE(Read(file, extension, ReadFileBytes(SharedFile(shared))));
        TRun dump = RunProgram("snapdump " + Quote(SharedFile(shared)));
        ASSERT_EQ(dump.exitCode, 0) << dump.output;
        ExpectSnapdumpRegisters(ParseSnapdump(dump.output), CollectAll(file));
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no shared snapshot was compared";
}

} // namespace
