// SPDX-License-Identifier: GPL-3.0-or-later
#include "dskdisk.h"

#include <algorithm>
#include <utility>

namespace {
// Derives sector sizes from size codes and back, and gives the disk model of sides, tracks and
// sectors its logical views. A track's sectors are read in ascending ID order only when the IDs
// form an unbroken run. A disk maps a linear logical track number onto alternating sides, and
// offers that view only for one side or for two sides of equal length. The non-const overloads
// reuse the const ones and cast the result, which holds because they run on a non-const object.
constexpr int kLargestSectorSize = 6144;
constexpr int kSmallestSectorSize = 128;
} // namespace

int SectorSizeOfCode(int code) {
    // Any code from 6 up gives 6144. Negative codes count as 0, so -1 gives 128 and 2 gives 128 <<
    // 2 = 512.
    if (code >= kLargestSectorSizeCode) return kLargestSectorSize;
    return kSmallestSectorSize << std::max(0, code);
}

int SectorSizeCodeOf(int size) {
    // Only codes 0-5 are tried. A size of 512 gives code 2, and 5000 gives 6 because code 5 holds
    // only 4096; any size of 128 or less gives 0.
    for (int code = 0; code < kLargestSectorSizeCode; ++code)
        if (SectorSizeOfCode(code) >= size) return code;
    return kLargestSectorSizeCode;
}

std::uint8_t TDSKTrack::SectorByte(const TDSKSector& sector, std::size_t index) const {
    return index < sector.data.size() ? sector.data[index] : filler;
}

void TDSKTrack::ResizeSector(TDSKSector& sector, std::size_t size) const {
    sector.data.resize(size, filler);
}

int TDSKTrack::DataSize() const {
    int total = 0;
    for (const TDSKSector& sector : sectors)
        total += static_cast<int>(sector.data.size());
    return total;
}

int TDSKTrack::SectorSize() const {
    int largest = 0;
    for (const TDSKSector& sector : sectors)
        largest = std::max(largest, static_cast<int>(sector.data.size()));
    return largest;
}

std::vector<const TDSKSector*> TDSKTrack::LogicalOrder() const {
    std::vector<const TDSKSector*> order;
    for (const TDSKSector& sector : sectors)
        order.push_back(&sector);
    std::vector<const TDSKSector*> sorted = order;
    std::sort(sorted.begin(), sorted.end(),
              [](const TDSKSector* a, const TDSKSector* b) { return a->R < b->R; });
    // A gap or a duplicate keeps the stored order: IDs 1,6,2,7,3 sort to 1,2,3,6,7, which has a
    // gap. Zero or one sector trivially counts as contiguous.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i]->R != sorted[i - 1]->R + 1) return order;
    return sorted;
}

std::vector<TDSKSector*> TDSKTrack::LogicalOrder() {
    std::vector<TDSKSector*> order;
    for (const TDSKSector* sector : std::as_const(*this).LogicalOrder())
        order.push_back(const_cast<TDSKSector*>(sector));
    return order;
}

int TDSKDisk::TrackCount() const {
    return sides.empty() ? 0 : static_cast<int>(sides.front().tracks.size());
}

const TDSKTrack* TDSKDisk::LogicalTrack(int n) const {
    if (sides.empty() || n < 0) return nullptr;
    // With two sides, n = 5 is side 1, cylinder 2.
    const TDSKSide& side = sides[static_cast<std::size_t>(n) % sides.size()];
    std::size_t cylinder = static_cast<std::size_t>(n) / sides.size();
    return cylinder < side.tracks.size() ? &side.tracks[cylinder] : nullptr;
}

TDSKTrack* TDSKDisk::LogicalTrack(int n) {
    return const_cast<TDSKTrack*>(std::as_const(*this).LogicalTrack(n));
}

int TDSKDisk::LogicalTrackCount() const {
    return HasLogicalImage() ? TrackCount() * static_cast<int>(sides.size()) : 0;
}

bool TDSKDisk::HasLogicalImage() const {
    if (sides.size() == 1) return true;
    return sides.size() == 2 && sides[0].tracks.size() == sides[1].tracks.size();
}
