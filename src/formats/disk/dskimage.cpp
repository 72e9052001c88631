// SPDX-License-Identifier: GPL-3.0-or-later
#include "dskimage.h"

#include <algorithm>

namespace {
// Lays a flat logical image over the DSK disk model: logical tracks in order, each track's sectors
// in logical order, all concatenated. Capacity, reserved size, block offsets, directory bytes and
// single blocks are all offsets into that one sequence. The reserved tracks come first and block 0
// starts right after them, so the directory occupies the first blocks. When the disk has no
// logical image, Capacity is zero and the image data is empty.
constexpr int kLogicalExtentSize = 16384;
constexpr int kNarrowBlockLimit = 256; // below this many units, block numbers take one byte
constexpr int kNarrowPerEntry = 16;
constexpr int kWidePerEntry = 8;
} // namespace

std::string DSKVariantText(int variant) {
    switch (variant) {
    case dvStandard:
        return "Standard DSK";
    case dvExtended:
        return "Extended DSK";
    default:
        return "Invalid";
    }
}

std::string TDSKImage::VariantText() const {
    return DSKVariantText(variant);
}

int TDSKImage::SectorsPerTrack() const {
    const TDSKTrack* first = disk.LogicalTrack(0);
    return first ? static_cast<int>(first->sectors.size()) : 0;
}

int TDSKImage::SectorSize() const {
    const TDSKTrack* first = disk.LogicalTrack(0);
    return first ? first->SectorSize() : 0;
}

std::int64_t TDSKImage::Capacity() const {
    std::int64_t total = 0;
    for (int t = 0; t < disk.LogicalTrackCount(); ++t)
        total += disk.LogicalTrack(t)->DataSize();
    return total;
}

int TDSKImage::TotalBlocks() const {
    return BlockSize() > 0 ? static_cast<int>(Capacity() / BlockSize()) : 0;
}

std::int64_t TDSKImage::ReservedSize(int kind) const {
    std::int64_t total = 0;
    // Reserved tracks beyond the disk are not counted. Only rskWithDirectory adds the directory;
    // any other kind gives the tracks alone.
    int count = std::min(ReservedTracks(), disk.LogicalTrackCount());
    for (int t = 0; t < count; ++t)
        total += disk.LogicalTrack(t)->DataSize();
    return kind == rskWithDirectory ? total + DirectorySize() : total;
}

int TDSKImage::DirectorySize() const {
    return specification.directoryBlocks * specification.blockSize;
}

std::vector<std::uint8_t> TDSKImage::GetImageData() const {
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(Capacity()));
    for (int t = 0; t < disk.LogicalTrackCount(); ++t)
        for (const TDSKSector* sector : disk.LogicalTrack(t)->LogicalOrder())
            data.insert(data.end(), sector->data.begin(), sector->data.end());
    return data;
}

bool TDSKImage::SetImageData(std::span<const std::uint8_t> data) {
    // The data must match the capacity exactly. It is spread back in the same order GetImageData
    // produces, and each sector keeps its size.
    if (static_cast<std::int64_t>(data.size()) != Capacity()) return false;
    std::size_t position = 0;
    for (int t = 0; t < disk.LogicalTrackCount(); ++t)
        for (TDSKSector* sector : disk.LogicalTrack(t)->LogicalOrder()) {
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(position), sector->data.size(),
                        sector->data.begin());
            position += sector->data.size();
        }
    changed = true;
    return true;
}

std::vector<std::uint8_t> TDSKImage::GetDirectoryData() const {
    std::vector<std::uint8_t> data = GetImageData();
    // With one reserved track of nine 512-byte sectors and two 1024-byte blocks, the directory is
    // bytes 4608 to 6655. The result is empty when there is no directory or it runs past the
    // image.
    std::int64_t start = ReservedSize(rskShown);
    std::int64_t size = DirectorySize();
    if (size <= 0 || start + size > static_cast<std::int64_t>(data.size())) return {};
    return std::vector<std::uint8_t>(data.begin() + start, data.begin() + start + size);
}

Tdisksections TDSKImage::DirectorySections() const {
    return {{ReservedSize(rskShown), DirectorySize(), 0, specification.directoryBlocks}};
}

Tdisksections TDSKImage::ReservedSections() const {
    return {{0, ReservedSize(rskShown), 0, 0}};
}

std::int64_t TDSKImage::BlockOffset(int block) const {
    // There is no bounds check here: block 3 of 1024 bytes after a 4608-byte reserved area starts
    // at 7680.
    return ReservedSize(rskShown) + static_cast<std::int64_t>(block) * BlockSize();
}

bool TDSKImage::GetBlock(int block, std::vector<std::uint8_t>& out) const {
    std::int64_t start = BlockOffset(block);
    if (block < 0 || BlockSize() < 1 || start + BlockSize() > Capacity()) return false;
    // Walks the sectors instead of building the whole logical image for one unit.
    out.clear();
    out.reserve(static_cast<std::size_t>(BlockSize()));
    std::int64_t end = start + BlockSize();
    std::int64_t position = 0;
    for (int t = 0; t < disk.LogicalTrackCount() && position < end; ++t) {
        const TDSKTrack* track = disk.LogicalTrack(t);
        // Whole tracks that end at or before the start are skipped by their size alone; after
        // that, each sector contributes only its overlap with the block.
        if (position + track->DataSize() <= start) {
            position += track->DataSize();
            continue;
        }
        for (const TDSKSector* sector : track->LogicalOrder()) {
            auto size = static_cast<std::int64_t>(sector->data.size());
            std::int64_t from = std::max(start, position);
            std::int64_t to = std::min(end, position + size);
            if (from < to)
                out.insert(out.end(), sector->data.begin() + (from - position),
                           sector->data.begin() + (to - position));
            position += size;
        }
    }
    return true;
}

TDSKDirectoryLayout TDSKImage::DirectoryLayout() const {
    TDSKDirectoryLayout layout;
    layout.blockSize = BlockSize();
    layout.directoryBlocks = specification.directoryBlocks;
    if (layout.blockSize > 0)
        layout.dataBlocks =
            static_cast<int>((Capacity() - ReservedSize(rskShown)) / layout.blockSize);
    // cpmtools and CP/M decide the width from the units of the data area.
    layout.wideNumbers = layout.dataBlocks >= kNarrowBlockLimit;
    layout.blocksPerEntry = layout.wideNumbers ? kWidePerEntry : kNarrowPerEntry;
    layout.extentMask =
        std::max(0, layout.blocksPerEntry * layout.blockSize / kLogicalExtentSize - 1);
    return layout;
}
