// SPDX-License-Identifier: GPL-3.0-or-later
// The disk browser's model over real images: TR-DOS disks written here,
// +3 disks made by libdsk and cpmtools, the shared MGT sample; the pie chart
// segments and geometry; the unit grid's numbers.

#include "editors/cakegeometry.h"
#include "editors/diskblockgridstate.h"
#include "editors/diskcontentmodel.h"
#include "editors/diskproperties.h"
#include "formats/disk/commondiskimage.h"
#include "formats/disk/dsktestutil.h"
#include "formats/disk/trdostestutil.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace {

// Units on a TRD are 256-byte sectors, so the first 16 units are reserved and a file laid out at
// track 1, sector 0 starts at unit 16.
constexpr int kTrdReservedUnits = 16;
constexpr int kTrdSectorSize = 256;

// Throws rather than returning a null reference, so a test whose file carries no common disk image
// stops with an exception.
const Tcommondiskimage& ImageOf(const TSpectrumFile& file) {
    auto* image = dynamic_cast<const Tcommondiskimage*>(file.DiskImage());
    if (!image) throw std::runtime_error("no disk image");
    return *image;
}

// A TRD with one 3-sector code file, laid out at track 1, sector 0.
void ThreeSectorTrd(TSpectrumFile& loaded) {
    // Builds the directory in a file list, writes it out as TRD bytes and reads them back, so the
    // model is filled from a real image.
    TSpectrumFile list;
    trdostest::AddTrdGeometry(list);
    // The 700 bytes of pattern data need three 256-byte sectors (700 / 256 is about 2.7), which
    // gives the units 16, 17 and 18 that the tests expect.
    trdostest::AddFile(list, btTrDosCodeHeader, {"code", 32768, 700}, trdostest::Pattern(700, 1));
    trdostest::Read(loaded, ftTrd, trdostest::Write(list, ftTrd));
}

// Returns the index of the first row with exactly this caption, or -1 when none matches; callers
// assert on the -1 case.
int RowNamed(const TDiskContentModel& model, const std::string& caption) {
    for (std::size_t i = 0; i < model.Rows().size(); ++i)
        if (model.Rows()[i].caption == caption) return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(DiskContent, TrdFileUnitsAreasStatusAndReservedClicks) {
    TSpectrumFile file;
    ThreeSectorTrd(file);
    const Tcommondiskimage& image = ImageOf(file);
    TDiskContentModel model;
    ASSERT_TRUE(model.Fill(image));
    EXPECT_EQ(model.ReservedBlocks(), kTrdReservedUnits);
    // Every directory slot becomes a row, empty ones included, so the row count equals the
    // directory's entry count.
    ASSERT_EQ(static_cast<int>(model.Rows().size()), image.DirectoryEntries());
    // The caption pads the name to eight characters and then adds the type letter in parentheses.
    int row = RowNamed(model, "code     (C)");
    ASSERT_EQ(row, 0);
    EXPECT_EQ(model.Rows()[0].units, (std::vector<std::int32_t>{16, 17, 18}));
    EXPECT_EQ(model.Rows()[1].caption, "<empty>");
    for (int unit : {16, 17, 18})
        EXPECT_EQ(model.Appearance(unit).kind, dbused);
    EXPECT_EQ(model.Appearance(19).kind, dbfree);
    EXPECT_EQ(model.Appearance(3).kind, dbreserved);
    // A unit past the last one is not part of the grid at all, so it reports dbnone rather than
    // dbfree.
    EXPECT_EQ(model.Appearance(model.LastUnit() + 1).kind, dbnone);
    // The file's three sectors are its used bytes in the properties pie.
    EXPECT_EQ(ImageSegments(image)[2].displayValue, "768");

    // The used size counts whole sectors, 3 × 256 = 768, not the file's 700 data bytes.
    TRowUnits shown = model.SelectRow(row);
    EXPECT_EQ(shown.status, "Selected file: \"code     (C)\",  Used size: 768,  Used blocks: 3");
    ASSERT_EQ(shown.areas.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Each area starts at the unit's byte offset, so unit 16 starts at 16 × 256 = 4096 and
        // spans one sector.
        EXPECT_EQ(shown.areas[static_cast<std::size_t>(i)].Start, (16 + i) * kTrdSectorSize);
        EXPECT_EQ(shown.areas[static_cast<std::size_t>(i)].Count, kTrdSectorSize);
    }
    EXPECT_EQ(shown.focusUnit, 16);
    for (int i = 0; i < 3; ++i) {
        TUnitAppearance cell = model.Appearance(16 + i);
        EXPECT_TRUE(cell.selected);
        // Selected cells show their 1-based position within the file, so unit 16 shows "1" and
        // unit 18 shows "3".
        EXPECT_EQ(cell.display, std::to_string(i + 1));
    }

    // A reserved unit highlights all sixteen, numbered 1 to 16, and deselects.
    EXPECT_EQ(model.ClickUnit(5), -1);
    // The click on reserved unit 5 returned -1 because it selects no row, yet it still switched on
    // the reserved highlight.
    EXPECT_TRUE(model.ReservedHighlight());
    for (int n = 0; n < kTrdReservedUnits; ++n) {
        TUnitAppearance cell = model.Appearance(n);
        EXPECT_TRUE(cell.selected);
        EXPECT_EQ(cell.display, std::to_string(n + 1));
    }
    // Unit 17 was marked by the earlier row selection; the reserved click cleared that selection.
    EXPECT_FALSE(model.Appearance(17).selected);
    // A used unit selects its row and ends the highlight; a free one deselects.
    EXPECT_EQ(model.ClickUnit(18), 0);
    // ClickUnit(18) returned row 0, the file that owns unit 18.
    EXPECT_FALSE(model.ReservedHighlight());
    TRowUnits cleared;
    // When a click selects no row, the optional out parameter receives the cleared selection, with
    // an empty status.
    EXPECT_EQ(model.ClickUnit(100, &cleared), -1);
    EXPECT_TRUE(cleared.status.empty());
    EXPECT_FALSE(model.Appearance(16).selected);
}

TEST(DiskContent, DirectorySectionsAreYellowAndFreeSlotsUncoloured) {
    TSpectrumFile file;
    ThreeSectorTrd(file);
    const Tcommondiskimage& image = ImageOf(file);
    TDiskContentModel model;
    ASSERT_TRUE(model.Fill(image));
    std::size_t yellow = 0, red = 0;
    for (const TByteArea& area : model.FixedAreas()) {
        // Yellow is taken as full red and full green, and red as full red with zero green. Each
        // fixed area is counted by that colour.
        if (area.CellColor.red == 0xFF && area.CellColor.green == 0xFF) ++yellow;
        if (area.CellColor.red == 0xFF && area.CellColor.green == 0) ++red;
    }
    // Each directory section gives one yellow fixed area, and each reserved section gives one red
    // area.
    EXPECT_EQ(yellow, image.DirectorySections().size());
    EXPECT_EQ(red, image.ReservedSections().size());
}

TEST(DiskContent, DskFileOfThreeExtentsGetsNumberedRows) {
    // The test needs the external dskform and cpmcp tools to build a +3 disk.
    for (const char* peer : {"dskform", "cpmcp"})
        REQUIRE_PEER(peer);
    TScratchFolder folder;
    // This cpmtools definition matches pcw180: 512-byte sectors, 9 per track, 40 tracks, 1024-byte
    // blocks, 64 directory entries and one boot track.
    std::ofstream(folder / "diskdefs")
        << "diskdef pcw\n  seclen 512\n  tracks 40\n  sectrk 9\n  blocksize 1024\n  maxdir 64\n"
           "  skew 1\n  boottrk 1\n  os 3\n  libdsk:format pcw180\nend\n";
    // 40000 bytes in 1024-byte blocks is 40 blocks. A CP/M extent with 8-bit block numbers holds
    // 16 blocks, so the file needs 3 extents (16 + 16 + 8).
    WriteBytes(folder / "big.bin", dsktest::Pattern(40000, 7));
    // 100 bytes still take one whole block and one directory entry.
    WriteBytes(folder / "one.bin", dsktest::Pattern(100, 8));
    fs::path disk = folder / "disk.dsk";
    ASSERT_EQ(RunPeer("dskform -type dsk -format pcw180 " + Quoted(disk)).exitCode, 0);
    // The command runs inside the scratch folder so the bare names big.bin and one.bin resolve
    // there. The files are copied to user 0.
    TPeerRun copy = RunPeer("cd " + Quoted(folder.Path()) + " && cpmcp -f pcw -T dsk " +
                            Quoted(disk) + " big.bin one.bin 0:");
    ASSERT_EQ(copy.exitCode, 0) << copy.output;

    TSpectrumFile file;
    dsktest::LoadDsk(file, ReadBytes(disk));
    const Tcommondiskimage& image = ImageOf(file);
    TDiskContentModel model;
    ASSERT_TRUE(model.Fill(image));
    // Each directory entry (extent) of a file gets its own row. When a file has several extents,
    // the rows are numbered in order; a file with a single extent gets no number.
    int first = RowNamed(model, "BIG.BIN (1)");
    ASSERT_GE(first, 0);
    EXPECT_EQ(model.Rows()[static_cast<std::size_t>(first + 1)].caption, "BIG.BIN (2)");
    EXPECT_EQ(model.Rows()[static_cast<std::size_t>(first + 2)].caption, "BIG.BIN (3)");
    EXPECT_GE(RowNamed(model, "ONE.BIN"), 0);
    // 40 units of the big file and one of the small are used, and listed once.
    int used = 0;
    for (int n = 0; n <= model.LastUnit(); ++n)
        used += model.Appearance(n).kind == dbused;
    // The big file's 40 blocks plus the small file's single block make 41.
    EXPECT_EQ(used, 40 + 1);
    TRowUnits shown = model.SelectRow(RowNamed(model, "ONE.BIN"));
    // The used size is one whole 1024-byte block, although the file holds only 100 bytes.
    EXPECT_EQ(shown.status, "Selected file: \"ONE.BIN\",  Used size: 1024,  Used blocks: 1");
    // The directory's own units (0 and 1 on a +3 disk) count as reserved.
    for (const Tdisksection& section : image.DirectorySections())
        for (int n = section.firstBlock; n < section.firstBlock + section.blockCount; ++n)
            EXPECT_EQ(model.Appearance(n).kind, dbreserved) << n;

    // Pie: used entries and bytes against the disk's own figures.
    TCakeSegmentList slots = DirectorySegments(image);
    // The 3 segments are the total, then the used and free entries.
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(SegmentLegendText(slots[0]), "total entries (64)");
    // The 3 extents of BIG.BIN plus 1 of ONE.BIN make 4 used entries.
    EXPECT_EQ(SegmentLegendText(slots[1]), "used entries (4)");
    // Integer division: 4 × 360 / 64 = 22, with the half degree dropped.
    EXPECT_EQ(slots[1].angle, 4 * 360 / 64);
    // The free segment takes the remainder, 360 − 22 = 338, so the two segments always close the
    // circle.
    EXPECT_EQ(slots[1].angle + slots[2].angle, 360);
    TCakeSegmentList bytes = ImageSegments(image);
    ASSERT_EQ(bytes.size(), 4u);
    // Used bytes are 41 blocks × 1024 = 41984.
    EXPECT_EQ(bytes[2].displayValue, std::to_string(41 * 1024));
    EXPECT_EQ(bytes[1].angle + bytes[2].angle + bytes[3].angle, 360);
}

TEST(DiskContent, SharedMgtSampleKeepsAllDirectoryAreas) {
    // The shared sample is skipped when absent, through REQUIRE_SAMPLES.
    fs::path path = fs::path(TAPELOOM_SHARED_TESTDATA) / "mgt" / "fuse_success.mgt";
    REQUIRE_SAMPLES(fs::exists(path), "mgt/fuse_success.mgt");
    TSpectrumFile file;
    trdostest::Read(file, ftMgt, ReadBytes(path));
    const Tcommondiskimage& image = ImageOf(file);
    TDiskContentModel model;
    ASSERT_TRUE(model.Fill(image));
    int row = RowNamed(model, "Success (Basic)");
    // On failure the message prints the first caption, to show how the MGT names came out.
    ASSERT_GE(row, 0) << model.Rows()[0].caption;
    EXPECT_TRUE(model.Rows()[static_cast<std::size_t>(row)].live);
    TRowUnits shown = model.SelectRow(row);
    EXPECT_FALSE(shown.areas.empty());
    // Units on this MGT image are 512-byte sectors, so every selected area is one sector long.
    for (const TByteArea& area : shown.areas)
        EXPECT_EQ(area.Count, 512);
    // Fixed areas stay: the browser shows unit areas after them.
    std::size_t yellow = 0;
    for (const TByteArea& area : model.FixedAreas())
        yellow += area.CellColor.red == 0xFF && area.CellColor.green == 0xFF;
    EXPECT_EQ(yellow, image.DirectorySections().size());
    // The disk must have at least one directory section, so the equality above cannot pass with
    // zero on both sides.
    EXPECT_GE(yellow, 1u);
}

// The status line's used size and blocks are the selected file's, and count
// exactly the units the grid marks for it: every row of real disks, and
// entries that name a unit twice or units past the disk's end.
int MarkedUnits(const TDiskContentModel& model) {
    // This counts over BlockCount(), the grid's full size, so the count includes any selected
    // cell, not just the units a row lists.
    int marked = 0;
    for (int n = 0; n < model.BlockCount(); ++n)
        marked += model.Appearance(n).selected;
    return marked;
}

// The expected status is built from a unit count times UnitSize. For example, 3 units × 256 gives
// "Used size: 768, Used blocks: 3". The cast to 64 bits keeps the product from overflowing an int.
std::string UsedText(const TDiskContentModel& model, const std::string& caption, int units) {
    return "Selected file: \"" + caption + "\",  Used size: " +
           std::to_string(static_cast<std::int64_t>(units) * model.UnitSize()) +
           ",  Used blocks: " + std::to_string(units);
}

TEST(DiskContent, StatusLineCountsTheUnitsTheGridMarks) {
    const std::pair<const char*, TFileTypeId> samples[] = {
        {"trd/zxtune_chimoran.trd", ftTrd},
        {"trd/sjasmplus_trd_savetrd3.trd", ftTrd},
        {"dsk/peer_libdsk_plus3.dsk", ftDsk},
        {"mgt/fuse_success.mgt", ftMgt},
    };
    // Every row of every sample is checked against the marked cells.
    for (const auto& [name, type] : samples) {
        fs::path path = fs::path(TAPELOOM_SHARED_TESTDATA) / name;
        REQUIRE_SAMPLES(fs::exists(path), name);
        TSpectrumFile file;
        trdostest::Read(file, type, ReadBytes(path));
        TDiskContentModel model;
        ASSERT_TRUE(model.Fill(ImageOf(file))) << name;
        int files = 0;
        for (std::size_t row = 0; row < model.Rows().size(); ++row) {
            const TDiskContentRow& entry = model.Rows()[row];
            // Rows without units, such as empty slots, have nothing to select and are skipped.
            if (entry.units.empty()) continue;
            TRowUnits shown = model.SelectRow(static_cast<int>(row));
            int marked = MarkedUnits(model);
            EXPECT_EQ(shown.status, UsedText(model, entry.caption, marked)) << name << " " << row;
            // Each marked unit yields exactly one byte area.
            EXPECT_EQ(shown.areas.size(), static_cast<std::size_t>(marked)) << name << " " << row;
            files += marked > 0;
        }
        // At least one row per sample must mark something, so the loop cannot pass without
        // checking anything.
        EXPECT_GT(files, 0) << name;
    }
}

TEST(DiskContent, UnitsPastTheEndOrGivenTwiceAreNotCounted) {
    // A TRD entry of 4 sectors from the disk's last sector on: only the
    // first of them is on the disk.
    TSpectrumFile file;
    ThreeSectorTrd(file);
    TByteBuffer trd = trdostest::Write(file, ftTrd);
    // The last sector's index is the image size in sectors minus one.
    const int lastSector = static_cast<int>(trd.size() / kTrdSectorSize) - 1;
    // In the first directory entry, byte 13 is the sector count, byte 14 is the first sector and
    // byte 15 is the first track, with 16 sectors per track. For example, with 2560 sectors,
    // sector 2559 is stored as sector 15 of track 159.
    trd[13] = 4;
    trd[14] = static_cast<std::uint8_t>(lastSector % 16);
    trd[15] = static_cast<std::uint8_t>(lastSector / 16);
    TSpectrumFile loaded;
    trdostest::Read(loaded, ftTrd, trd);
    TDiskContentModel trdModel;
    ASSERT_TRUE(trdModel.Fill(ImageOf(loaded)));
    // The entry still lists four units; only the grid marking and the status leave out the three
    // that fall past the end.
    ASSERT_EQ(trdModel.Rows()[0].units.size(), 4u);
    TRowUnits past = trdModel.SelectRow(0);
    EXPECT_EQ(MarkedUnits(trdModel), 1);
    EXPECT_EQ(past.status, UsedText(trdModel, trdModel.Rows()[0].caption, 1));

    // A +3 entry naming its block twice takes the block's room once; a free
    // slot's filler bytes (E5h, past the disk's last block) take none.
    TSpectrumFile disk;
    dsktest::NewDiskList(disk);
    dsktest::AddHeaderless(disk, "TWICE.BIN", dsktest::Pattern(600, 3));
    TByteBuffer dsk = dsktest::SaveDsk(disk);
    // Directory names are stored as eight padded name characters and three extension characters,
    // with no dot.
    const std::string name = "TWICE   BIN";
    // The match points at the name, which sits at byte 1 of the entry; the offset of 15 from there
    // reaches byte 16, the first allocation byte.
    auto entry = std::search(dsk.begin(), dsk.end(), name.begin(), name.end());
    ASSERT_NE(entry, dsk.end());
    constexpr std::ptrdiff_t kFirstAllocation = 15; // bytes 16.. of the entry, name at 1
    // The second allocation byte is set to the first, so the entry names one block twice.
    entry[kFirstAllocation + 1] = entry[kFirstAllocation];
    TSpectrumFile reread;
    dsktest::LoadDsk(reread, dsk);
    TDiskContentModel dskModel;
    ASSERT_TRUE(dskModel.Fill(ImageOf(reread)));
    int row = RowNamed(dskModel, "TWICE.BIN");
    ASSERT_GE(row, 0);
    TRowUnits twice = dskModel.SelectRow(row);
    EXPECT_EQ(twice.status, UsedText(dskModel, "TWICE.BIN", 1));
    EXPECT_EQ(twice.areas.size(), 1u);
    int empty = RowNamed(dskModel, "<empty>");
    ASSERT_GE(empty, 0);
    // An empty slot is listed with zero units, so its status shows size 0 and blocks 0.
    EXPECT_EQ(dskModel.SelectRow(empty).status, UsedText(dskModel, "<empty>", 0));
}

TEST(DiskContent, EmptyModelShowsNothing) {
    TDiskContentModel model;
    // A model that was never filled has no units, so every unit is dbnone and every click selects
    // nothing.
    EXPECT_EQ(model.Appearance(0).kind, dbnone);
    EXPECT_EQ(model.ClickUnit(3), -1);
    EXPECT_EQ(BlockContentCaption(12), "Block no. 12 ...");
}

TEST(DiskProperties, SegmentAnglesAreClampedAndSafe) {
    // The angle is part × 360 / whole. A whole of zero or below gives 0 instead of a division.
    EXPECT_EQ(SegmentAngle(64, 64), 360);
    EXPECT_EQ(SegmentAngle(0, 64), 0);
    EXPECT_EQ(SegmentAngle(5, 0), 0);
    EXPECT_EQ(SegmentAngle(5, -3), 0);
    // Too large for part * 360 in 64 bits: no overflow, still sensible.
    constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max() / 2;
    EXPECT_EQ(SegmentAngle(kHuge, kHuge), 360);
    // 3e9 is half of 6e9, so the angle is 180, computed without forming 3e9 × 360 in a way that
    // could overflow.
    EXPECT_EQ(SegmentAngle(3'000'000'000LL, 6'000'000'000LL), 180);
    TCakeSegmentData segment{"free image size (%S bytes)", {}, {}, 0, "12", true};
    // %S in the caption is replaced by the segment's displayValue.
    EXPECT_EQ(SegmentLegendText(segment), "free image size (12 bytes)");
    segment.displayValue.clear();
    // With an empty displayValue the caption is returned unchanged, placeholder included.
    EXPECT_EQ(SegmentLegendText(segment), "free image size (%S bytes)");
}

TEST(CakeGeometry, RimSideBandWedgesAndClamping) {
    TCakeGeometry cake({202, 120, 20, 20});
    EXPECT_DOUBLE_EQ(cake.Depth(), 20);
    EXPECT_DOUBLE_EQ(cake.RadiusX(), 100);
    EXPECT_DOUBLE_EQ(cake.RadiusY(), 39);
    // Angle 0 is at the top of the ellipse and angles grow clockwise around the centre (100, 39).
    // So 90 is the right edge at x = 200, and 180 is the bottom at y = 78.
    EXPECT_EQ(cake.TopRim(0), (TCakePoint{100, 0}));
    EXPECT_EQ(cake.TopRim(90), (TCakePoint{200, 39}));
    EXPECT_EQ(cake.TopRim(180), (TCakePoint{100, 78}));
    EXPECT_EQ(cake.TopRim(360), cake.TopRim(0));
    EXPECT_EQ(cake.TopRim(-90), cake.TopRim(270));
    // The bottom rim is the top rim moved down by the depth: 78 + 20 = 98.
    EXPECT_EQ(cake.BottomRim(180), (TCakePoint{100, 98}));
    // The top ellipse has one point per degree.
    EXPECT_EQ(cake.TopEllipse().size(), 360u);
    EXPECT_EQ(cake.SideBand().size(), 362u);

    EXPECT_TRUE(cake.Wedge(0, 0).empty());
    EXPECT_TRUE(cake.Wedge(0, -30).empty());
    // A 30-degree wedge has 31 rim points, from 10 to 40 inclusive, plus one more: 32.
    EXPECT_EQ(cake.Wedge(10, 30).size(), 32u);
    // The sweep is clamped to 360, giving 361 rim points plus one: 362, the same as the side band.
    EXPECT_EQ(cake.Wedge(0, std::numeric_limits<std::int64_t>::max()).size(), 362u);
    // Only the front half has a side; a segment in 270..360 or 0..90 has none.
    EXPECT_TRUE(cake.Side(280, 60).empty());
    EXPECT_TRUE(cake.Side(0, 90).empty());
    // Only the front half, 90 to 270, has a side. The segment from 60 to 120 overlaps it on
    // 90..120, which is 31 degrees, and needs points on both the top and bottom rims.
    EXPECT_EQ(cake.Side(60, 60).size(), 2u * 31);
    // The sweep is clamped to 360, so the overlap is 200..270: 71 degrees on each rim.
    EXPECT_EQ(cake.Side(200, std::numeric_limits<std::int64_t>::max()).size(), 2u * 71);
    EXPECT_TRUE(cake.Side(100, -20).empty());

    // Without a legend the cake takes the whole height.
    TCakeGeometry noLegend({202, 120, 0, 20});
    EXPECT_DOUBLE_EQ(noLegend.Depth(), 24);
    EXPECT_DOUBLE_EQ(noLegend.RadiusY(), (120 - 24) / 2.0 - 1);
}

TEST(DiskBlockGrid, CountRowsAndSelectionClamping) {
    TDiskBlockGridState grid;
    grid.SetBlockCount(0);
    // A block count of zero is raised to one.
    EXPECT_EQ(grid.BlockCount(), 1);
    grid.SetBlockCount(20);
    // Rows hold 16 units, so 20 units need 2 rows, and UnitAt(row, column) is row × 16 + column:
    // (1, 4) is 20 and (1, 15) is 31.
    EXPECT_EQ(grid.UnitRows(), 2);
    EXPECT_EQ(TDiskBlockGridState::UnitAt(1, 4), 20);
    EXPECT_EQ(TDiskBlockGridState::UnitAt(1, 15), 31);
    // Units run from 0 to 19, so 20 is outside the grid.
    EXPECT_FALSE(grid.Contains(20));
    grid.SetBlockCount(32);
    EXPECT_EQ(grid.UnitRows(), 2);

    // With no selection the maximum is min + count − 1 = 0 + 0 − 1 = −1.
    EXPECT_EQ(grid.SelectedMax(), -1);
    grid.SetSelectedMin(-5);
    EXPECT_EQ(grid.SelectedMin(), 0);
    grid.SetSelectedMin(10);
    grid.SetSelectedCount(100);
    // The count is clamped to the 32 − 10 = 22 units left from 10, so the maximum is 31.
    EXPECT_EQ(grid.SelectedCount(), 22);
    EXPECT_EQ(grid.SelectedMax(), 31);
    grid.SetSelectedMax(12);
    // A maximum of 12 from a minimum of 10 covers 3 units.
    EXPECT_EQ(grid.SelectedCount(), 3);
    grid.SetSelectedMax(std::numeric_limits<int>::min());
    // A maximum below the minimum gives a count of 0, never a negative one.
    EXPECT_EQ(grid.SelectedCount(), 0);
    grid.SetSelectedMax(std::numeric_limits<int>::max());
    EXPECT_EQ(grid.SelectedMax(), 31);
    grid.SetSelectedMin(40);
    // An out-of-range minimum is ignored rather than clamped, so 10 stays.
    EXPECT_EQ(grid.SelectedMin(), 10);
    EXPECT_TRUE(grid.InSelection(31));
    EXPECT_FALSE(grid.InSelection(9));
}
