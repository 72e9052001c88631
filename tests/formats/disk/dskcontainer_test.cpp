// SPDX-License-Identifier: GPL-3.0-or-later
// The DSK container: sizes, the extended track table, sector lengths, the
// specification or its guess, and hostile images.

#include "dsktestutil.h"
#include "formats/disk/diskmessages.h"
#include "formats/disk/dskformat.h"
#include "formats/disk/dskimage.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dsktest;

namespace {

// Builds a 256-byte disk information block. Byte 48 holds the track count and byte 49 the side
// count. Bytes 50 and 51 hold the track size, low byte first, which stays 0 unless given, as for
// extended images that use the per-track table from byte 52.
TByteBuffer DiskInfo(bool extended, int tracks, int sides, int trackSize = 0) {
    TByteBuffer info(256, 0);
    const char* text = extended ? "EXTENDED CPC DSK File\r\nDisk-Info\r\n"
                                : "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    std::memcpy(info.data(), text, std::strlen(text));
    std::memcpy(info.data() + 34, "test", 4);
    info[48] = static_cast<std::uint8_t>(tracks);
    info[49] = static_cast<std::uint8_t>(sides);
    info[50] = static_cast<std::uint8_t>(trackSize);
    info[51] = static_cast<std::uint8_t>(trackSize >> 8);
    return info;
}

// R and N go into bytes 2 and 3 of the sector's 8-byte entry. The length goes into bytes 6 and 7
// and also decides how many data bytes follow.
struct TSectorSpec {
    int R;
    int N;
    int length; // stored length (extended) and bytes written
};

// Builds a track block: a 256-byte information block with up to 29 sector entries of 8 bytes from
// offset 24, followed by each sector's data in fill bytes. Byte 23, which the container test reads
// back as the track's filler, is always 0xE5.
TByteBuffer TrackBlock(int cylinder, int code, const std::vector<TSectorSpec>& sectors,
                       std::size_t blockSize, std::uint8_t fill = 0xE5) {
    TByteBuffer block(256, 0);
    std::memcpy(block.data(), "Track-Info\r\n", 12);
    block[16] = static_cast<std::uint8_t>(cylinder);
    block[20] = static_cast<std::uint8_t>(code);
    block[21] = static_cast<std::uint8_t>(sectors.size());
    block[23] = 0xE5;
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        std::uint8_t* s = block.data() + 24 + 8 * i;
        s[0] = static_cast<std::uint8_t>(cylinder);
        s[2] = static_cast<std::uint8_t>(sectors[i].R);
        s[3] = static_cast<std::uint8_t>(sectors[i].N);
        s[6] = static_cast<std::uint8_t>(sectors[i].length);
        s[7] = static_cast<std::uint8_t>(sectors[i].length >> 8);
        block.insert(block.end(), static_cast<std::size_t>(sectors[i].length), fill);
    }
    // Pads with zeros up to blockSize but never truncates. A blockSize smaller than the contents
    // leaves the block as built.
    block.resize(std::max(blockSize, block.size()), 0);
    return block;
}

void Append(TByteBuffer& to, const TByteBuffer& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Nine sectors of 512 bytes with size code 2 and consecutive ids starting at firstId, giving 256 +
// 9 × 512 = 4864 bytes per track.
std::vector<TSectorSpec> NineSectors(int firstId) {
    std::vector<TSectorSpec> sectors;
    for (int i = 0; i < 9; ++i)
        sectors.push_back({firstId + i, 2, 512});
    return sectors;
}

// Goes through ReadDskFile directly, so a test can check the returned code and message, which
// LoadDsk hides.
TFormatResult Read(TSpectrumFile& file, std::span<const std::uint8_t> bytes) {
    TReadRequest request;
    request.bytes = bytes;
    request.fileType = ftDsk;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    return ReadDskFile(file, request);
}

// The reference form of dynamic_cast throws std::bad_cast if the attached image is not a
// TDSKImage.
const TDSKImage& ImageOf(const TSpectrumFile& file) {
    return dynamic_cast<const TDSKImage&>(*file.DiskImage());
}

} // namespace

TEST(DskContainer, StandardFortyTrackDiskHasTracksOf4864Bytes) {
    TSpectrumFile list;
    NewDiskList(list);
    AddVariant(list, "Standard DSK");
    AddHeaderless(list, "A.BIN", Pattern(1000, 1));
    TByteBuffer bytes = SaveDsk(list);
    // Each track is 256 + 9 × 512 = 4864 bytes, which is 0x1300, stored low byte first as 0x00 and
    // 0x13.
    ASSERT_EQ(bytes.size(), 256u + 40u * 4864u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 34),
              "MV - CPCEMU Disk-File\r\nDisk-Info\r\n");
    EXPECT_EQ(bytes[50], 0x00);
    EXPECT_EQ(bytes[51], 0x13);
    EXPECT_EQ(std::string(bytes.begin() + 34, bytes.begin() + 44), "Loom-Works");
    TSpectrumFile file;
    LoadDsk(file, bytes);
    // The second block of type 125 carries the variant text.
    EXPECT_EQ(file.GetBlockInfo(Find(file, 125, Find(file, 125) + 1)), "Standard DSK");
}

TEST(DskContainer, AbsentExtendedTracksStayAbsent) {
    TByteBuffer image = DiskInfo(true, 3, 1);
    // Each table entry counts units of 256 bytes, so 19 gives 4864. An entry of 0 means the track
    // is not stored at all.
    image[52] = 19; // 256 + 9 x 512 bytes
    image[53] = 0;  // absent
    image[54] = 19;
    Append(image, TrackBlock(0, 2, NineSectors(1), 19 * 256));
    Append(image, TrackBlock(2, 2, NineSectors(1), 19 * 256));
    TSpectrumFile file;
    LoadDsk(file, image);
    const TDSKImage& disk = ImageOf(file);
    ASSERT_EQ(disk.TracksPerSide(), 3);
    EXPECT_TRUE(disk.disk.sides[0].tracks[1].sectors.empty());
    // Only the two stored tracks count toward capacity: 2 × 9 × 512 = 9216.
    EXPECT_EQ(disk.Capacity(), 2 * 9 * 512);
    TByteBuffer out;
    ASSERT_EQ(disk.SaveImage(out), TDiskCode::Ok);
    EXPECT_EQ(out, image);
}

TEST(DskContainer, DataRateAndRecordingModeOfEveryTrackSurviveARoundTrip) {
    for (const char* variant : {"Standard DSK", "Extended DSK"}) {
        SCOPED_TRACE(variant);
        TSpectrumFile list;
        NewDiskList(list);
        AddVariant(list, variant);
        AddHeaderless(list, "A.BIN", Pattern(3000, 1));
        TByteBuffer bytes = SaveDsk(list);
        // Track n's information block: a data rate and a recording mode of its own.
        constexpr std::size_t kTrack = 256 + 9 * 512;
        ASSERT_EQ(bytes.size(), 256 + 40 * kTrack);
        for (std::size_t t = 0; t < 40; ++t) {
            std::size_t info = 256 + t * kTrack;
            ASSERT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(info),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(info) + 10),
                      "Track-Info");
            // Values cycle through 1 to 3 and 1 to 2, so neighbouring tracks differ and a value
            // copied from the wrong track would be caught.
            bytes[info + 18] = static_cast<std::uint8_t>(1 + t % 3);
            bytes[info + 19] = static_cast<std::uint8_t>(t % 2 + 1);
        }
        TSpectrumFile file;
        LoadDsk(file, bytes);
        TByteBuffer out;
        // Saving the loaded image directly must reproduce the patched bytes exactly.
        ASSERT_EQ(ImageOf(file).SaveImage(out), TDiskCode::Ok);
        EXPECT_EQ(out, bytes);
        // Written again as a list, with a new file, each track keeps them too.
        AddHeaderless(file, "B.BIN", Pattern(2000, 2));
        TByteBuffer again = SaveDsk(file);
        ASSERT_EQ(again.size(), bytes.size());
        for (std::size_t t = 0; t < 40; ++t) {
            std::size_t info = 256 + t * kTrack;
            EXPECT_EQ(again[info + 18], 1 + t % 3) << t;
            EXPECT_EQ(again[info + 19], t % 2 + 1) << t;
        }
    }
}

TEST(DskContainer, ATrackTableEntryOfOneSkipsAnEmptyTrackBlock) {
    TByteBuffer image = DiskInfo(true, 3, 1);
    image[52] = 19;
    image[53] = 1; // a track information block without sectors
    image[54] = 19;
    Append(image, TrackBlock(0, 2, NineSectors(1), 19 * 256, 0x11));
    // An entry of 1 covers 256 bytes, just the information block. The reader must step over it so
    // that track 2 lands on its own data, filled with 0x22.
    Append(image, TrackBlock(1, 2, {}, 256));
    Append(image, TrackBlock(2, 2, NineSectors(1), 19 * 256, 0x22));
    TSpectrumFile file;
    TFormatResult result = Read(file, image);
    ASSERT_TRUE(result.ok) << result.message;
    // Code 0 means the skipped track raised no warning.
    EXPECT_EQ(result.code.Number(), 0);
    const TDSKImage& disk = ImageOf(file);
    ASSERT_EQ(disk.disk.sides[0].tracks[2].sectors.size(), 9u);
    EXPECT_EQ(disk.disk.sides[0].tracks[2].sectors[0].data[0], 0x22);
}

TEST(DskContainer, SectorLengthsFollowTheirSizeCodes) {
    // Standard: sectors take the size of their own N, at most the track's size.
    TByteBuffer image = DiskInfo(false, 1, 1, 256 + 3 * 512);
    // A 256-byte sector with size code 1 sits beside two 512-byte sectors in one 1792-byte track.
    Append(image, TrackBlock(0, 2, {{1, 1, 256}, {2, 2, 512}, {3, 2, 512}}, 256 + 3 * 512));
    TSpectrumFile file;
    ASSERT_TRUE(Read(file, image).ok);
    const auto& sectors = ImageOf(file).disk.sides[0].tracks[0].sectors;
    ASSERT_EQ(sectors.size(), 3u);
    EXPECT_EQ(sectors[0].data.size(), 256u);
    EXPECT_EQ(sectors[1].data.size(), 512u);
    // Beyond its data a sector reads, and grows, with the track's filler byte.
    TDSKTrack track = ImageOf(file).disk.sides[0].tracks[0];
    TDSKSector sector = track.sectors[0];
    // Offset 300 lies past the sector's 256 bytes, so the track's filler 0xE5 is read instead.
    EXPECT_EQ(track.SectorByte(sector, 300), 0xE5);
    track.filler = 0x42;
    // Growing the sector adds bytes of the current filler, now 0x42.
    track.ResizeSector(sector, 260);
    EXPECT_EQ(sector.data.size(), 260u);
    EXPECT_EQ(sector.data[259], 0x42);
    EXPECT_EQ(track.SectorByte(sector, 259), 0x42);
    // N = 6 holds 6144 bytes.
    EXPECT_EQ(SectorSizeOfCode(6), 6144);
    EXPECT_EQ(SectorSizeCodeOf(6144), 6);
    // 8192 also maps back to code 6.
    EXPECT_EQ(SectorSizeCodeOf(8192), 6);
    TByteBuffer big = DiskInfo(false, 1, 1, 256 + 6144);
    Append(big, TrackBlock(0, 6, {{1, 6, 6144}}, 256 + 6144));
    TSpectrumFile bigFile;
    ASSERT_TRUE(Read(bigFile, big).ok);
    EXPECT_EQ(ImageOf(bigFile).disk.sides[0].tracks[0].sectors[0].data.size(), 6144u);
}

TEST(DskContainer, WithoutASpecificationTheFirstSectorIdTellsTheFormat) {
    struct TCase {
        int firstId;
        const char* text;
        int reservedTracks;
    } cases[] = {{0x41, "Amstrad CPC (system-formatted)", 2},
                 {0xC1, "Amstrad CPC (data-formatted)", 0},
                 {0x01, "Amstrad PCW/Spectrum +3 (assumed)", 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        // No disk specification is stored, so the reader has only the sector ids to go by.
        TByteBuffer image = DiskInfo(false, 4, 1, 256 + 9 * 512);
        for (int t = 0; t < 4; ++t)
            Append(image, TrackBlock(t, 2, NineSectors(c.firstId), 256 + 9 * 512));
        TSpectrumFile file;
        ASSERT_TRUE(Read(file, image).ok);
        EXPECT_EQ(file.GetBlockInfo(Find(file, 145)), std::string("Type:\"") + c.text + "\"");
        EXPECT_EQ(ImageOf(file).ReservedTracks(), c.reservedTracks);
    }
}

TEST(DskContainer, ADiskWithoutSectorsBecomesOneCustomBlock) {
    // An extended image with two tracks and an all-zero track table has no sectors at all.
    TByteBuffer image = DiskInfo(true, 2, 1);
    TSpectrumFile file;
    ASSERT_TRUE(Read(file, image).ok);
    int custom = Find(file, 56);
    ASSERT_GE(custom, 0);
    EXPECT_EQ(file.GetBlockName(custom), "  Custom info \"Invalid/Custom image data\"");
    // With no sectors, no geometry block is made.
    EXPECT_EQ(Find(file, 145), -1);
}

TEST(DskContainer, AStandardDiskWithAnEmptyFirstTrackIsWrittenExtended) {
    TByteBuffer image = DiskInfo(true, 2, 1);
    // Track 0 is absent and track 1 is stored, so the image cannot use the standard form's single
    // track size.
    image[52] = 0;
    image[53] = 19;
    Append(image, TrackBlock(1, 2, NineSectors(1), 19 * 256, 0x33));
    TDSKImage disk;
    ASSERT_EQ(disk.LoadImage(image), TDiskCode::Ok);
    disk.variant = dvStandard;
    TByteBuffer out;
    ASSERT_EQ(disk.SaveImage(out), TDiskCode::Ok);
    TDSKImage back;
    ASSERT_EQ(back.LoadImage(out), TDiskCode::Ok);
    EXPECT_EQ(back.variant, dvExtended);
    EXPECT_EQ(back.GetImageData(), disk.GetImageData());
    // Capacity still counts only the one stored track: 9 × 512 = 4608.
    EXPECT_EQ(back.Capacity(), 9 * 512);
}

// Each malformed image must come back with a specific code and message instead of crashing the
// reader. Corrupt images still give a list that can be written again.
TEST(DskContainer, HostileImagesGiveMessagesNotCrashes) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "A.BIN", Pattern(5000, 4));
    TByteBuffer good = SaveDsk(list);
    struct TCase {
        const char* what;
        TByteBuffer bytes;
        TDiskCode code;
    };
    std::vector<TCase> cases;
    cases.push_back({"not a disk", TByteBuffer(300, 'x'), TDiskCode::UnknownFormat});
    // 30 bytes is shorter than the 256-byte information block.
    cases.push_back(
        {"signature only", TByteBuffer(good.begin(), good.begin() + 30), TDiskCode::BadImageSize});
    // Tracks 0 to 3 end at 256 + 4 × 4864 = 19712, so cutting at 20000 falls 288 bytes into track
    // 4.
    cases.push_back({"cut inside a track", TByteBuffer(good.begin(), good.begin() + 20000),
                     TDiskCode::CorruptImage});
    cases.push_back({"cut inside a track's signature",
                     TByteBuffer(good.begin(), good.begin() + 256 + 3 * 4864 + 5),
                     TDiskCode::CorruptImage});
    TByteBuffer lying = good;
    lying[54] = 0xFF; // a track of 65280 bytes
    cases.push_back({"oversized track", lying, TDiskCode::BadImageSize});
    TByteBuffer tooMany = DiskInfo(true, 255, 2);
    // Every table entry set to 0xFF, for 255 tracks on 2 sides, asks for far more data than the
    // 256 bytes given.
    std::fill(tooMany.begin() + 52, tooMany.end(), 0xFF);
    cases.push_back({"impossible counts", tooMany, TDiskCode::CorruptImage});
    TByteBuffer sectors = DiskInfo(false, 1, 1, 256 + 512);
    Append(sectors, TrackBlock(0, 2, {{1, 2, 512}}, 256 + 512));
    // At most 29 sector entries fit after offset 24 in a 256-byte block, so 200 cannot be read
    // from it.
    sectors[256 + 21] = 200; // sectors per track beyond the information block
    cases.push_back({"too many sectors", sectors, TDiskCode::CorruptImage});
    TByteBuffer noTrack = DiskInfo(false, 2, 1, 4864);
    // The track area is all zeros, so it has no Track-Info signature.
    noTrack.resize(256 + 4864, 0);
    cases.push_back({"track without its signature", noTrack, TDiskCode::BadImageSize});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        TFormatResult result = Read(file, c.bytes);
        EXPECT_EQ(result.code, TResultCode(c.code));
        // A corrupt image says so (and more) but still lists its blocks.
        EXPECT_EQ(result.message.rfind(DiskMessage(c.code), 0), 0u) << result.message;
        if (c.code == TDiskCode::CorruptImage) {
            EXPECT_TRUE(result.ok);
            // Written again, it is never the damaged image as it was: a new
            // disk of its shape, or, where no disk has that shape, nothing.
            TDiskWriteOutcome written = WriteDskImage(file, nullptr);
            if (written.code == TDiskCode::Ok) {
                TSpectrumFile reread;
                EXPECT_EQ(Read(reread, written.bytes).code.Number(), 0);
            } else {
                EXPECT_TRUE(written.bytes.empty());
            }
        } else {
            EXPECT_FALSE(result.ok);
            // A failed read attaches no disk image.
            EXPECT_EQ(file.DiskImage(), nullptr);
        }
    }
}
