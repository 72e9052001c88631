// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// +3/CPC DSK images: the standard ("MV - CPC") and extended ("EXTENDED CPC DSK
// File") containers of 256-byte disk and track information blocks followed by
// sector data, read through the disk format record of the first sector (as
// +3DOS and CP/M write it) and a CP/M directory.

#include "commondiskimage.h"
#include "dskdisk.h"
#include "dskspecification.h"

#include <string>
#include <string_view>

// The first bytes of the two container variants.
inline constexpr std::string_view kStandardDskSignature = "MV - CPC";
inline constexpr std::string_view kExtendedDskSignature = "EXTENDED CPC DSK File";

enum TDSKVariant : int {
    dvStandard = 0,
    dvExtended = 1,
    dvInvalid = 2,
};

inline constexpr const char* kDSKCreator = "Loom-Works";

// The directory layout CP/M derives from the geometry.
struct TDSKDirectoryLayout {
    int blockSize = 0;
    int dataBlocks = 0;       // allocation units of the data area (directory included)
    bool wideNumbers = false; // 16-bit block numbers, 8 per entry; else 8-bit, 16 per entry
    int blocksPerEntry = 16;
    int extentMask = 0; // logical 16 KB extents per entry, minus one
    int directoryBlocks = 0;
};

class TDSKImage : public Tcommondiskimage {
  public:
    TDSKDisk disk;
    TDSKSpecification specification;
    std::string creator = kDSKCreator;
    int variant = dvExtended;
    bool corrupt = false; // the container is cut short or breaks its own limits
    bool changed = false;
    // Files of the directory with units that lie outside the image data.
    int filesWithMissingUnits = 0;

    std::string LoadedText() const override { return "DSK-image loaded"; }
    std::unique_ptr<Tcommondiskimage> Clone() const override {
        return std::make_unique<TDSKImage>(*this);
    }

    TDiskCode LoadImage(std::span<const std::uint8_t> bytes) override;
    TDiskCode SaveImage(std::vector<std::uint8_t>& out) const override;
    std::vector<std::uint8_t> GetImageData() const override;
    bool SetImageData(std::span<const std::uint8_t> data) override;
    void ReadDirectory() override;

    int Sides() const override { return static_cast<int>(disk.sides.size()); }
    int TracksPerSide() const override { return disk.TrackCount(); }
    int SectorsPerTrack() const override;
    int SectorSize() const override;
    int BlockSize() const override { return specification.blockSize; }
    int TotalBlocks() const override;
    std::int64_t Capacity() const override;
    int ReservedTracks() const override { return specification.reservedTracks; }
    std::int64_t ReservedSize(int kind) const override;
    int ReservedBlocks() const override { return specification.directoryBlocks; }
    int DirectorySize() const override;
    std::vector<std::uint8_t> GetDirectoryData() const override;
    int DirectoryEntries() const override { return DirectorySize() / DirectoryEntrySize(); }
    int DirectoryEntrySize() const override { return 32; }
    Tdisksections DirectorySections() const override;
    Tdisksections ReservedSections() const override;
    bool GetBlock(int block, std::vector<std::uint8_t>& out) const override;
    std::int64_t BlockOffset(int block) const override;
    TDirectoryEntryDescription DescribeEntry(std::span<const std::uint8_t> directory,
                                             int slot) const override;
    std::string FormatText() const override { return FormatTypeText(specification.formatType); }

    std::string VariantText() const;
    TDSKDirectoryLayout DirectoryLayout() const;
    // Re-reads the disk format record from the first sector.
    void UpdateSpecification() { specification = ReadSpecification(disk); }
    // Whether opening the image must warn that files are missing data.
    bool Damaged() const override { return corrupt || filesWithMissingUnits > 0; }
};

std::string DSKVariantText(int variant); // "Standard DSK", "Extended DSK", "Invalid"
