// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The information blocks that describe a disk's geometry (types 145-151 and
// the volume label 105), read back by the writers, and the typing of the data
// blocks of disk files.

#include "commondiskimage.h"
#include "model/spectrumfile.h"

#include "model/blocktypes.h"

#include <cstdint>
#include <optional>
#include <string>

struct TDiskGeometry {
    std::string formatText;
    int sides = 0;
    int tracksPerSide = 0;
    int sectorsPerTrack = 0;
    int sectorSize = 0;
    int blockSize = 0;
    int totalBlocks = 0;
    std::int64_t reservedSize = 0;
    int reservedTracks = 0;
    int directorySize = 0;
    int directoryEntries = 0;
};

TDiskGeometry GeometryOf(const Tcommondiskimage& image);
// Format, sides, tracks, sectors, sector size, block size, reserved size,
// reserved tracks and directory size all equal.
bool SameGeometry(const TDiskGeometry& a, const TDiskGeometry& b);

// Appends the geometry group (145-151), then a volume label block when the image has a label.
void AddGeometryBlocks(TSpectrumFile& file, const Tcommondiskimage& image);
// The geometry from the first blocks of each kind; nothing when one is missing
// or holds a block size or directory size below 1 or negative reserved values.
std::optional<TDiskGeometry> ReadGeometryBlocks(const TSpectrumFile& file);

// 18/142 for a complete file, 22/143 for a fragment, by whether the content reaches 64 KB.
TBlockTypeId DiskDataBlockType(std::uint8_t state, std::size_t length);
bool IsFragmentDataType(TBlockTypeId type);
