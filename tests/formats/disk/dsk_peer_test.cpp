// SPDX-License-Identifier: GPL-3.0-or-later
// DSK images checked against the independent libdsk (dskform) and cpmtools
// (cpmls, cpmcp): their disks load with the right geometry and exact file
// bytes, and the disks written here are listed and copied out by cpmtools.

#include "dsktestutil.h"
#include "formats/builders/plus3headerbuilders.h"
#include "formats/disk/dskfile.h"
#include "formats/disk/dskimage.h"
#include "formats/disk/plus3dosheader.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

using namespace dsktest;

namespace {

// cpmtools reads a diskdefs file in its working folder instead of the
// system one, so the tests bring their own: the +3/PCW, +3 double-sided and
// CPC data formats as Debian ships them, and single-sided 80-track +3 disks
// with 2 KB units, whose 8-bit unit numbers make each directory entry cover
// two logical extents.
constexpr const char* kDiskdefs =
    "diskdef pcw\n  seclen 512\n  tracks 40\n  sectrk 9\n  blocksize 1024\n  maxdir 64\n"
    "  skew 1\n  boottrk 1\n  os 3\n  libdsk:format pcw180\nend\n"
    "diskdef cf2dd\n  seclen 512\n  tracks 160\n  sectrk 9\n  blocksize 2048\n  maxdir 256\n"
    "  skew 1\n  boottrk 1\n  os 3\n  libdsk:format pcw720\nend\n"
    "diskdef cpcdata\n  seclen 512\n  tracks 40\n  sectrk 9\n  blocksize 1024\n  maxdir 64\n"
    "  skew 1\n  boottrk 0\n  os 3\n  libdsk:format cpcdata\nend\n"
    "diskdef plus3\n  seclen 512\n  tracks 40\n  sectrk 9\n  blocksize 1024\n  maxdir 64\n"
    "  skew 1\n  boottrk 1\n  os 3\nend\n"
    "diskdef p3narrow\n  seclen 512\n  tracks 80\n  sectrk 9\n  blocksize 2048\n  maxdir 128\n"
    "  skew 1\n  boottrk 1\n  os 3\nend\n";

// Each test gets a scratch folder holding its own diskdefs. Cpm runs cpmtools from that folder,
// and Host drops input files there, so commands can name those files without a path.
class DskPeers : public testing::Test {
  protected:
    void SetUp() override {
        // The tests call all three peer programs, so each one is required before the diskdefs file
        // is written.
        for (const char* peer : {"dskform", "cpmcp", "cpmls"}) REQUIRE_PEER(peer);
        // Written in SetUp, before any test body runs, so every cpmls and cpmcp call can use the
        // pcw, cf2dd, cpcdata, plus3 and p3narrow definitions.
        std::ofstream(folder_ / "diskdefs") << kDiskdefs;
    }

    // Runs a cpmtools command in the scratch folder, where its own diskdefs lie.
    TPeerRun Cpm(const std::string& command) {
        // The cd and the command are joined with &&, so the command runs only once the change into
        // the scratch folder has succeeded.
        return RunPeer("cd " + Quoted(folder_.Path()) + " && " + command);
    }

    // Returns the full path for the image readers, while cpmcp commands use the bare name because
    // they run from the same folder.
    std::filesystem::path Host(const std::string& name, const TByteBuffer& bytes) {
        std::filesystem::path path = folder_ / name;
        WriteBytes(path, bytes);
        return path;
    }

    TScratchFolder folder_;
};

// Pairs a libdsk format name with the cpmtools definition of the same layout, and the geometry
// texts the loader must report for it, in block order.
struct TPeerFormat {
    const char* libdskFormat;          // dskform -format
    const char* diskdef;               // cpmtools -f
    std::vector<std::string> geometry; // the texts of blocks 145-151
};

// Built once on first use. The pcw180 numbers follow from the layout: 40 tracks of 9 sectors of
// 512 bytes is 184320 bytes, which is 180 units of 1024.
const std::vector<TPeerFormat>& PeerFormats() {
    static const std::vector<TPeerFormat> formats = {
        {"pcw180",
         "pcw",
         {"Type:\"Amstrad PCW/Spectrum +3 (single-sided)\"", "Sides:1", "Tracks per side:40",
          "Sectors per track:9;  Sector size:512", "Block size:1024; Max blocks:180",
          "Reserved size:4608;  Reserved tracks:1", "FAT size:2048;  Max FAT entries:64"}},
        {"pcw720",
         "cf2dd",
         {"Type:\"Amstrad PCW/Spectrum +3 (double-sided)\"", "Sides:2", "Tracks per side:80",
          "Sectors per track:9;  Sector size:512", "Block size:2048; Max blocks:360",
          "Reserved size:4608;  Reserved tracks:1", "FAT size:8192;  Max FAT entries:256"}},
        {"cpcdata",
         "cpcdata",
         {"Type:\"Amstrad CPC (data-formatted)\"", "Sides:1", "Tracks per side:40",
          "Sectors per track:9;  Sector size:512", "Block size:1024; Max blocks:180",
          "Reserved size:0;  Reserved tracks:0", "FAT size:2048;  Max FAT entries:64"}},
    };
    return formats;
}

// The data block that follows the header block of a file name, or nothing.
std::optional<TByteBuffer> BodyOf(const TSpectrumFile& file, std::string_view name, int nth = 0) {
    // Stopping at Count() - 1 keeps i + 1 a valid index, so a header that is the last block, with
    // no data block after it, is never matched.
    for (int i = 0; i + 1 < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        // Only block types 133 through 141 are treated as headers; any other type is passed over.
        if (type < 133 || type > 141) continue;
        // The name must appear in double quotes. For example, "BYTES \"CODE.BIN\" CODE 40000,1234"
        // matches CODE.BIN, while a bare fragment such as BIN alone never matches.
        if (file.GetBlockName(i).find("\"" + std::string(name) + "\"") == std::string::npos)
            continue;
        // nth counts down over the matches. With nth = 1, the first SMALL.BIN header is skipped
        // and the second one is used.
        if (nth-- > 0) continue;
        return file.GetBlockDataCopy(i + 1);
    }
    // Fewer than nth + 1 matches gives nullopt, which makes the caller's EXPECT_EQ fail instead of
    // reading a missing block.
    return std::nullopt;
}

} // namespace

// For each of the three libdsk formats in both the standard and extended containers, dskform makes
// a blank disk and cpmcp fills it. The loader must then report the format's geometry and each
// file's exact bytes, and saving the list unchanged must keep every file's units.
TEST_F(DskPeers, DskformDisksWithCpmcpFilesLoadWithTheirGeometryAndBytes) {
    // big needs 69 units of 1024 bytes (70000 / 1024, rounded up), more than one directory entry
    // holds. small fits in a single unit.
    TByteBuffer small = Pattern(200, 1), big = Pattern(70000, 2), other = Pattern(1000, 3);
    TByteBuffer code = Pattern(1234, 4);
    // The loader must strip this +3DOS header: the body read back is code, and the header's values
    // appear in the block name checked below.
    TByteBuffer plus3 = Plus3dosFile(3, 40000, 0, code);
    std::string files = Quoted(Host("small.bin", small)) + " ";
    // Host files are written once and copied onto the disk of every format and container.
    Host("big.bin", big);
    Host("code.bin", plus3);
    Host("other.bin", other);
    for (const TPeerFormat& format : PeerFormats())
        for (const char* container : {"dsk", "edsk"}) {
            SCOPED_TRACE(std::string(format.libdskFormat) + " " + container);
            std::filesystem::path disk = folder_ / "disk.dsk";
            // Each pass starts from a freshly formatted image, so nothing from the previous
            // format's disk is left behind.
            std::filesystem::remove(disk);
            ASSERT_EQ(RunPeer(std::string("dskform -type ") + container + " -format " +
                              format.libdskFormat + " " + Quoted(disk))
                          .exitCode,
                      0);
            std::string cpm = std::string("cpmcp -f ") + format.diskdef + " -T " + container + " " +
                              Quoted(disk) + " ";
            // The second copy puts other.bin under the name small.bin in user 2. The disk then
            // holds two SMALL.BIN files, and BodyOf with nth 1 must find the second one.
            TPeerRun copy =
                Cpm(cpm + "small.bin big.bin code.bin 0: && " + cpm + "other.bin 2:small.bin");
            ASSERT_EQ(copy.exitCode, 0) << copy.output;

            TSpectrumFile file;
            LoadDsk(file, ReadBytes(disk));
            // The geometry texts are expected in consecutive blocks, starting at the first
            // type-145 block.
            int first = Find(file, 145);
            ASSERT_GE(first, 0);
            for (std::size_t i = 0; i < format.geometry.size(); ++i)
                EXPECT_EQ(file.GetBlockInfo(first + static_cast<int>(i)), format.geometry[i]);
            EXPECT_EQ(BodyOf(file, "SMALL.BIN"), small);
            EXPECT_EQ(BodyOf(file, "BIG.BIN"), big);
            EXPECT_EQ(BodyOf(file, "SMALL.BIN", 1), other);
            EXPECT_EQ(BodyOf(file, "CODE.BIN"), code);
            EXPECT_EQ(file.GetBlockName(Find(file, 137)), "BYTES \"CODE.BIN\" CODE 40000,1234");

            // Saved unchanged, every file keeps its units and cpmtools reads it alike.
            TSpectrumFile reread;
            // Saves the loaded list without changes and loads the result again.
            LoadDsk(reread, SaveDsk(file));
            const auto& before = dynamic_cast<const TDSKImage&>(*file.DiskImage());
            const auto& after = dynamic_cast<const TDSKImage&>(*reread.DiskImage());
            ASSERT_EQ(before.Count(), after.Count());
            // Items are compared by index, so both the order and the unit lists of each item must
            // match.
            for (int i = 0; i < before.Count(); ++i)
                EXPECT_EQ(before.Item(i)->Blocks(), after.Item(i)->Blocks()) << i;
        }
}

// Each geometry is built here, saved, and then checked by cpmls and cpmcp. Every one of the seven
// files must be listed and copied out with its exact bytes, in its own user area.
TEST_F(DskPeers, WrittenDisksAreListedAndCopiedOutByCpmtools) {
    struct TCase {
        const char* what;
        TGeometry geometry;
        const char* diskdef;
        const char* variant;
        const char* container;
    };
    // An empty geometry takes the defaults, which the pcw diskdef must describe for cpmtools to
    // read the disk.
    std::vector<TCase> cases = {
        {"+3 standard", {}, "pcw", "Standard DSK", "dsk"},
        {"+3 extended", {}, "pcw", "Extended DSK", "edsk"},
        {"+3 double-sided",
         {.format = "Amstrad PCW/Spectrum +3 (double-sided)",
          .sides = 2,
          .tracks = 80,
          .blockSize = 2048,
          .totalBlocks = 360,
          .directorySize = 8192,
          .entries = 256},
         "cf2dd",
         "Extended DSK",
         "edsk"},
        {"CPC data",
         {.format = "Amstrad CPC (data-formatted)", .reservedSize = 0, .reservedTracks = 0},
         "cpcdata",
         "Extended DSK",
         "edsk"},
        {"2 KB units with 8-bit numbers",
         {.tracks = 80,
          .blockSize = 2048,
          .totalBlocks = 360,
          .directorySize = 4096,
          .entries = 128},
         "p3narrow",
         "Extended DSK",
         "edsk"},
    };
    struct TFileCase {
        std::string name;
        int user;
        TByteBuffer content;
    };
    // The sizes cover several edge cases. There is a single byte, 200 bytes (not a multiple of
    // 128), exactly 16384 bytes (128 records), a multi-entry file, a zero-byte file, and a +3DOS
    // file. There is also a second ODD.TXT in user 5.
    std::vector<TFileCase> files = {
        {"ONE.BIN", 0, Pattern(1, 1)},
        {"ODD.TXT", 0, Pattern(200, 2)},
        {"REC.BIN", 0, Pattern(16384, 3)},
        {"BIG.BIN", 0, Pattern(70000, 4)},
        {"ODD.TXT", 5, Pattern(33000, 5)},
        {"EMPTY", 0, {}},
        {"CODE.BIN", 0, Plus3dosFile(3, 32768, 0, Pattern(777, 6))},
    };
    // Counts the pairs that are actually checked, so the final expectation proves no case or file
    // was skipped.
    int stored = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile list;
        AddVariant(list, c.variant);
        NewDiskList(list, c.geometry);
        for (const TFileCase& f : files)
            AddHeaderless(list, f.name, f.content, f.user);
        std::filesystem::path disk = Host("ours.dsk", SaveDsk(list));

        std::string options =
            std::string("-f ") + c.diskdef + " -T " + c.container + " " + Quoted(disk);
        TPeerRun listing = Cpm("cpmls " + options);
        ASSERT_EQ(listing.exitCode, 0) << listing.output;
        // cpmls prints the user 5 heading followed directly by odd.txt, which is the only file
        // stored in that area.
        EXPECT_NE(listing.output.find("5:\nodd.txt"), std::string::npos) << listing.output;
        for (const TFileCase& f : files) {
            SCOPED_TRACE(f.name);
            std::string lower = f.name;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_NE(listing.output.find(lower), std::string::npos) << listing.output;
            std::filesystem::path out = folder_ / "out.bin";
            // Removed first, so a failed copy cannot leave the previous file's bytes to be
            // compared.
            std::filesystem::remove(out);
            // The user prefix selects which of the two ODD.TXT files is copied out.
            TPeerRun copy = Cpm("cpmcp " + options + " " + std::to_string(f.user) + ":" + f.name +
                                " " + Quoted(out));
            ASSERT_EQ(copy.exitCode, 0) << copy.output;
            TByteBuffer copied = ReadBytes(out);
            // Take CODE.BIN as an example: 128 header bytes plus 777 data bytes make 905, which
            // comes back as 8 records, or 1024 bytes. The bytes past 905 are trimmed before the
            // comparison.
            if (Plus3dosHeaderGivesLength(f.content)) {
                // Its header tells its length: the directory counts whole
                // records, as +3DOS writes it.
                ASSERT_EQ(copied.size(), (f.content.size() + 127) / 128 * 128);
                copied.resize(f.content.size());
            }
            EXPECT_EQ(copied, f.content);
            ++stored;
        }
    }
    // 5 cases times 7 files is 35 checked copies.
    EXPECT_EQ(stored, static_cast<int>(cases.size() * files.size()));
}

// The sizes cpmtools lists: a file with a +3DOS header in whole records (byte
// 13 of its entry 0, as the +3 leaves it), one without to the byte.
TEST_F(DskPeers, CpmlsListsPlus3dosFilesInWholeRecordsAndOthersToTheByte) {
    TSpectrumFile list;
    NewDiskList(list);
    // GAME.BIN is a 128-byte header plus 33 data bytes, 161 in all. LONG.BIN is 128 plus 300, 428
    // in all.
    ASSERT_TRUE(AddPlus3CodeHeader(list, 32768, 33, "GAME.BIN", "..."));
    list.AddDataBlock(btStandardData, true, Pattern(33, 1), -1);
    ASSERT_TRUE(AddPlus3CodeHeader(list, 40000, 300, "LONG.BIN", "..."));
    list.AddDataBlock(btStandardData, true, Pattern(300, 2), -1);
    AddHeaderless(list, "RAW.BIN", Pattern(161, 3));
    TByteBuffer written = SaveDsk(list);
    TSpectrumFile read;
    LoadDsk(read, written);
    // Entries are 32 bytes each and appear here in the order the files were added, one entry per
    // file, so byte 13 sits at offsets 13, 45 and 77.
    std::vector<std::uint8_t> directory =
        dynamic_cast<const TDSKImage&>(*read.DiskImage()).GetDirectoryData();
    EXPECT_EQ(directory[13], 0);       // GAME.BIN: 161 bytes in 2 records
    EXPECT_EQ(directory[32 + 13], 0);  // LONG.BIN: 428 bytes in 4 records
    EXPECT_EQ(directory[64 + 13], 33); // RAW.BIN: 161 bytes, the last record holding 33

    std::filesystem::path disk = Host("ours.dsk", written);
    // With -l, each line starts with the mode and then the size, which are the two fields parsed
    // below.
    TPeerRun listing = Cpm("cpmls -l -f plus3 -T edsk " + Quoted(disk));
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    struct TListed {
        const char* name;
        int size;
    };
    int found = 0;
    for (const TListed& listed :
         {TListed{"game.bin", 256}, TListed{"long.bin", 512}, TListed{"raw.bin", 161}}) {
        SCOPED_TRACE(listed.name);
        std::size_t at = listing.output.find(listed.name);
        ASSERT_NE(at, std::string::npos) << listing.output;
        // When the name is on the first line, rfind returns npos, and npos + 1 wraps to 0, which
        // is that line's start.
        std::size_t lineStart = listing.output.rfind('\n', at) + 1;
        std::string line = listing.output.substr(lineStart, at - lineStart);
        std::istringstream fields(line);
        std::string mode;
        int size = -1;
        // size stays -1 if the field does not parse, so the expectation fails and shows the line.
        fields >> mode >> size;
        EXPECT_EQ(size, listed.size) << line;
        ++found;
    }
    EXPECT_EQ(found, 3);

    // cpmcp copies out the header and the data, then the rest of the last record.
    std::filesystem::path out = folder_ / "game.out";
    TPeerRun copy = Cpm("cpmcp -f plus3 -T edsk " + Quoted(disk) + " 0:GAME.BIN " + Quoted(out));
    ASSERT_EQ(copy.exitCode, 0) << copy.output;
    TByteBuffer copied = ReadBytes(out);
    // 161 bytes rounded up to whole records is 2 × 128 = 256.
    ASSERT_EQ(copied.size(), 256u);
    EXPECT_TRUE(Plus3dosHeaderGivesLength(std::span(copied).first(161)));
    EXPECT_EQ(copied[15], 3); // CODE
    // Bytes 18 and 19, low byte first, hold the 32768 given to AddPlus3CodeHeader.
    EXPECT_EQ(copied[18] | (copied[19] << 8), 32768);
    // The 33 data bytes follow the 128-byte header. Past them, the last record is only checked for
    // its length.
    EXPECT_EQ(TByteBuffer(copied.begin() + 128, copied.begin() + 161), Pattern(33, 1));
}

// A disk cpmtools wrote, saved with a new file: the files that did not
// change keep their directory entries byte for byte, and the new file's
// entry leaves byte 13 at 0 as the +3 does.
TEST_F(DskPeers, UnchangedFilesKeepTheEntriesCpmtoolsWrote) {
    Host("small.bin", Pattern(200, 1));
    Host("big.bin", Pattern(70000, 2));
    Host("code.bin", Plus3dosFile(3, 40000, 0, Pattern(1234, 4)));
    std::filesystem::path disk = folder_ / "disk.dsk";
    ASSERT_EQ(RunPeer("dskform -type edsk -format pcw180 " + Quoted(disk)).exitCode, 0);
    // The three files go to user 0 on a single-sided pcw180 extended image.
    TPeerRun copy = Cpm("cpmcp -f pcw -T edsk " + Quoted(disk) + " small.bin big.bin code.bin 0:");
    ASSERT_EQ(copy.exitCode, 0) << copy.output;

    TSpectrumFile file;
    LoadDsk(file, ReadBytes(disk));
    std::vector<std::uint8_t> before =
        dynamic_cast<const TDSKImage&>(*file.DiskImage()).GetDirectoryData();
    // Counts entries up to the first one whose user byte is 0xE5. The size bound stops the count
    // if every entry is in use.
    int used = 0;
    while (used * 32 < static_cast<int>(before.size()) &&
           before[static_cast<std::size_t>(used) * 32] != 0xE5)
        ++used;
    ASSERT_GE(used, 4); // big.bin takes several entries
    // The new file is added to the list loaded from the cpmtools disk, so the other files' entries
    // come from that disk.
    ASSERT_TRUE(AddPlus3CodeHeader(file, 30000, 161, "NEW.BIN", "..."));
    file.AddDataBlock(btStandardData, true, Pattern(161, 5), -1);
    TByteBuffer written = SaveDsk(file);

    TSpectrumFile reread;
    LoadDsk(reread, written);
    std::vector<std::uint8_t> after =
        dynamic_cast<const TDSKImage&>(*reread.DiskImage()).GetDirectoryData();
    ASSERT_EQ(after.size(), before.size());
    // Only the entries that were in use before are compared. The new file's entry must come after
    // them.
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.begin() + used * 32),
              std::vector<std::uint8_t>(before.begin(), before.begin() + used * 32));
    // The new entry takes the first free slot, right after the entries cpmtools wrote.
    const std::uint8_t* added = after.data() + used * 32;
    // The name is padded with spaces to eight characters, followed by the three-character type, in
    // bytes 1 to 11.
    EXPECT_EQ(std::string(added + 1, added + 12), "NEW     BIN");
    EXPECT_EQ(added[13], 0);
    EXPECT_EQ(added[15], 3); // 128 + 161 bytes in 3 records

    std::filesystem::path ours = Host("ours.dsk", written);
    // The unchanged files, read back from the disk written here, must equal the host files cpmcp
    // originally copied in.
    for (const char* name : {"big.bin", "small.bin"}) {
        std::filesystem::path out = folder_ / "out.bin";
        std::filesystem::remove(out);
        TPeerRun back =
            Cpm("cpmcp -f pcw -T edsk " + Quoted(ours) + " 0:" + name + " " + Quoted(out));
        ASSERT_EQ(back.exitCode, 0) << back.output;
        EXPECT_EQ(ReadBytes(out), ReadBytes(folder_ / name)) << name;
    }
}
