// SPDX-License-Identifier: GPL-3.0-or-later
// Files on +3 disks: +3DOS header blocks, headerless files, the CP/M
// directory's extents and user areas, and a writer that keeps the units of
// files it did not change.

#include "support/peertools.h"
#include "dsktestutil.h"
#include "formats/disk/dskdirectory.h"
#include "formats/disk/dskfile.h"
#include "formats/disk/dskimage.h"
#include "formats/disk/plus3dosheader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace dsktest;

namespace {

// Throws std::bad_cast if the file's image is some other kind of disk image.
const TDSKImage& ImageOf(const TSpectrumFile& file) {
    return dynamic_cast<const TDSKImage&>(*file.DiskImage());
}

// Every unit list of the disk's files, by display name and user.
std::map<std::string, std::vector<int>> UnitsOf(const TSpectrumFile& file) {
    // Keys are "user:name", so one name in two user areas gives two entries. A name repeated in
    // the same user area would keep only its last unit list.
    std::map<std::string, std::vector<int>> units;
    const TDSKImage& image = ImageOf(file);
    for (int i = 0; i < image.Count(); ++i) {
        const auto& f = static_cast<const TDSKFile&>(*image.Item(i));
        units[std::to_string(f.user) + ":" + f.DisplayName()] = f.Blocks();
    }
    return units;
}

} // namespace

// Each case is a headerless file whose bytes start with a 128-byte +3DOS header. The reader must
// turn that header into a typed header block and the remaining bytes into the body block.
TEST(DskFiles, Plus3dosHeadersBecomeTheirHeaderBlocks) {
    struct TCase {
        const char* name;
        TByteBuffer content;
        int type;
        const char* blockName;
        std::string info;
        std::size_t bodyLength;
    };
    TByteBuffer screen = Pattern(6912, 7);
    TByteBuffer array(30, 1);
    std::vector<TCase> cases = {
        {"PROG", Plus3dosFile(0, 32768, 100, Pattern(150, 1)), 133, "PROGR \"PROG\"",
         "Prog:100;  Vars:50;  Attr:\"...\"", 150},
        {"AUTO", Plus3dosFile(0, 10, 80, Pattern(80, 2)), 134, "PROGR \"AUTO\" LINE 10",
         "Prog:80;  Vars:0;  Attr:\"...\"", 80},
        {"NUMS", Plus3dosFile(1, 0x8100 | 0x0000, 0, array), 135, "DATA# \"NUMS\"",
         "a();  Len:30;  Attr:\"...\"", 30},
        {"TEXT", Plus3dosFile(2, 0xC200, 0, array), 136, "DATA$ \"TEXT\"",
         "b$();  Len:30;  Attr:\"...\"", 30},
        {"CODE", Plus3dosFile(3, 40000, 0, Pattern(1234, 3)), 137, "BYTES \"CODE\" CODE 40000,1234",
         "Attr:\"...\"", 1234},
        {"SCR", Plus3dosFile(3, 16384, 0, screen), 138, "BYTES \"SCR\" SCREEN$", "Attr:\"...\"",
         6912},
        {"ODD", Plus3dosFile(7, 1, 2, Pattern(10, 4)), 139, "CUSTOM HEADER \"ODD\"",
         "Type:7;  Len:10;  Param1:1;  Param2:2;  Attr:\"...\"", 10},
    };
    // Flipping the checksum byte makes the stored value disagree with the sum. The expected info
    // shows the recomputed sum of bytes 0 to 126 (kept to 8 bits), not the stored byte.
    TByteBuffer broken = Plus3dosFile(3, 40000, 0, Pattern(20, 5));
    broken[127] ^= 0xFF;
    unsigned right = 0;
    for (int i = 0; i < 127; ++i)
        right += broken[static_cast<std::size_t>(i)];
    cases.push_back({"BAD", broken, 140, "BROKEN HEADER \"BAD\"",
                     "Type:3;  Len:20;  Param1:40000;  Param2:0;  Parity:" +
                         std::to_string(right & 0xFF) + ";  Attr:\"...\"",
                     20});

    // All eight files go on one disk, so each file's header block and body block sit next to each
    // other in the loaded list.
    TSpectrumFile list;
    NewDiskList(list);
    for (const TCase& c : cases)
        AddHeaderless(list, c.name, c.content);
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    // Each file gives exactly two blocks, a header and a body, which is why the index steps by 2
    // on each pass.
    int index = Find(file, 151) + 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(file.GetBlockType(index), c.type);
        EXPECT_EQ(file.GetBlockName(index), c.blockName);
        EXPECT_EQ(file.GetBlockInfo(index), c.info);
        // Every header block reports length 140, whatever its type.
        EXPECT_EQ(file.GetBlockLength(index), 140);
        auto body = file.GetBlockData(index + 1);
        EXPECT_EQ(TByteBuffer(body.begin(), body.end()),
                  TByteBuffer(c.content.begin() + 128, c.content.end()));
        EXPECT_EQ(body.size(), c.bodyLength);
        index += 2;
    }

    // Written back, every file keeps its bytes and its units; the broken
    // header goes back exactly as it was.
    TByteBuffer again = SaveDsk(file);
    // After a second save and load, no file may have moved to other units.
    TSpectrumFile reread;
    LoadDsk(reread, again);
    EXPECT_EQ(UnitsOf(reread), UnitsOf(file));
    const TDSKImage& image = ImageOf(reread);
    for (int i = 0; i < image.Count(); ++i) {
        const auto& f = static_cast<const TDSKFile&>(*image.Item(i));
        SCOPED_TRACE(f.DisplayName());
        // Directory items are matched to cases by position, so this relies on the image listing
        // files in the order they were added.
        const TCase& c = cases[static_cast<std::size_t>(i)];
        // A file's content may run longer than the bytes written, so only the prefix is compared.
        ASSERT_GE(f.content.size(), c.content.size());
        EXPECT_TRUE(std::equal(c.content.begin(), c.content.end(), f.content.begin()));
    }
}

// Renaming the header block in the list must rewrite the +3DOS header on disk, not just the
// displayed name.
TEST(DskFiles, EditedHeaderValuesAreWrittenIntoTheHeader) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "CODE", Plus3dosFile(3, 40000, 0, Pattern(100, 3)));
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    int header = Find(file, 137);
    file.SetBlockName(header, "BYTES \"MOVED\" CODE 30000,100");
    TSpectrumFile reread;
    LoadDsk(reread, SaveDsk(file));
    int moved = Find(reread, 137);
    ASSERT_GE(moved, 0);
    EXPECT_EQ(reread.GetBlockName(moved), "BYTES \"MOVED\" CODE 30000,100");
    const auto& f = static_cast<const TDSKFile&>(*ImageOf(reread).Item(0));
    // Param1 is stored little-endian in header bytes 18 and 19. The checksum byte must be
    // recomputed to match the changed bytes.
    EXPECT_EQ(f.content[18] | (f.content[19] << 8), 30000);
    EXPECT_EQ(f.content[127], Plus3dosChecksum(f.content));
}

// Checks each directory entry's extent bytes (12 and 14), last-record byte 13 and record count 15.
// The extent number is read as byte 12 plus 32 times byte 14.
TEST(DskFiles, ExtentsFollowBlockSizeAndNumberWidth) {
    struct TCase {
        const char* what;
        TGeometry geometry;
        std::size_t length;
        // extent byte, byte 13, record count of each entry
        std::vector<std::array<int, 3>> entries;
    };
    TGeometry wide80 = {.format = "Amstrad PCW/Spectrum +3 (double-sided)",
                        .sides = 2,
                        .tracks = 80,
                        .blockSize = 2048,
                        .totalBlocks = 360,
                        .directorySize = 8192,
                        .entries = 256};
    TGeometry narrow2k = {
        .tracks = 80, .blockSize = 2048, .totalBlocks = 360, .directorySize = 4096, .entries = 128};
    // For 40000 bytes at 1K, each entry holds 16K, or 128 records. That leaves 7232 bytes, which
    // is 57 records with 64 bytes in the last. For 70000 bytes at 2K, an entry spans two 16K
    // logical extents, so it stores its last one (1, then 3). The remaining 4464 bytes are 35
    // records with 112 bytes in the last.
    std::vector<TCase> cases = {
        {"1K units, 8-bit numbers", {}, 40000, {{0, 0, 128}, {1, 0, 128}, {2, 64, 57}}},
        {"2K units, 8-bit numbers: two logical extents per entry",
         narrow2k,
         70000,
         {{1, 0, 128}, {3, 0, 128}, {4, 112, 35}}},
        {"2K units, 16-bit numbers", wide80, 20000, {{0, 0, 128}, {1, 32, 29}}},
        {"exactly one record", {}, 128, {{0, 0, 1}}},
        {"empty file", {}, 0, {{0, 0, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile list;
        NewDiskList(list, c.geometry);
        TByteBuffer content = Pattern(c.length, 9);
        AddHeaderless(list, "F.BIN", content);
        TSpectrumFile file;
        LoadDsk(file, SaveDsk(list));
        std::vector<std::uint8_t> directory = ImageOf(file).GetDirectoryData();
        for (std::size_t e = 0; e < c.entries.size(); ++e) {
            const std::uint8_t* entry = directory.data() + 32 * e;
            EXPECT_EQ(entry[0], 0);
            EXPECT_EQ(entry[12] + 32 * entry[14], c.entries[e][0]) << e;
            EXPECT_EQ(entry[13], c.entries[e][1]) << e;
            EXPECT_EQ(entry[15], c.entries[e][2]) << e;
        }
        // The slot after the file's last entry must still be free.
        EXPECT_EQ(directory[32 * c.entries.size()], kFreeUser);
        const TDSKImage& image = ImageOf(file);
        // DescribeEntry counts a file's entries in order (0, 1, 2), even when the extent bytes
        // read 1, 3, 4.
        for (std::size_t e = 0; e < c.entries.size(); ++e)
            EXPECT_EQ(image.DescribeEntry(directory, static_cast<int>(e)).extent,
                      static_cast<int>(e));
        int body = Find(file, 141) + 1;
        auto data = file.GetBlockData(body);
        EXPECT_EQ(TByteBuffer(data.begin(), data.end()), content);
    }
}

// Two files with the same 8.3 name must both survive when they sit in user areas 0 and 3.
TEST(DskFiles, UserAreasKeepFilesOfOneNameApart) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "SAME.BIN", Pattern(3000, 1), 0);
    AddHeaderless(list, "SAME.BIN", Pattern(2000, 2), 3);
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    const TDSKImage& image = ImageOf(file);
    ASSERT_EQ(image.Count(), 2);
    EXPECT_EQ(static_cast<const TDSKFile&>(*image.Item(1)).user, 3);
    EXPECT_EQ(image.Item(0)->content, Pattern(3000, 1));
    EXPECT_EQ(image.Item(1)->content, Pattern(2000, 2));
    // The user number travels with the header block and is written back.
    TSpectrumFile reread;
    LoadDsk(reread, SaveDsk(file));
    EXPECT_EQ(UnitsOf(reread), UnitsOf(file));
    // The second slot's first byte is the user number 3.
    EXPECT_EQ(ImageOf(reread).GetDirectoryData()[32 * 1], 3);
}

// The old image travels with the edited list, so the writer can keep the units of A.BIN and B.BIN.
// NEW.BIN and ACOPY.BIN get fresh units, even though ACOPY.BIN has the same bytes as A.BIN.
TEST(DskFiles, KeptFilesHoldTheirUnitsAndAreTakenOverOnce) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "A.BIN", Pattern(3000, 1));
    AddHeaderless(list, "B.BIN", Pattern(1500, 2));
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    auto before = UnitsOf(file);
    // A new file in front, and a second copy of A's bytes.
    TSpectrumFile edited;
    AddGeometry(edited);
    AddHeaderless(edited, "NEW.BIN", Pattern(5000, 3));
    AddHeaderless(edited, "A.BIN", Pattern(3000, 1));
    AddHeaderless(edited, "ACOPY.BIN", Pattern(3000, 1));
    AddHeaderless(edited, "B.BIN", Pattern(1500, 2));
    edited.SetDiskImage(ImageOf(file).Clone());
    TSpectrumFile reread;
    LoadDsk(reread, SaveDsk(edited));
    auto after = UnitsOf(reread);
    EXPECT_EQ(after["0:A.BIN"], before["0:A.BIN"]);
    EXPECT_EQ(after["0:B.BIN"], before["0:B.BIN"]);
    // No unit may belong to two files, so the copy cannot share A.BIN's units.
    std::set<int> seen;
    for (const auto& [name, units] : after)
        for (int unit : units)
            EXPECT_TRUE(seen.insert(unit).second) << name << " shares unit " << unit;
    // Items follow list order (NEW, A, ACOPY, B), so item 2 is the copy.
    EXPECT_EQ(ImageOf(reread).Item(2)->content, Pattern(3000, 1));
    EXPECT_EQ(ImageOf(reread).Item(0)->content, Pattern(5000, 3));
}

// A 2048-byte file fills two 1K units, whose numbers are entry bytes 16 and 17.
TEST(DskFiles, UnitsOfEntriesLeftInPlaceAreNeverReused) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "OLD.BIN", Pattern(2048, 1));
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    // Turn the entry into one of user 16, which this writer leaves alone.
    auto& image = dynamic_cast<TDSKImage&>(*file.DiskImage());
    std::vector<std::uint8_t> data = image.GetImageData();
    std::size_t directory = static_cast<std::size_t>(image.ReservedSize(0));
    data[directory] = 16;
    ASSERT_TRUE(image.SetImageData(data));
    // After re-reading the directory, the user-16 entry is no longer counted as a file, but its
    // slot and units are still taken on disk.
    image.ReadDirectory();
    ASSERT_EQ(image.Count(), 0);
    std::vector<int> oldUnits = {data[directory + 16], data[directory + 17]};
    TSpectrumFile edited;
    AddGeometry(edited);
    AddHeaderless(edited, "NEW.BIN", Pattern(4096, 2));
    edited.SetDiskImage(image.Clone());
    TSpectrumFile reread;
    LoadDsk(reread, SaveDsk(edited));
    const TDSKImage& written = ImageOf(reread);
    std::vector<std::uint8_t> entries = written.GetDirectoryData();
    // The user-16 entry stays in slot 0, so the new file has to take another slot.
    EXPECT_EQ(entries[0], 16);
    for (int unit : written.Item(0)->Blocks())
        EXPECT_TRUE(std::find(oldUnits.begin(), oldUnits.end(), unit) == oldUnits.end()) << unit;
    EXPECT_EQ(written.Item(0)->content, Pattern(4096, 2));
}

TEST(DskFiles, AttributesAndVolumeLabelSurvive) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "RO.BIN", Pattern(10, 1), 0, "RHA");
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    EXPECT_EQ(file.GetBlockInfo(Find(file, 141)), "Attr:\"RHA\"");
    auto& image = dynamic_cast<TDSKImage&>(*file.DiskImage());
    std::vector<std::uint8_t> data = image.GetImageData();
    // The label is written by hand into directory slot 5, after the file's entry.
    std::size_t label = static_cast<std::size_t>(image.ReservedSize(0)) + 32 * 5;
    data[label] = kLabelUser;
    // The label name is padded to 11 bytes (8 plus 3), and the display trims the padding.
    std::string name = "MYDISK     ";
    std::copy(name.begin(), name.end(), data.begin() + static_cast<std::ptrdiff_t>(label) + 1);
    ASSERT_TRUE(image.SetImageData(data));
    TByteBuffer bytes;
    ASSERT_EQ(image.SaveImage(bytes), TDiskCode::Ok);
    TSpectrumFile labelled;
    LoadDsk(labelled, bytes);
    EXPECT_EQ(labelled.GetBlockName(Find(labelled, 105)), "  Volume label:\"MYDISK\"");
    // The label must survive being saved from the block list, not only from raw image bytes.
    TSpectrumFile again;
    LoadDsk(again, SaveDsk(labelled));
    EXPECT_EQ(again.GetBlockName(Find(again, 105)), "  Volume label:\"MYDISK\"");
}

// Each sample disk, loaded and saved with no changes, must keep every block, every unit list and
// every directory slot.
TEST(DskFiles, SampleDisksSavedUnchangedKeepTheirFilesAndUnits) {
    std::filesystem::path folder = std::filesystem::path(TAPELOOM_SHARED_TESTDATA) / "dsk";
    int compared = 0;
    std::error_code error;
    // Using the error_code overload, a missing folder yields no entries instead of throwing. The
    // zero count is then caught by REQUIRE_SAMPLES.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".dsk") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        TByteBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TSpectrumFile file;
        LoadDsk(file, bytes);
        TSpectrumFile reread;
        LoadDsk(reread, SaveDsk(file));
        ASSERT_EQ(reread.Count(), file.Count());
        for (int i = 0; i < file.Count(); ++i) {
            if (file.GetBlockType(i) == btFileInfo) continue; // size and CRC of the file
            EXPECT_EQ(reread.GetBlockRecord(i), file.GetBlockRecord(i)) << i;
            EXPECT_EQ(reread.GetBlockDataCopy(i), file.GetBlockDataCopy(i)) << i;
        }
        EXPECT_EQ(UnitsOf(reread), UnitsOf(file));
        // Every entry stays as it was, byte for byte and in its slot.
        EXPECT_EQ(ImageOf(reread).GetDirectoryData(), ImageOf(file).GetDirectoryData());
        ++compared;
    }
    REQUIRE_SAMPLES(compared > 0, folder.string());
}

// The header claims 5000 body bytes but the disk holds only 300. Bytes 11 to 14 carry the
// little-endian file length, and the checksum is recomputed so the header still counts as valid.
TEST(DskFiles, AHeaderPromisingMoreThanTheDiskHoldsGivesAFragment) {
    TByteBuffer content = Plus3dosFile(3, 40000, 0, Pattern(300, 1));
    std::uint32_t stated = 128 + 5000;
    for (int i = 0; i < 4; ++i)
        content[static_cast<std::size_t>(11 + i)] = static_cast<std::uint8_t>(stated >> (8 * i));
    content[127] = Plus3dosChecksum(content);
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "CUT", content);
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    int header = Find(file, 137);
    ASSERT_GE(header, 0);
    // The short body loads as a block of type 22 that keeps the 300 bytes that are present.
    EXPECT_EQ(file.GetBlockType(header + 1), 22);
    EXPECT_EQ(file.GetBlockDataCopy(header + 1), Pattern(300, 1));
    // The fragment is written back whatever its length.
    TSpectrumFile again;
    LoadDsk(again, SaveDsk(file));
    EXPECT_EQ(again.GetBlockDataCopy(Find(again, 137) + 1), file.GetBlockDataCopy(header + 1));
}
