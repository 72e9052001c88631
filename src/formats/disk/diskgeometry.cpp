// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskgeometry.h"

#include "model/textnumbers.h"

#include <array>

namespace {

// Content of 65536 bytes or more takes the extended data types; 65535 bytes still takes a standard
// one.
constexpr std::size_t kLargeContent = 65536;

// The values of the first block of a type, or nothing.
std::optional<TBlockValues> FirstValues(const TSpectrumFile& file, TBlockTypeId type) {
    // Searches from block 0, so only the first block of the type counts; a later one is never
    // read.
    int index = file.FindBlockOfType(0, type);
    if (index < 0) return std::nullopt;
    TBlockValuesResult result = file.GetBlockValues(index);
    if (!result.ok) return std::nullopt;
    return result.values;
}

// An index past the block's values gives nothing, which ReadGeometryBlocks treats as missing
// geometry.
std::optional<std::int64_t> NumberAt(const TBlockValues& values, std::size_t index) {
    if (index >= values.size()) return std::nullopt;
    return ParseDecimal(values[index]);
}

bool FitsInt(std::int64_t value) {
    // Rejects negatives and anything above the int range, so every later static_cast<int> keeps
    // its value; -1 fails here.
    return value >= 0 && value <= 0x7FFFFFFF;
}

} // namespace

TDiskGeometry GeometryOf(const Tcommondiskimage& image) {
    TDiskGeometry geometry;
    geometry.formatText = image.FormatText();
    geometry.sides = image.Sides();
    geometry.tracksPerSide = image.TracksPerSide();
    geometry.sectorsPerTrack = image.SectorsPerTrack();
    geometry.sectorSize = image.SectorSize();
    geometry.blockSize = image.BlockSize();
    geometry.totalBlocks = image.TotalBlocks();
    // Takes the reserved size in its shown kind, the same value that AddGeometryBlocks writes into
    // the reserved block.
    geometry.reservedSize = image.ReservedSize(rskShown);
    geometry.reservedTracks = image.ReservedTracks();
    geometry.directorySize = image.DirectorySize();
    geometry.directoryEntries = image.DirectoryEntries();
    return geometry;
}

bool SameGeometry(const TDiskGeometry& a, const TDiskGeometry& b) {
    // Total blocks and directory entries are not compared, so two geometries that differ only
    // there count as the same.
    return a.formatText == b.formatText && a.sides == b.sides &&
           a.tracksPerSide == b.tracksPerSide && a.sectorsPerTrack == b.sectorsPerTrack &&
           a.sectorSize == b.sectorSize && a.blockSize == b.blockSize &&
           a.reservedSize == b.reservedSize && a.reservedTracks == b.reservedTracks &&
           a.directorySize == b.directorySize;
}

void AddGeometryBlocks(TSpectrumFile& file, const Tcommondiskimage& image) {
    TDiskGeometry g = GeometryOf(image);
    // The order of values in each block is the one ReadGeometryBlocks expects: the sectors block
    // holds sectors per track, then sector size.
    file.AddItem(btDiskFormatType, false, {g.formatText});
    file.AddItem(btDiskFormatSides, true, {g.sides});
    file.AddItem(btDiskFormatTracks, true, {g.tracksPerSide});
    file.AddItem(btDiskFormatSectors, true, {g.sectorsPerTrack, g.sectorSize});
    file.AddItem(btDiskSpecificationBlocks, true, {g.blockSize, g.totalBlocks});
    file.AddItem(btDiskSpecificationReserved, true, {g.reservedSize, g.reservedTracks});
    file.AddItem(btDiskSpecificationFat, true, {g.directorySize, g.directoryEntries});
    if (!image.volumeLabel.empty()) file.AddItem(btVolumeLabel, false, {image.volumeLabel});
}

std::optional<TDiskGeometry> ReadGeometryBlocks(const TSpectrumFile& file) {
    auto format = FirstValues(file, btDiskFormatType);
    auto sides = FirstValues(file, btDiskFormatSides);
    auto tracks = FirstValues(file, btDiskFormatTracks);
    auto sectors = FirstValues(file, btDiskFormatSectors);
    auto blocks = FirstValues(file, btDiskSpecificationBlocks);
    auto reserved = FirstValues(file, btDiskSpecificationReserved);
    auto directory = FirstValues(file, btDiskSpecificationFat);
    // All seven blocks must exist; a format block with no values is rejected too, which keeps the
    // later (*format)[0] in range.
    if (!format || !sides || !tracks || !sectors || !blocks || !reserved || !directory ||
        format->empty())
        return std::nullopt;
    // The ten numbers in block order: sides, tracks, sectors and sector size, block size and total
    // blocks, reserved size and tracks, directory size and entries.
    std::array<std::optional<std::int64_t>, 10> numbers = {
        NumberAt(*sides, 0),    NumberAt(*tracks, 0),   NumberAt(*sectors, 0),
        NumberAt(*sectors, 1),  NumberAt(*blocks, 0),   NumberAt(*blocks, 1),
        NumberAt(*reserved, 0), NumberAt(*reserved, 1), NumberAt(*directory, 0),
        NumberAt(*directory, 1)};
    for (const auto& number : numbers)
        if (!number || !FitsInt(*number)) return std::nullopt;
    TDiskGeometry g;
    g.formatText = (*format)[0];
    g.sides = static_cast<int>(*numbers[0]);
    g.tracksPerSide = static_cast<int>(*numbers[1]);
    g.sectorsPerTrack = static_cast<int>(*numbers[2]);
    g.sectorSize = static_cast<int>(*numbers[3]);
    g.blockSize = static_cast<int>(*numbers[4]);
    g.totalBlocks = static_cast<int>(*numbers[5]);
    // The 64-bit field still holds at most the int maximum, since FitsInt checked it.
    g.reservedSize = *numbers[6];
    g.reservedTracks = static_cast<int>(*numbers[7]);
    g.directorySize = static_cast<int>(*numbers[8]);
    g.directoryEntries = static_cast<int>(*numbers[9]);
    // Only block size and directory size must be at least 1; zero sides, tracks or entries still
    // pass.
    if (g.blockSize < 1 || g.directorySize < 1) return std::nullopt;
    return g;
}

TBlockTypeId DiskDataBlockType(std::uint8_t state, std::size_t length) {
    bool large = length >= kLargeContent;
    // Example: a fragment of 70000 bytes gives btExtendedFragmentData; any state other than
    // dfsFragment is typed as complete data.
    if (state == dfsFragment) return large ? btExtendedFragmentData : btFragmentData;
    return large ? btExtendedData : btStandardData;
}

bool IsFragmentDataType(TBlockTypeId type) {
    // Both fragment types, standard and extended, count as fragment data.
    return type == btFragmentData || type == btExtendedFragmentData;
}
