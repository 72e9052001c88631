// SPDX-License-Identifier: GPL-3.0-or-later
// +D/DISCiPLE disks: MGT and IMG images read into blocks and written back,
// snapshots on disk, sub-directories, broken sector chains, and the track
// order checked against libdsk's dsktrans.

#include "trdostestutil.h"

#include "formats/disk/diskmessages.h"
#include "formats/disk/mgtformat.h"
#include "formats/disk/mgtheader.h"
#include "formats/disk/mgtimage.h"
#include "formats/formattable.h"
#include "formats/snapshot/snapshotops.h"
#include "model/filetypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using trdostest::Pattern;
using trdostest::Read;
using trdostest::Write;
namespace fs = std::filesystem;

namespace {

// Adds the disk format blocks for two sides of 80 tracks with ten 512-byte sectors each, which is
// 1600 blocks and the 819200-byte image the tests expect (2 × 80 × 10 × 512). The format text
// picks the track order the writer uses, and SetFormatText later swaps it for the IMG text.
void AddMgtGeometry(TSpectrumFile& file,
                    std::string_view format = "MGT (double-sided, 80 tracks)") {
    file.AddItem(btDiskFormatType, false, {std::string(format)});
    file.AddItem(btDiskFormatSides, true, {2});
    file.AddItem(btDiskFormatTracks, true, {80});
    file.AddItem(btDiskFormatSectors, true, {10, 512});
    file.AddItem(btDiskSpecificationBlocks, true, {512, 1600});
    file.AddItem(btDiskSpecificationReserved, true, {20480, 4});
    file.AddItem(btDiskSpecificationFat, true, {20480, 80});
}

// The header block carries 59 zero bytes, and its fields come only from the values, so each test
// sets every field through the values.
void AddHeader(TSpectrumFile& file, int type, const TBlockArgs& values) {
    file.AddDataBlock(BlockTypeOfNumber(type), false, TByteBuffer(59, 0), -1, values);
}

// The body goes right after its header, because MgtFileBlocks and the tests read a header's data
// at index + 1.
void AddMgtFile(TSpectrumFile& file, int type, const TBlockArgs& values, const TByteBuffer& body) {
    AddHeader(file, type, values);
    file.AddDataBlock(btStandardData, true, body, -1);
}

// Five header kinds with bodies from different Pattern seeds, so a sector put in the wrong place
// or the wrong file changes the bytes that get compared.
void AddSampleFiles(TSpectrumFile& file) {
    AddMgtFile(file, btMgtProgramLineHeader, {"loader", 10, 300, 20, "..", 23755}, Pattern(320, 1));
    AddMgtFile(file, btMgtCodeHeader, {"game", 32768, 20000, "R."}, Pattern(20000, 2));
    AddMgtFile(file, btMgtScreenHeader, {"title", ".H"}, Pattern(6912, 3));
    AddMgtFile(file, btMgtNumberArrayHeader, {"table", "t()", 600, "..", 40000}, Pattern(600, 4));
    AddMgtFile(file, btMgtOpentypeHeader, {"stream", 1500, ".."}, Pattern(1500, 5));
}

// Builds a text of each MGT header block with its name, its info and the type and bytes of the
// block after it, so two reads can be compared as one string. Only types between
// btMgtProgramHeader and btMgtSamFileHeader count, so the geometry blocks are skipped.
std::string MgtFileBlocks(const TSpectrumFile& file) {
    std::ostringstream text;
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (type < btMgtProgramHeader || type > btMgtSamFileHeader) continue;
        text << type << " " << file.GetBlockName(i) << " | " << file.GetBlockInfo(i) << " | ";
        // A header that is the last block, such as a snapshot header with nothing after it, is
        // written without a body part.
        if (i + 1 < file.Count()) {
            text << file.GetBlockType(i + 1) << " ";
            for (std::uint8_t byte : file.GetBlockData(i + 1))
                text << static_cast<int>(byte) << ",";
        }
        text << "\n";
    }
    return text.str();
}

// Deletes the format block and inserts the new one at the same index, so the order of the other
// blocks stays as it was; if there is no format block, the ASSERT ends the helper early.
void SetFormatText(TSpectrumFile& file, std::string_view text) {
    int index = file.FindBlockOfType(0, btDiskFormatType);
    ASSERT_GE(index, 0);
    file.DeleteBlock(index);
    file.InsertDataBlock(index, btDiskFormatType, false, {}, -1, {std::string(text)});
}

// The image offset of a logical sector in each track order.
std::size_t OffsetOf(int logical, bool img) {
    // Logical sectors count 800 per side and 10 per track. IMG keeps them in that order, while MGT
    // alternates the sides track by track. For example, logical 40 is side 0, track 4, sector 0,
    // which is MGT unit 80 (offset 40960) and IMG unit 40 (offset 20480); logical 805 is side 1,
    // track 0, sector 5, which is MGT unit 15.
    int side = logical / 800, track = (logical % 800) / 10, sector = logical % 10;
    int unit = img ? logical : track * 20 + side * 10 + sector;
    return static_cast<std::size_t>(unit) * 512;
}

// Every register gets a different value, so a swapped or misplaced field shows up. SP 0xFF00
// leaves room in RAM for the three words the writer pushes below it.
TSnapshotRegisters SampleRegisters() {
    TSnapshotRegisters r;
    r.a = 0x12;
    r.f = 0x42;
    r.bc = 0x3456;
    r.de = 0x789A;
    r.hl = 0xBCDE;
    r.altA = 0x11;
    r.altF = 0x22;
    r.altBC = 0x3344;
    r.altDE = 0x5566;
    r.altHL = 0x7788;
    r.i = 0x3F;
    r.r = 0x55;
    r.ix = 0x99AA;
    r.iy = 0x5C3A;
    r.sp = 0xFF00;
    r.pc = 0x8123;
    r.im = 1;
    r.iff1 = 1;
    r.iff2 = 1;
    return r;
}

// Reads a little-endian 16-bit value. Nothing checks bounds, so at + 1 must lie inside bytes.
int Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

} // namespace

TEST(Mgt, WrittenDiskReadsBackAndWritesAgainAlike) {
    TSpectrumFile list;
    AddMgtGeometry(list);
    AddSampleFiles(list);
    TByteBuffer mgt = Write(list, ftMgt);
    // 819200 bytes is the full 1600 × 512 geometry.
    ASSERT_EQ(mgt.size(), 819200u);
    TSpectrumFile again;
    Read(again, ftMgt, mgt);
    std::string blocks = MgtFileBlocks(again);
    EXPECT_NE(
        blocks.find(
            "PROGR \"loader\" LINE 10 | Prog:300;  Vars:20;  Attr:\"..\";  Memory addr:23755"),
        std::string::npos);
    EXPECT_NE(blocks.find("BYTES \"game\" CODE 32768,20000 | Attr:\"R.\""), std::string::npos);
    EXPECT_NE(blocks.find("DATA# \"table\""), std::string::npos);
    // A byte-equal rewrite shows that the read keeps everything the writer needs, and the third
    // read shows the block text is stable.
    EXPECT_EQ(Write(again, ftMgt), mgt);
    TSpectrumFile third;
    Read(third, ftMgt, Write(again, ftMgt));
    EXPECT_EQ(MgtFileBlocks(third), blocks);
}

TEST(Mgt, MgtAndImgDifferOnlyInTrackOrder) {
    TSpectrumFile list;
    AddMgtGeometry(list);
    AddSampleFiles(list);
    TByteBuffer mgt = Write(list, ftMgt);
    TSpectrumFile loaded;
    Read(loaded, ftMgt, mgt);
    // The kept MGT image is written in IMG order; with the layout block
    // changed, a new IMG disk gets the same sectors.
    TByteBuffer img = Write(loaded, ftImg);
    // After the text change the disk is written fresh in IMG order, and it must equal the write
    // from the kept MGT image.
    SetFormatText(loaded, "DSK/IMG (double-sided, 80 tracks)");
    EXPECT_EQ(Write(loaded, ftImg), img);
    ASSERT_EQ(img.size(), mgt.size());
    // The same sectors in a different order must give a different buffer; otherwise the sector
    // check below would prove nothing.
    EXPECT_NE(img, mgt);
    // Each 512-byte logical sector at its MGT offset must match the same sector at its IMG offset,
    // per OffsetOf.
    for (int logical = 0; logical < 1600; ++logical)
        ASSERT_TRUE(
            std::equal(mgt.begin() + static_cast<std::ptrdiff_t>(OffsetOf(logical, false)),
                       mgt.begin() + static_cast<std::ptrdiff_t>(OffsetOf(logical, false) + 512),
                       img.begin() + static_cast<std::ptrdiff_t>(OffsetOf(logical, true))))
            << logical;
    TSpectrumFile fromImg;
    Read(fromImg, ftImg, img);
    // Reading the IMG must list the same files with the same bodies as the MGT it came from.
    EXPECT_EQ(MgtFileBlocks(fromImg), MgtFileBlocks(loaded));
}

TEST(Mgt, DsktransMakesOurImgOfOurMgt) {
    // The test depends on the external dsktrans tool from libdsk.
    REQUIRE_PEER("dsktrans");
    TSpectrumFile list;
    AddMgtGeometry(list);
    AddSampleFiles(list);
    TByteBuffer mgt = Write(list, ftMgt);
    // The list is given the IMG text only after the MGT is written, so the two buffers differ only
    // in track order.
    SetFormatText(list, "DSK/IMG (double-sided, 80 tracks)");
    TByteBuffer img = Write(list, ftImg);
    TScratchFolder scratch;
    WriteBytes(scratch / "disk.mgt", mgt);
    TPeerRun run = RunPeer("dsktrans -itype raw -otype rawoo -format mgt800 " +
                           Quoted(scratch / "disk.mgt") + " " + Quoted(scratch / "disk.img"));
    // On failure the report shows the first 500 characters of the tool's output.
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 500);
    EXPECT_EQ(ReadBytes(scratch / "disk.img"), img);
}

TEST(Mgt, SharedSampleKeepsItsFilesThroughIMG) {
    fs::path path = fs::path(TAPELOOM_SHARED_TESTDATA) / "mgt" / "fuse_success.mgt";
    // Depends on the shared sample file being present.
    REQUIRE_SAMPLES(fs::exists(path), "mgt/fuse_success.mgt");
    TByteBuffer bytes = ReadBytes(path);
    TSpectrumFile file;
    Read(file, ftMgt, bytes);
    std::string blocks = MgtFileBlocks(file);
    EXPECT_NE(blocks.find("PROGR \"Success\" LINE 10"), std::string::npos);
    // With the IMG format text the write puts the same sectors in IMG order, and reading that back
    // must give the listing of the MGT.
    SetFormatText(file, "DSK/IMG (double-sided, 80 tracks)");
    TSpectrumFile again;
    Read(again, ftImg, Write(file, ftImg));
    EXPECT_EQ(MgtFileBlocks(again), blocks);

    // The shared .img sample is no +D disk (163840 bytes).
    fs::path img = fs::path(TAPELOOM_SHARED_TESTDATA) / "img" / "peer_dsktrans_fuse_success.img";
    REQUIRE_SAMPLES(fs::exists(img), "img/peer_dsktrans_fuse_success.img");
    TSpectrumFile refused;
    TByteBuffer imgBytes = ReadBytes(img);
    TReadRequest request;
    request.bytes = imgBytes;
    // ReadImgFile is called directly so that its own size check gives the message.
    EXPECT_EQ(ReadImgFile(refused, request).message, "Bad image size!");
}

TEST(Mgt, Snapshot48kReadsRegistersAndWritesThemBelowSp) {
    TSpectrumFile list;
    AddMgtGeometry(list);
    // A 48K snapshot entry is a header, then the register blocks, then 49152 bytes of memory from
    // 16384 up.
    AddHeader(list, btMgtSnp48Header, {"snap", ".."});
    TSnapshotRegisters r = SampleRegisters();
    AddRegisterBlocks(list, r);
    TByteBuffer memory = Pattern(49152, 7);
    list.AddDataBlock(btStandardData, true, memory, -1);
    TByteBuffer mgt = Write(list, ftMgt);
    // Directory slot 0 is the first 256 bytes of the image.
    TByteBuffer directory(mgt.begin(), mgt.begin() + 256);
    EXPECT_EQ(directory[0], 5);
    unsigned sp = static_cast<unsigned>(Word(directory, 240));
    // The stored SP is three words below the real one: 0xFF00 − 6 = 0xFEFA.
    EXPECT_EQ(sp, r.sp - 6);
    EXPECT_EQ(Word(directory, 220), static_cast<int>(r.iy));
    // The alternate pair is stored with A' in the high byte: 0x1122.
    EXPECT_EQ(Word(directory, 230), static_cast<int>((r.altA << 8) | r.altF));
    EXPECT_EQ(directory[238], r.i);

    TSpectrumFile again;
    Read(again, ftMgt, mgt);
    ASSERT_GE(again.FindBlockOfType(0, btMgtSnp48Header), 0);
    // The reader must give back the original SP 0xFF00, not the stored 0xFEFA, so it takes the
    // three words off again.
    TCollectedRegisters read = CollectRegisters(again, 0, again.Count() - 1);
    ASSERT_TRUE(read.HasStandard());
    EXPECT_EQ(*read.pc, r.pc);
    EXPECT_EQ(*read.sp, r.sp);
    EXPECT_EQ(*read.a, r.a);
    EXPECT_EQ(*read.f, r.f);
    EXPECT_EQ(*read.r, r.r);
    EXPECT_EQ(*read.hl, r.hl);
    EXPECT_EQ(*read.im, 1);
    auto readMemory = Find48kMemory(again, 0, again.Count() - 1);
    ASSERT_TRUE(readMemory);
    // Below SP lie R, AF and PC, pushed in that order.
    auto at = [&](unsigned address) { return Word(*readMemory, address - 16384); };
    // R goes in the high byte of its word: 0x5500. AF is 0x1242 and PC is 0x8123.
    EXPECT_EQ(at(sp), static_cast<int>(r.r << 8));
    EXPECT_EQ(at(sp + 2), static_cast<int>((r.a << 8) | r.f));
    EXPECT_EQ(at(sp + 4), static_cast<int>(r.pc));
    // Writing the read snapshot must push the same words and give the same image.
    EXPECT_EQ(Write(again, ftMgt), mgt);
}

TEST(Mgt, WriterRefusals) {
    auto save = [](const TSpectrumFile& list) {
        TByteBuffer out;
        // The writer is called directly so each case can check the result message or code.
        return WriterOf(ftMgt)(list, out, {});
    };
    {
        TSpectrumFile list;
        AddMgtGeometry(list);
        AddMgtFile(list, btMgtSamFileHeader, {"sam", "SAM Code", 10, ".."}, Pattern(10, 1));
        EXPECT_EQ(save(list).message, "Cannot write SAM-files!");
    }
    {
        TSpectrumFile list;
        AddMgtGeometry(list);
        AddHeader(list, btMgtSnp48Header, {"snap", ".."});
        TSnapshotRegisters r = SampleRegisters();
        // 16388 − 6 = 16382 lies below 16384, so the pushed words would fall outside the 48K
        // memory.
        r.sp = 16388; // no room for three words
        AddRegisterBlocks(list, r);
        list.AddDataBlock(btStandardData, true, Pattern(49152, 1), -1);
        EXPECT_EQ(save(list).message, "Cannot push snapshot registers!");
    }
    {
        TSpectrumFile list;
        AddMgtGeometry(list);
        AddHeader(list, btMgtSnp48Header, {"snap", ".."});
        list.AddDataBlock(btStandardData, true, Pattern(49152, 1), -1);
        // Without register blocks the snapshot header alone cannot be written.
        EXPECT_EQ(save(list).message, "Bad or missing register information!");
    }
    {
        TSpectrumFile list;
        AddMgtGeometry(list);
        // A path with a slash needs a directory entry for its first part, and "games" is not in
        // this list.
        AddMgtFile(list, btMgtCodeHeader, {"games/elite", 0, 10, ".."}, Pattern(10, 1));
        EXPECT_EQ(save(list).message, "Missing sub-directory entry!");
    }
    {
        TSpectrumFile list;
        AddMgtGeometry(list);
        // 2 × 65535 + 12 × 60000 = 851070 bytes of bodies, which is more than the whole
        // 819200-byte image.
        for (int i = 0; i < 2; ++i)
            AddMgtFile(list, btMgtCodeHeader, {"big" + std::to_string(i), 0, 65535, ".."},
                       Pattern(65535, 1));
        for (int i = 0; i < 12; ++i)
            AddMgtFile(list, btMgtOpentypeHeader, {"open" + std::to_string(i), 60000, ".."},
                       Pattern(60000, 2));
        EXPECT_EQ(save(list).code, TDiskCode::NoFreeSpace);
    }
}

TEST(Mgt, SubdirectoryFilesKeepTheirPath) {
    TSpectrumFile list;
    AddMgtGeometry(list);
    // A directory header named "games" with capacity 4 and a 1024-byte zero body; the file named
    // "games/elite" is placed inside it.
    AddMgtFile(list, btMgtDirectoryHeader, {"games", 4, ".."}, TByteBuffer(1024, 0));
    AddMgtFile(list, btMgtCodeHeader, {"games/elite", 32768, 3000, ".."}, Pattern(3000, 1));
    AddMgtFile(list, btMgtCodeHeader, {"top", 0, 100, ".."}, Pattern(100, 2));
    TByteBuffer mgt = Write(list, ftMgt);
    TSpectrumFile again;
    Read(again, ftMgt, mgt);
    std::string blocks = MgtFileBlocks(again);
    EXPECT_NE(blocks.find("DIR \"games\" | Capacity:4"), std::string::npos) << blocks;
    EXPECT_NE(blocks.find("BYTES \"games/elite\" CODE 32768,3000"), std::string::npos) << blocks;
    // The sub-directory layout must rewrite byte for byte.
    EXPECT_EQ(Write(again, ftMgt), mgt);
}

TEST(Mgt, BrokenChainsEndAsFragments) {
    // One CODE file of three sectors from side 0 track 4; the link of its
    // first sector is replaced by each broken address.
    TSpectrumFile list;
    AddMgtGeometry(list);
    AddMgtFile(list, btMgtCodeHeader, {"chain", 0, 1200, ".."}, Pattern(1200, 1));
    TByteBuffer good = Write(list, ftMgt);
    // Each pair is the track and sector written into the link of the first sector. Sectors count
    // from 1, so {4, 1} names the first sector itself.
    const std::pair<std::uint8_t, std::uint8_t> links[] = {
        {4, 1},  // back to itself: a loop
        {4, 0},  // sector 0
        {4, 11}, // sector 11
        {90, 1}, // track 90 of side 0
        {2, 1},  // the directory
    };
    // Logical 40 is side 0, track 4, sector 0, at MGT offset 40960. The last two bytes of its 512
    // hold the link.
    std::size_t first = OffsetOf(40, false);
    for (auto [track, sector] : links) {
        TByteBuffer bytes = good;
        // Only the link is changed; the data bytes of the sectors stay as written.
        bytes[first + 510] = track;
        bytes[first + 511] = sector;
        TSpectrumFile file;
        Read(file, ftMgt, bytes);
        int header = file.FindBlockOfType(0, btMgtCodeHeader);
        ASSERT_GE(header, 0) << int(track) << "," << int(sector);
        // The header must still load, but its body must come out as a fragment instead of standard
        // data.
        EXPECT_EQ(file.GetBlockType(header + 1), btFragmentData)
            << int(track) << "," << int(sector);
    }
}

TEST(Mgt, DirectorySlotDescriptionsFollowTheChain) {
    TSpectrumFile list;
    AddMgtGeometry(list);
    AddMgtFile(list, btMgtCodeHeader, {"chain", 0, 1200, ".."}, Pattern(1200, 1));
    TByteBuffer bytes = Write(list, ftMgt);
    TSpectrumFile file;
    Read(file, ftMgt, bytes);
    const auto* image = dynamic_cast<const TMGTimage*>(file.DiskImage());
    ASSERT_NE(image, nullptr);
    std::vector<std::uint8_t> directory = image->GetDirectoryData();
    // The entry text is the name and kind with a NUL, then each sector of the chain as a 32-bit
    // little-endian MGT unit.
    TDirectoryEntryDescription entry = image->DescribeEntry(directory, 0);
    // Logical sectors 40-42 are side 0 track 4: units 80-82 in MGT order.
    EXPECT_EQ(entry.text, std::string("chain (Code)\0", 13) +
                              std::string("\x50\0\0\0\x51\0\0\0\x52\0\0\0", 12));
    EXPECT_TRUE(entry.live);
    // Slot 1 was never written, so it is not live.
    EXPECT_FALSE(image->DescribeEntry(directory, 1).live);

    bytes[OffsetOf(40, false) + 510] = 4; // a loop back to the first sector
    bytes[OffsetOf(40, false) + 511] = 1;
    TSpectrumFile broken;
    Read(broken, ftMgt, bytes);
    const auto* brokenImage = dynamic_cast<const TMGTimage*>(broken.DiskImage());
    TDirectoryEntryDescription cut = brokenImage->DescribeEntry(brokenImage->GetDirectoryData(), 0);
    // A chain that loops makes the entry not live, though the text still lists the sectors.
    EXPECT_FALSE(cut.live);
    EXPECT_EQ(cut.text.size(), 13u + 12u); // the map still gives all three sectors
}

TEST(Mgt, SnapshotEntryWithoutRoomForItsPopsAddsOnlyItsHeader) {
    TSpectrumFile list;
    AddMgtGeometry(list);
    AddHeader(list, btMgtSnp48Header, {"snap", ".."});
    AddRegisterBlocks(list, SampleRegisters());
    list.AddDataBlock(btStandardData, true, Pattern(49152, 7), -1);
    TByteBuffer mgt = Write(list, ftMgt);
    // At 65534 the three words would pass 65535 (65534 + 6 = 65540), and 16000 lies below 16384;
    // in neither case can they be taken from the 48K memory.
    for (int sp : {65534, 16000}) {
        // Patches the stored SP, bytes 240 and 241 of slot 0, low byte first.
        mgt[240] = static_cast<std::uint8_t>(sp & 0xFF);
        mgt[241] = static_cast<std::uint8_t>(sp >> 8);
        TSpectrumFile file;
        Read(file, ftMgt, mgt);
        int header = file.FindBlockOfType(0, btMgtSnp48Header);
        ASSERT_GE(header, 0);
        // The header is the last block, so no register or memory blocks were added for it.
        EXPECT_EQ(header, file.Count() - 1) << sp;
    }
}

TEST(Mgt, ShortImageIsRefused) {
    TSpectrumFile file;
    // One byte short of 819200.
    TByteBuffer bytes(819199, 0);
    TReadRequest request;
    request.bytes = bytes;
    TFormatResult result = ReaderOf(ftMgt)(file, request);
    EXPECT_EQ(result.message, "Bad image size!");
    // A refused read must leave no disk image on the file.
    EXPECT_EQ(file.DiskImage(), nullptr);
}

// A sub-directory entry copied into its own sectors leads back into itself,
// and one copied into the main directory repeats it: both are left out with a
// message while every other file loads, instead of each copy reading the
// directory again (a disk of such copies listed thousands of files).
TEST(Mgt, LoopingAndRepeatedSubdirectoriesAreLeftOut) {
    TSpectrumFile list;
    AddMgtGeometry(list);
    AddMgtFile(list, btMgtDirectoryHeader, {"games", 4, ".."}, TByteBuffer(1024, 0));
    AddMgtFile(list, btMgtCodeHeader, {"games/elite", 32768, 3000, ".."}, Pattern(3000, 1));
    AddMgtFile(list, btMgtCodeHeader, {"top", 0, 100, ".."}, Pattern(100, 2));
    TByteBuffer mgt = Write(list, ftMgt);

    // The "games" entry is slot 0 of the main directory; its own two sectors
    // start at the sector it names.
    TByteBuffer entry(mgt.begin(), mgt.begin() + 256);
    // Bytes 13 and 14 of the entry give the track and sector of the directory's first sector; the
    // optional is empty if they name no sector.
    std::optional<int> first = MgtLogicalSector(entry[13], entry[14]);
    ASSERT_TRUE(first);
    TByteBuffer looping = mgt;
    for (std::size_t slot : {1u, 2u}) { // slot 2 opens the second sector
        // Slot s lies in sector first + s / 2, at half s % 2. Slot 1 is offset 256 of the first
        // sector and slot 2 is offset 0 of the second.
        std::size_t at = OffsetOf(*first + static_cast<int>(slot / 2), false) + (slot % 2) * 256;
        std::copy(entry.begin(), entry.end(), looping.begin() + static_cast<std::ptrdiff_t>(at));
    }
    TByteBuffer again = entry;
    // Renames the copy in bytes 1 to 10 so it differs from "games" by name alone.
    std::copy_n("again     ", 10, again.begin() + 1);
    // Offset 5 × 256 is the second half of MGT unit 2, which is slot 5 of the main directory.
    std::copy(again.begin(), again.end(), looping.begin() + 5 * 256);

    TSpectrumFile file;
    TReadRequest request;
    request.bytes = looping;
    request.fileType = ftMgt;
    request.fileSize = static_cast<std::int64_t>(looping.size());
    // The prompt answers Ok and records each message it is shown.
    TFixedPrompt prompt(TPromptAnswer::Ok);
    request.prompt = &prompt;
    TFormatResult result = ReaderOf(ftMgt)(file, request);
    ASSERT_TRUE(result.ok) << result.message;
    // The files as written, the directory's content aside (it now holds the copies).
    std::vector<std::string> names;
    for (int i = 0; i < file.Count(); ++i)
        if (file.GetBlockType(i) >= btMgtProgramHeader && file.GetBlockType(i) <= btMgtSamFileHeader)
            names.push_back(file.GetBlockName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"DIR \"games\"", "BYTES \"games/elite\" CODE 32768,3000",
                                               "BYTES \"top\" CODE 0,100"}));
    int elite = file.FindBlockOfType(0, btMgtCodeHeader);
    ASSERT_GE(elite, 0);
    EXPECT_EQ(TByteBuffer(file.GetBlockData(elite + 1).begin(), file.GetBlockData(elite + 1).end()),
              Pattern(3000, 1));
    const auto* image = dynamic_cast<const TMGTimage*>(file.DiskImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Count(), 2);
    // Each message is followed by CRLF except the last: one for each of the two copies inside the
    // directory, then one for the copy in the main directory.
    EXPECT_EQ(result.message,
              "The sub-directory \"games/games\" leads back into itself and was left out.\r\n"
              "The sub-directory \"games/games\" leads back into itself and was left out.\r\n"
              "The sub-directory \"again\" repeats an entry read before and was left out.");
    // The prompt got the same messages, with a final newline.
    EXPECT_EQ(prompt.messages, result.message + "\n");
}

// Entries that all name the sectors of one file share them out: a sector
// goes into one file, and the zeros standing for missing sectors are bounded,
// so a directory of copies costs no more than the disk.
TEST(Mgt, RepeatedFileEntriesDoNotMultiplyTheDisk) {
    TSpectrumFile list;
    AddMgtGeometry(list);
    // 700000 bytes fits on the 819200-byte disk, so the file itself is whole.
    AddMgtFile(list, btMgtOpentypeHeader, {"big", 700000, ".."}, Pattern(700000, 3));
    TByteBuffer mgt = Write(list, ftMgt);
    // Slots 1 to 79 become copies of slot 0. slot / 2 reaches logical sector 39, which is side 0,
    // tracks 0 to 3.
    for (int slot = 1; slot < 80; ++slot)
        std::copy_n(mgt.begin(), 256,
                    mgt.begin() + static_cast<std::ptrdiff_t>(OffsetOf(slot / 2, false) + (slot % 2) * 256));
    TSpectrumFile file;
    Read(file, ftMgt, mgt);
    std::size_t total = 0;
    for (int i = 0; i < file.Count(); ++i)
        total += file.GetBlockDataSize(i);
    EXPECT_GE(total, 700000u);
    // With 80 entries of 700000 bytes each, the total would be 56 million; the bound holds it to
    // twice the image.
    EXPECT_LE(total, 2 * kMgtImageSize);
    int header = file.FindBlockOfType(0, btMgtOpentypeHeader);
    ASSERT_GE(header, 0);
    // The first entry still gets its complete body.
    EXPECT_EQ(TByteBuffer(file.GetBlockData(header + 1).begin(), file.GetBlockData(header + 1).end()),
              Pattern(700000, 3));
}
