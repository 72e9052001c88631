// SPDX-License-Identifier: GPL-3.0-or-later
// TR-DOS files: TRD images, SCL archives and hobeta files read into blocks
// and written back, with the autostart marker, "#" parts and the errors.

#include "trdostestutil.h"

#include "formats/disk/diskmessages.h"
#include "formats/disk/trdimage.h"
#include "formats/formattable.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

using namespace trdostest;

namespace {

// A list of every kind of TR-DOS header the writers take.
void AddSampleFiles(TSpectrumFile& file) {
    // The program body is 300 bytes, the sum of the two lengths 200 and 100 that follow the line
    // number.
    TByteBuffer program = Pattern(300, 1);
    AddFile(file, btTrDosProgramLineHeader, {"boot", 10, 200, 100}, program);
    AddFile(file, btTrDosProgramHeader, {"noline", 50, 0}, Pattern(50, 2));
    AddFile(file, btTrDosCodeHeader, {"code", 32768, 1000}, Pattern(1000, 3));
    AddFile(file, btTrDosScreenHeader, {"screen"}, Pattern(6912, 4));
    AddFile(file, btTrDosNumberArrayHeader, {"nums", "a()", 20}, Pattern(20, 5));
    AddFile(file, btTrDosCharArrayHeader, {"chars", "z$()", 30}, Pattern(30, 6));
    AddFile(file, btTrDosCustomHeader, {"custom", "\"X\"", 600, 1234, "none"}, Pattern(600, 7));
    AddFile(file, btTrDosPrintHeader, {"text", "3", 256}, Pattern(256, 8));
}

// Each catalogue entry is 16 bytes, starting at offset 0 of the image.
TByteBuffer EntryAt(std::span<const std::uint8_t> trd, int slot) {
    auto from = trd.begin() + slot * 16;
    return TByteBuffer(from, from + 16);
}

// Reads a little-endian 16-bit value. Nothing checks bounds.
int Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8);
}

// A zero image with the disk type byte at 0x8E3, and 0x10 at 0x8E7. The default size 655360 is 2 ×
// 80 × 16 × 256.
TByteBuffer BlankTrd(std::uint8_t typeByte = 0x16, std::size_t size = 655360) {
    TByteBuffer trd(size, 0);
    trd[0x8E3] = typeByte;
    trd[0x8E7] = 0x10;
    return trd;
}

} // namespace

TEST(TrDos, WrittenFilesReadBackAndWriteAgainByteForByte) {
    TSpectrumFile list;
    AddTrdGeometry(list);
    AddSampleFiles(list);
    // Each format must read back and rewrite to the same bytes.
    for (int type : {ftTrd, ftScl}) {
        SCOPED_TRACE(type);
        TByteBuffer first = Write(list, type);
        TSpectrumFile again;
        Read(again, type, first);
        EXPECT_EQ(FileBlocks(again).empty(), false);
        // An SCL read gives no disk format blocks, so they are added before writing again.
        if (type == ftScl) AddTrdGeometry(again);
        EXPECT_EQ(Write(again, type), first);
        TSpectrumFile original;
        AddSampleFiles(original);
        // The names and values of every file survive; the records gain the disk's bytes.
        for (int i = 0, j = 0; i < original.Count(); ++i) {
            // The search starts after the last match, so the headers are found in the order they
            // were added.
            j = again.FindBlockOfType(j, original.GetBlockType(i));
            ASSERT_GE(j, 0);
            EXPECT_EQ(again.GetBlockName(j), original.GetBlockName(i));
            EXPECT_EQ(again.GetBlockInfo(j), original.GetBlockInfo(i));
            ++j;
        }
    }
}

TEST(TrDos, HobetaRoundTripAndChecksum) {
    TSpectrumFile list;
    AddFile(list, btTrDosCodeHeader, {"loader", 25000, 700}, Pattern(700, 9));
    TByteBuffer hobeta = Write(list, ftHobetaCode);
    // 700 bytes round up to 3 sectors of 256, after the 17-byte header.
    ASSERT_EQ(hobeta.size(), 17u + 3 * 256);
    EXPECT_EQ(hobeta[13], 0);
    EXPECT_EQ(hobeta[14], 3);
    unsigned sum = 0;
    // The checksum adds each of the first 15 bytes × 257 plus its index, and stores the low 16
    // bits little-endian at byte 15.
    for (unsigned i = 0; i < 15; ++i)
        sum += hobeta[i] * 257u + i;
    EXPECT_EQ(Word(hobeta, 15), static_cast<int>(sum & 0xFFFF));
    TSpectrumFile again;
    // A file name is passed to the read along with the bytes.
    Read(again, ftHobetaCode, hobeta, "x.$c");
    EXPECT_EQ(again.GetBlockType(0), btFileType);
    EXPECT_EQ(again.GetBlockName(0), "FILE TYPE");
    int header = again.FindBlockOfType(0, btTrDosCodeHeader);
    ASSERT_GE(header, 0);
    EXPECT_EQ(again.GetBlockName(header), "BYTES \"loader\" CODE 25000,700");
    EXPECT_EQ(again.GetBlockData(header + 1).size(), 700u);
    EXPECT_EQ(Write(again, ftHobetaCode), hobeta);

    // Flips one bit of the checksum's high byte, so the stored checksum no longer matches.
    hobeta[16] ^= 1;
    TSpectrumFile broken;
    TReadRequest request;
    request.bytes = hobeta;
    request.fileType = ftHobetaCode;
    TFormatResult result = ReaderOf(ftHobetaCode)(broken, request);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Bad file info found!");

    // A second file makes the list too big for a hobeta file.
    AddFile(list, btTrDosCodeHeader, {"second", 0, 1}, {1});
    TByteBuffer out;
    result = WriterOf(ftHobetaCode)(list, out, {});
    EXPECT_EQ(result.message, "Too many files! Only one file allowed!");
}

TEST(TrDos, AutostartMarkerFollowsProgramAndComesBack) {
    TSpectrumFile list;
    AddTrdGeometry(list);
    AddFile(list, btTrDosProgramLineHeader, {"prog", 10, 100, 20}, Pattern(120, 11));
    TByteBuffer trd = Write(list, ftTrd);
    TByteBuffer entry = EntryAt(trd, 0);
    EXPECT_EQ(entry[8], 'B');
    // Word 9 holds the full 120 bytes and word 11 the 100 given after the line number; 120 bytes
    // plus the 4-byte marker fit in one sector.
    EXPECT_EQ(Word(entry, 9), 120);
    EXPECT_EQ(Word(entry, 11), 100);
    EXPECT_EQ(entry[13], 1);
    std::size_t at = 16 * 256 + 120; // track 1, right after the program
    EXPECT_EQ(trd[at], 0x80);
    EXPECT_EQ(trd[at + 1], 0xAA);
    // The marker is 0x80, 0xAA and then the autostart line, little-endian.
    EXPECT_EQ(Word(trd, at + 2), 10);
    TSpectrumFile again;
    Read(again, ftTrd, trd);
    int header = again.FindBlockOfType(0, btTrDosProgramLineHeader);
    ASSERT_GE(header, 0);
    EXPECT_EQ(again.GetBlockName(header), "PROGR \"prog\" LINE 10");
    EXPECT_EQ(again.GetBlockLength(header + 1), 120);
}

TEST(TrDos, PrintFileOfTenThousandBytesIsWrittenInThreeParts) {
    TSpectrumFile list;
    AddTrdGeometry(list);
    TByteBuffer text = Pattern(10000, 12);
    AddFile(list, btTrDosPrintHeader, {"long", "Connected", 10000}, text);
    TByteBuffer trd = Write(list, ftTrd);
    // 10000 bytes split into parts of 4096: 4096 + 4096 + 1808. The last part takes 8 sectors,
    // since 1808 / 256 ≈ 7.06 rounds up.
    const int lengths[] = {4096, 4096, 1808};
    const int sectors[] = {16, 16, 8};
    for (int part = 0; part < 3; ++part) {
        TByteBuffer entry = EntryAt(trd, part);
        EXPECT_EQ(entry[8], '#');
        // Byte 8 '#' marks a part, and byte 9 is its number from 0.
        EXPECT_EQ(entry[9], part);
        EXPECT_EQ(Word(entry, 11), lengths[part]);
        EXPECT_EQ(entry[13], sectors[part]);
    }
    // The file count in the system sector counts every part: 3.
    EXPECT_EQ(trd[0x800 + 0xE4], 3);
    TSpectrumFile again;
    Read(again, ftTrd, trd);
    int header = again.FindBlockOfType(0, btTrDosPrintHeader);
    ASSERT_GE(header, 0);
    EXPECT_EQ(again.GetBlockInfo(header), "Extent:Connected;  Len:10000");
    auto data = again.GetBlockData(header + 1);
    // The read joins the parts into one print file with the whole text.
    EXPECT_EQ(TByteBuffer(data.begin(), data.end()), text);

    TByteBuffer scl = Write(list, ftScl);
    // The count after the 8-byte signature lists the three parts as three entries.
    EXPECT_EQ(scl[8], 3);
    TSpectrumFile fromScl;
    Read(fromScl, ftScl, scl);
    EXPECT_EQ(FileBlocks(fromScl), FileBlocks(again));
}

TEST(TrDos, TrdImageKindsAndCatalogueEnds) {
    TSpectrumFile file;
    Read(file, ftTrd, BlankTrd(0x16));
    const auto* image = dynamic_cast<const TTRDimage*>(file.DiskImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Sides(), 2);
    // Type byte 0x16 gives 2 sides of 80 tracks.
    EXPECT_EQ(image->TracksPerSide(), 80);
    EXPECT_EQ(file.FindBlockOfType(0, btDiskFormatType), 2);
    EXPECT_EQ(FileBlocks(file), "");

    // A deleted file is skipped; the entry after it is read.
    TByteBuffer trd = BlankTrd(0x19, 40 * 16 * 256);
    // A first name byte of 1 marks the entry as deleted.
    const char deleted[] = "\x01old    C";
    const char live[] = "live    C";
    std::copy_n(deleted, 9, trd.begin());
    std::copy_n(live, 9, trd.begin() + 16);
    for (std::size_t e : {0u, 16u}) {
        trd[e + 11] = 10; // length
        trd[e + 13] = 1;  // sectors
        trd[e + 15] = 1;  // track
    }
    TSpectrumFile two;
    Read(two, ftTrd, trd);
    // Only the live file loads: its header and body are the last two blocks.
    EXPECT_EQ(two.FindBlockOfType(0, btTrDosCodeHeader), two.Count() - 2);
    EXPECT_EQ(two.GetBlockName(two.Count() - 2), "BYTES \"live\" CODE 0,10");
}

TEST(TrDos, ReadersRefuseBrokenFiles) {
    struct TCase {
        int fileType;
        TByteBuffer bytes;
        const char* message;
    };
    // The signature and a count of 1, but no entry follows.
    TByteBuffer scl = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', 1};
    TByteBuffer sclHeader(14, 'A');
    sclHeader[13] = 2; // two sectors, but only one follows
    TByteBuffer sclShortBody = scl;
    sclShortBody.insert(sclShortBody.end(), sclHeader.begin(), sclHeader.end());
    // One zero sector follows the header, where two are named.
    sclShortBody.resize(sclShortBody.size() + 256, 0);
    const TCase cases[] = {
        {ftTrd, TByteBuffer(2047, 0), "Bad directory size!"},
        {ftTrd, TByteBuffer(2300, 0), "Bad image size!"},
        {ftTrd, BlankTrd(0x20), "No specification found!"},
        {ftScl, TByteBuffer(8, 'S'), "Unexpected end of file!"},
        {ftScl, TByteBuffer(20, 'S'), "Illegal signature!"},
        {ftScl, scl, "Unexpected end of file!"},
        {ftScl, sclShortBody, "Bad file body found!"},
        {ftHobetaBasic, TByteBuffer(16, 0), "Unexpected end of file!"},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        TReadRequest request;
        request.bytes = c.bytes;
        request.fileType = FileTypeOfNumber(c.fileType);
        TFormatResult result = ReaderOf(FileTypeOfNumber(c.fileType))(file, request);
        // Each case must fail with its own message and leave no disk image.
        EXPECT_FALSE(result.ok) << c.message;
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(file.DiskImage(), nullptr);
    }
}

TEST(TrDos, SectorsBeyondTheImageMakeAFragment) {
    TByteBuffer trd = BlankTrd(0x19, 40 * 16 * 256);
    const char name[] = "far     C";
    std::copy_n(name, 9, trd.begin());
    // Length 0x1000 is 4096 bytes in 16 sectors, starting at sector 8.
    trd[11] = 0x00;
    trd[12] = 0x10; // 4096 bytes
    trd[13] = 16;
    trd[14] = 8;
    // The image has 640 sectors. The file starts at 39 × 16 + 8 = 632 and would end at 648, so
    // only 8 sectors are read.
    trd[15] = 39; // the last track: half of the sectors lie beyond the image
    TSpectrumFile file;
    Read(file, ftTrd, trd);
    int header = file.FindBlockOfType(0, btTrDosCodeHeader);
    ASSERT_GE(header, 0);
    // The missing sectors turn the body into a fragment.
    EXPECT_EQ(file.GetBlockType(header + 1), btFragmentData);
}

TEST(TrDos, WriterChecksHeadersAndSpace) {
    struct TCase {
        int headerType;
        TBlockArgs values;
        std::size_t bodySize;
        TDiskCode code;
    };
    const TCase cases[] = {
        {btTrDosCodeHeader, {"big", 0, 65535}, 65535, TDiskCode::BadFileLength}, // 256 sectors
        {btTrDosProgramHeader, {"p", 40000, 30000}, 70000, TDiskCode::BadProgramHeader},
        {btTrDosNumberArrayHeader, {"a", "1()", 5}, 5, TDiskCode::BadNumberArrayHeader},
        {btTrDosCharArrayHeader, {"a", "a()", 5}, 5, TDiskCode::BadCharArrayHeader},
        {btTrDosPrintHeader, {"t", "300", 5}, 5, TDiskCode::BadPrintHeader},
        {btTrDosCustomHeader, {"c", "X", 5, 0, "none"}, 5, TDiskCode::BadCustomHeader},
        {btTrDosCodeHeader, {"len", 0, 100}, 99, TDiskCode::LengthMismatch},
    };
    for (const TCase& c : cases) {
        TSpectrumFile list;
        AddTrdGeometry(list);
        AddFile(list, c.headerType, c.values, Pattern(c.bodySize, 1));
        for (int type : {ftTrd, ftScl}) {
            TByteBuffer out;
            TFormatResult result = WriterOf(FileTypeOfNumber(type))(list, out, {});
            EXPECT_EQ(result.code, TResultCode(c.code)) << c.headerType << " " << type;
        }
    }

    // A 40-track single-sided disk holds 624 free sectors: two files of 235 fit.
    TSpectrumFile full;
    AddTrdGeometry(full, "TR-DOS (single-sided, 40 tracks)", 1, 40);
    for (int i = 0; i < 3; ++i)
        AddFile(full, btTrDosCodeHeader, {"f" + std::to_string(i), 0, 60000}, Pattern(60000, 2));
    TByteBuffer out;
    TFormatResult result = WriterOf(ftTrd)(full, out, {});
    EXPECT_EQ(result.message,
              "Not enough free space on the disk image!\r\n39424 bytes free, but 60160 bytes "
              "needed. Saving aborted.");

    TSpectrumFile twice;
    AddTrdGeometry(twice);
    AddFile(twice, btTrDosCodeHeader, {"same", 0, 1}, {1});
    AddFile(twice, btTrDosCodeHeader, {"same", 5, 1}, {2});
    // The same name is refused even with a different start address.
    EXPECT_EQ(WriterOf(ftTrd)(twice, out, {}).code, TDiskCode::DuplicateFile);
}

TEST(TrDos, ArrayNameLetterTestIsUnsigned) {
    // Name byte 80h has letter number 0: no letter, so a custom header.
    TByteBuffer trd = BlankTrd(0x16);
    const char name[] = "arr     D";
    std::copy_n(name, 9, trd.begin());
    // Length 5, one sector on track 1; the marker follows the body at byte 5.
    trd[11] = 5;
    trd[13] = 1;
    trd[15] = 1;
    std::size_t at = 16 * 256 + 5;
    trd[at] = 0x80;
    trd[at + 1] = 0xAA;
    trd[at + 2] = 0;
    // The fourth marker byte holds the array name.
    trd[at + 3] = 0x80;
    TSpectrumFile file;
    Read(file, ftTrd, trd);
    EXPECT_LT(file.FindBlockOfType(0, btTrDosNumberArrayHeader), 0);
    EXPECT_GE(file.FindBlockOfType(0, btTrDosCustomHeader), 0);
    // 0x81 has letter number 1, which gives "a()".
    trd[at + 3] = 0x81;
    TSpectrumFile letter;
    Read(letter, ftTrd, trd);
    int header = letter.FindBlockOfType(0, btTrDosNumberArrayHeader);
    ASSERT_GE(header, 0);
    EXPECT_EQ(letter.GetBlockInfo(header), "a();  Len:5");
}

TEST(TrDos, DirectorySlotDescriptions) {
    TSpectrumFile list;
    AddTrdGeometry(list);
    AddFile(list, btTrDosCodeHeader, {"three", 0, 700}, Pattern(700, 1));
    AddFile(list, btTrDosPrintHeader, {"part", "2", 10}, Pattern(10, 2));
    TSpectrumFile file;
    Read(file, ftTrd, Write(list, ftTrd));
    const auto* image = dynamic_cast<const TTRDimage*>(file.DiskImage());
    ASSERT_NE(image, nullptr);
    std::vector<std::uint8_t> directory = image->GetDirectoryData();
    // The text is the 8-byte name and kind with a NUL, then the sectors 16 to 18 as 32-bit
    // little-endian values; 700 bytes take three sectors, starting at track 1.
    TDirectoryEntryDescription first = image->DescribeEntry(directory, 0);
    EXPECT_EQ(first.text, std::string("three    (C)\0", 13) +
                              std::string("\x10\0\0\0\x11\0\0\0\x12\0\0\0", 12));
    EXPECT_TRUE(first.live);
    EXPECT_EQ(first.extent, 0);
    TDirectoryEntryDescription second = image->DescribeEntry(directory, 1);
    // The print file's extent "2" comes back as extent 2.
    EXPECT_EQ(second.extent, 2);
    EXPECT_EQ(second.text.substr(0, 12), "part     (#)");
    // Slot 128 and a 100-byte directory both lie beyond the data, so the description is empty.
    EXPECT_EQ(image->DescribeEntry(directory, 128).text, "");
    EXPECT_EQ(image->DescribeEntry(std::span(directory).first(100), 0).text, "");
}
