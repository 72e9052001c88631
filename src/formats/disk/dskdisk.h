// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The physical side of a +3/CPC DSK image: sides of tracks of sectors, each
// sector with its ID field, status bytes and data, as the container holds them.

#include <cstdint>
#include <span>
#include <vector>

// Sector size code N: 128 << N, except that the largest code means 6144 bytes.
inline constexpr int kLargestSectorSizeCode = 6;
int SectorSizeOfCode(int code); // codes above 6 count as 6
// The smallest code whose size is at least size, 6 at most.
int SectorSizeCodeOf(int size);

struct TDSKSector {
    int position = 0; // in the track as stored
    std::uint8_t C = 0, H = 0, R = 0, N = 0, ST1 = 0, ST2 = 0;
    std::vector<std::uint8_t> data;
};

struct TDSKTrack {
    int cylinder = 0;
    int side = 0;
    int logical = 0;
    std::uint8_t gap3 = 0x4E;
    std::uint8_t filler = 0xE5;
    std::uint8_t sizeCode = 2; // the track's default sector size code
    // Bytes 18-19 of the track information block, which emulators use to
    // pick the controller's data rate and FM/MFM; 0 is "unknown".
    std::uint8_t dataRate = 0;
    std::uint8_t recordingMode = 0;
    std::vector<TDSKSector> sectors;

    // A sector's byte; beyond its data the track's filler byte.
    std::uint8_t SectorByte(const TDSKSector& sector, std::size_t index) const;
    // Grows (with the filler byte) or cuts a sector's data.
    void ResizeSector(TDSKSector& sector, std::size_t size) const;
    int DataSize() const;   // all sectors' data
    int SectorSize() const; // the largest sector's data
    // Sectors in ascending R when their IDs are distinct and contiguous,
    // otherwise as stored.
    std::vector<const TDSKSector*> LogicalOrder() const;
    std::vector<TDSKSector*> LogicalOrder();
};

struct TDSKSide {
    int side = 0;
    std::vector<TDSKTrack> tracks;
};

struct TDSKDisk {
    std::vector<TDSKSide> sides;

    int TrackCount() const; // per side (the first side's)
    // Logical track n is side n mod sides, cylinder n div sides; nullptr outside.
    const TDSKTrack* LogicalTrack(int n) const;
    TDSKTrack* LogicalTrack(int n);
    int LogicalTrackCount() const;
    // One side, or two with equal track counts: the only shapes with a logical image.
    bool HasLogicalImage() const;
};
