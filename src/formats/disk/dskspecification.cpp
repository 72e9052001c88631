// SPDX-License-Identifier: GPL-3.0-or-later
#include "dskspecification.h"

#include <array>

namespace {

// Reads, writes and derives the 16-byte disk format record, and formats blank disks.
// ReadSpecification trusts the record in the first sector only when its fields stay in range;
// otherwise it guesses the format from that sector's ID. FormatSpecificationFor and
// SpecificationOf turn a format type into formatting parameters and into the record those
// parameters imply. FormatDisk builds every track from the parameters and writes the record only
// for the two +3 types. kFormatTexts is indexed by TDSKFormatType.
constexpr int kMaxSpecSectorSize = 512;
constexpr int kMaxSpecBlockSize = 2048;
constexpr int kRecordSize = 128;
constexpr std::uint8_t kCpcSystemFirstId = 0x41;
constexpr std::uint8_t kCpcDataFirstId = 0xC1;
constexpr std::uint8_t kDoubleTrackBit = 0x80;
constexpr int kDoubleTrackLimit = 50;

constexpr std::array<const char*, 6> kFormatTexts = {
    "Amstrad PCW/Spectrum +3 (single-sided)", "Amstrad CPC (system-formatted)",
    "Amstrad CPC (data-formatted)",           "Amstrad PCW/Spectrum +3 (double-sided)",
    "Amstrad PCW/Spectrum +3 (assumed)",      "Unknown"};

// Floor of the base-2 logarithm: 512 gives 9, 1000 gives 9, and 0 or 1 give 0.
int Log2(int value) {
    int power = 0;
    while (value > 1) {
        value >>= 1;
        ++power;
    }
    return power;
}

const TDSKSector* FirstSector(const TDSKDisk& disk) {
    // Takes the first sector in logical order of side 0's first track, which is the lowest ID when
    // the IDs are contiguous.
    if (disk.sides.empty() || disk.sides[0].tracks.empty()) return nullptr;
    auto order = disk.sides[0].tracks[0].LogicalOrder();
    return order.empty() ? nullptr : order.front();
}

} // namespace

std::string FormatTypeText(int formatType) {
    // Out-of-range types, negative ones included, read as "Unknown".
    if (formatType < 0 || formatType >= static_cast<int>(kFormatTexts.size()))
        return kFormatTexts.back();
    return kFormatTexts[static_cast<std::size_t>(formatType)];
}

int FormatTypeOfText(std::string_view text) {
    for (std::size_t i = 0; i < kFormatTexts.size(); ++i)
        if (text == kFormatTexts[i]) return static_cast<int>(i);
    return -1;
}

TDSKSpecification ReadSpecification(const TDSKDisk& disk) {
    TDSKSpecification spec;
    const TDSKSector* first = FirstSector(disk);
    if (!first) return spec; // no sectors: not recognised
    std::array<std::uint8_t, kSpecificationSize> b{};
    // A sector shorter than 16 bytes is zero-padded here, but it then fails the length test below.
    for (std::size_t i = 0; i < b.size() && i < first->data.size(); ++i)
        b[i] = first->data[i];
    // The check accepts types 0-3 only, sidedness 0-2, a sector shift of at most 2 (128-512 bytes)
    // and a block shift of at most 4 (128-2048 bytes). Types 4 and 5 are therefore never taken
    // from disk.
    bool valid = b[0] < 4 && (b[1] & 3) < 3 && b[4] <= Log2(kMaxSpecSectorSize) - 7 &&
                 b[6] <= Log2(kMaxSpecBlockSize / kRecordSize) && first->data.size() >= b.size();
    if (valid) {
        spec.formatType = b[0];
        spec.sidedness = b[1] & 3;
        spec.doubleTrack = (b[1] & kDoubleTrackBit) != 0;
        spec.tracksPerSide = b[2];
        spec.sectorsPerTrack = b[3];
        // Byte 4 = 2 gives 128 << 2 = 512, and byte 6 = 3 gives a 1024-byte block.
        spec.sectorSize = kRecordSize << b[4];
        spec.reservedTracks = b[5];
        spec.blockSize = kRecordSize << b[6];
        spec.directoryBlocks = b[7];
        spec.readWriteGap = b[8];
        spec.formatGap = b[9];
        spec.fiddleByte = b[15];
        return spec;
    }
    TDSKFormatSpecification format;
    // A blank CPC-formatted disk filled with 0xE5 fails the check because byte 0 is 0xE5, so its
    // first ID of 0x41 or 0xC1 picks the CPC format. Any other ID gives +3 defaults marked as
    // assumed.
    if (first->R == kCpcSystemFirstId)
        format = FormatSpecificationFor(dftCpcSystem);
    else if (first->R == kCpcDataFirstId)
        format = FormatSpecificationFor(dftCpcData);
    else
        format = FormatSpecificationFor(dftPlus3Single);
    spec = SpecificationOf(format);
    if (format.formatType == dftPlus3Single) spec.formatType = dftPlus3Assumed;
    return spec;
}

void WriteSpecification(const TDSKSpecification& s, std::span<std::uint8_t> bytes) {
    if (bytes.size() < kSpecificationSize) return;
    // The assumed type is written as 0, so reading the record back gives the single-sided +3 type.
    bytes[0] = static_cast<std::uint8_t>(s.formatType == dftPlus3Assumed ? 0 : s.formatType);
    bytes[1] = static_cast<std::uint8_t>((s.sidedness & 3) | (s.doubleTrack ? kDoubleTrackBit : 0));
    bytes[2] = static_cast<std::uint8_t>(s.tracksPerSide);
    bytes[3] = static_cast<std::uint8_t>(s.sectorsPerTrack);
    // Sizes round down to a power of two: a 512-byte sector gives 9 - 7 = 2, and a 1024-byte block
    // gives Log2(8) = 3.
    bytes[4] = static_cast<std::uint8_t>(Log2(s.sectorSize) - 7);
    bytes[5] = static_cast<std::uint8_t>(s.reservedTracks);
    bytes[6] = static_cast<std::uint8_t>(Log2(s.blockSize / kRecordSize));
    bytes[7] = static_cast<std::uint8_t>(s.directoryBlocks);
    bytes[8] = static_cast<std::uint8_t>(s.readWriteGap);
    bytes[9] = static_cast<std::uint8_t>(s.formatGap);
    for (std::size_t i = 10; i < 15; ++i)
        bytes[i] = 0;
    bytes[15] = s.fiddleByte;
}

TDSKFormatSpecification FormatSpecificationFor(int formatType) {
    TDSKFormatSpecification format;
    // The assumed type formats as single-sided +3. Types not in the switch keep every default of
    // the struct.
    format.formatType = formatType == dftPlus3Assumed ? dftPlus3Single : formatType;
    switch (format.formatType) {
    case dftCpcSystem:
        format.firstSectorId = kCpcSystemFirstId;
        format.reservedTracks = 2;
        break;
    case dftCpcData:
        format.firstSectorId = kCpcDataFirstId;
        format.reservedTracks = 0;
        break;
    case dftPlus3Double:
        format.sidedness = dsdAlternate;
        format.tracksPerSide = 80;
        format.directoryBlocks = 4;
        format.blockSize = 2048;
        break;
    default:
        break;
    }
    return format;
}

TDSKSpecification SpecificationOf(const TDSKFormatSpecification& format) {
    TDSKSpecification spec;
    spec.formatType = format.formatType;
    // Successive and out-and-back both map to 2. doubleTrack is set above 50 tracks per side, so
    // 80 tracks set it and 40 do not.
    spec.sidedness = format.sidedness == dsdSingle ? 0 : (format.sidedness == dsdAlternate ? 1 : 2);
    spec.doubleTrack = format.tracksPerSide > kDoubleTrackLimit;
    spec.tracksPerSide = format.tracksPerSide;
    spec.sectorsPerTrack = format.sectorsPerTrack;
    spec.sectorSize = format.sectorSize;
    spec.reservedTracks = format.reservedTracks;
    spec.blockSize = format.blockSize;
    spec.directoryBlocks = format.directoryBlocks;
    spec.readWriteGap = format.readWriteGap;
    spec.formatGap = format.formatGap;
    return spec;
}

namespace {

// Sector IDs by position: each next ID lies interleave positions further on,
// skipping positions already taken in the direction of the interleave.
std::vector<int> SectorIds(const TDSKFormatSpecification& format) {
    int count = format.sectorsPerTrack;
    std::vector<int> ids(static_cast<std::size_t>(count), -1);
    // Interleave 0 counts as 1, and a negative interleave steps and skips backwards. With 9
    // sectors, interleave 2 and first ID 1, the positions get 1,6,2,7,3,8,4,9,5. With 8 sectors,
    // the fifth ID finds position 0 taken and moves to 1, giving 1,5,2,6,3,7,4,8.
    int step = format.interleave == 0 ? 1 : format.interleave;
    int direction = step > 0 ? 1 : -1;
    int position = 0;
    for (int n = 0; n < count; ++n) {
        while (ids[static_cast<std::size_t>(position)] >= 0)
            position = ((position + direction) % count + count) % count;
        ids[static_cast<std::size_t>(position)] = format.firstSectorId + n;
        position = ((position + step) % count + count) % count;
    }
    return ids;
}

int LogicalTrackNumber(const TDSKFormatSpecification& format, int cylinder, int side) {
    // Alternate interleaves the sides (cylinder 3, side 1 is 7), and successive places side 1
    // after all of side 0. Out-and-back runs side 1 in reverse: with 40 tracks, cylinder 0 on side
    // 1 is 79 and cylinder 39 is 40.
    switch (format.sidedness) {
    case dsdAlternate:
        return cylinder * format.Sides() + side;
    case dsdSuccessive:
        return format.tracksPerSide * side + cylinder;
    case dsdOutAndBack:
        return side == 0 ? cylinder : 2 * format.tracksPerSide - 1 - cylinder;
    default:
        return cylinder;
    }
}

} // namespace

TDSKDisk FormatDisk(const TDSKFormatSpecification& format) {
    TDSKDisk disk;
    // The IDs are computed once and repeated on every track, and a 512-byte size gives code 2.
    std::vector<int> ids = SectorIds(format);
    auto code = static_cast<std::uint8_t>(SectorSizeCodeOf(format.sectorSize));
    for (int side = 0; side < format.Sides(); ++side) {
        TDSKSide diskSide;
        diskSide.side = side;
        for (int cylinder = 0; cylinder < format.tracksPerSide; ++cylinder) {
            TDSKTrack track;
            track.cylinder = cylinder;
            track.side = side;
            track.logical = LogicalTrackNumber(format, cylinder, side);
            track.gap3 = static_cast<std::uint8_t>(format.formatGap);
            track.filler = format.filler;
            track.sizeCode = code;
            for (int position = 0; position < format.sectorsPerTrack; ++position) {
                TDSKSector sector;
                sector.position = position;
                sector.C = static_cast<std::uint8_t>(cylinder);
                sector.H = static_cast<std::uint8_t>(side);
                sector.R = static_cast<std::uint8_t>(ids[static_cast<std::size_t>(position)]);
                sector.N = code;
                sector.data.assign(static_cast<std::size_t>(format.sectorSize), format.filler);
                track.sectors.push_back(std::move(sector));
            }
            diskSide.tracks.push_back(std::move(track));
        }
        disk.sides.push_back(std::move(diskSide));
    }
    bool carriesSpecification =
        format.formatType == dftPlus3Single || format.formatType == dftPlus3Double;
    // The record goes into the lowest-ID sector of side 0's first track, and WriteSpecification
    // leaves it out if that sector holds fewer than 16 bytes.
    if (carriesSpecification && !disk.sides.empty() && !disk.sides[0].tracks.empty()) {
        auto order = disk.sides[0].tracks[0].LogicalOrder();
        if (!order.empty()) WriteSpecification(SpecificationOf(format), order.front()->data);
    }
    return disk;
}
