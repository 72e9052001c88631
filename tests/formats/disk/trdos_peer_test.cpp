// SPDX-License-Identifier: GPL-3.0-or-later
// TR-DOS images against fuse-emulator-utils' scl2trd: the same files read
// from an SCL archive and from the TRD scl2trd makes of it, and our TRD of a
// set of files laid out as scl2trd lays out our SCL of them.

#include "trdostestutil.h"

#include "formats/disk/trdimage.h"
#include "model/filetypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace trdostest;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> SharedSclFiles() {
    std::vector<fs::path> files;
    fs::path folder = fs::path(TAPELOOM_SHARED_TESTDATA) / "scl";
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".scl") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TByteBuffer Scl2Trd(const TScratchFolder& scratch, const TByteBuffer& scl) {
    WriteBytes(scratch / "in.scl", scl);
    fs::remove(scratch / "out.trd");
    TPeerRun run =
        RunPeer("scl2trd " + Quoted(scratch / "in.scl") + " " + Quoted(scratch / "out.trd"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return ReadBytes(scratch / "out.trd");
}

// The catalogue and the system sector without the disk label.
TByteBuffer CatalogueWithoutLabel(const TByteBuffer& trd) {
    TByteBuffer catalogue = Catalogue(trd);
    if (catalogue.size() == 0x900) std::fill_n(catalogue.begin() + 0x800 + 0xF5, 8, ' ');
    return catalogue;
}

void AddFiles(TSpectrumFile& list) {
    AddFile(list, btTrDosProgramLineHeader, {"boot", 1, 700, 45}, Pattern(745, 1));
    AddFile(list, btTrDosCodeHeader, {"main", 24576, 12000}, Pattern(12000, 2));
    AddFile(list, btTrDosScreenHeader, {"pic"}, Pattern(6912, 3));
    AddFile(list, btTrDosNumberArrayHeader, {"tbl", "t()", 400}, Pattern(400, 4));
    AddFile(list, btTrDosPrintHeader, {"notes", "Connected", 9000}, Pattern(9000, 5));
    AddFile(list, btTrDosCodeHeader, {"empty", 0, 0}, {});
}

} // namespace

TEST(TrDosPeer, SharedSclFilesGiveTheBlocksOfTheirScl2TrdImage) {
    REQUIRE_PEER("scl2trd");
    std::vector<fs::path> files = SharedSclFiles();
    REQUIRE_SAMPLES(!files.empty(), "scl");
    TScratchFolder scratch;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        TByteBuffer scl = ReadBytes(path);
        TByteBuffer peerTrd = Scl2Trd(scratch, scl);
        ASSERT_EQ(peerTrd.size(), 655360u);
        TSpectrumFile fromScl;
        Read(fromScl, ftScl, scl);
        TSpectrumFile fromTrd;
        Read(fromTrd, ftTrd, peerTrd);
        ASSERT_FALSE(FileBlocks(fromScl).empty());
        EXPECT_EQ(FileBlocks(fromScl), FileBlocks(fromTrd));

        // An SCL list carries no disk format: with that of an 80-track
        // double-sided disk it is written as scl2trd writes it.
        AddTrdGeometry(fromScl);
        TByteBuffer ourTrd = Write(fromScl, ftTrd);
        EXPECT_EQ(CatalogueWithoutLabel(ourTrd), CatalogueWithoutLabel(peerTrd));
    }
}

TEST(TrDosPeer, OurTrdMatchesScl2TrdOfOurScl) {
    REQUIRE_PEER("scl2trd");
    TSpectrumFile list;
    AddTrdGeometry(list);
    AddFiles(list);
    TByteBuffer ourTrd = Write(list, ftTrd);
    TByteBuffer ourScl = Write(list, ftScl);
    TScratchFolder scratch;
    TByteBuffer peerTrd = Scl2Trd(scratch, ourScl);
    ASSERT_EQ(peerTrd.size(), ourTrd.size());
    EXPECT_EQ(CatalogueWithoutLabel(ourTrd), CatalogueWithoutLabel(peerTrd));
    // The file area too: every sector scl2trd filled holds our bytes.
    EXPECT_TRUE(std::equal(ourTrd.begin() + 4096, ourTrd.end(), peerTrd.begin() + 4096));
    TSpectrumFile fromPeer;
    Read(fromPeer, ftTrd, peerTrd);
    TSpectrumFile fromOurs;
    Read(fromOurs, ftTrd, ourTrd);
    EXPECT_EQ(FileBlocks(fromPeer), FileBlocks(fromOurs));
}

TEST(TrDosPeer, SharedTrdFilesKeepTheirFilesThroughAWrite) {
    fs::path folder = fs::path(TAPELOOM_SHARED_TESTDATA) / "trd";
    REQUIRE_SAMPLES(fs::is_directory(folder), "trd");
    int read = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        TByteBuffer bytes = ReadBytes(entry.path());
        TSpectrumFile file;
        Read(file, ftTrd, bytes);
        TByteBuffer written = Write(file, ftTrd);
        TSpectrumFile again;
        Read(again, ftTrd, written);
        EXPECT_EQ(FileBlocks(again), FileBlocks(file));
        EXPECT_EQ(Write(again, ftTrd), written);
        ++read;
    }
    EXPECT_GT(read, 0);
}
