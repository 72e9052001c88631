// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TRD file: the raw image of a whole TR-DOS disk, 16 sectors of 256 bytes
// per track, with the catalogue in sectors 0-7 of track 0 and the system
// sector (disk kind, free space, label) in sector 8.

#include "commondiskimage.h"
#include "trdfile.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

inline constexpr std::size_t kTrdSystemSectorOffset = 0x800;
inline constexpr std::size_t kTrdMinimumSize = kTrdSystemSectorOffset + kTrDosSectorSize;
inline constexpr int kTrdSectorsPerTrack = 16;
inline constexpr int kTrdCatalogueEntries = 128;
inline constexpr int kTrdCatalogueEntrySize = 16;

enum TTrdSystemOffset : std::size_t {
    tsoFirstFreeSector = 0xE1,
    tsoFirstFreeTrack = 0xE2,
    tsoDiskType = 0xE3,
    tsoFileCount = 0xE4,
    tsoFreeSectors = 0xE5,
    tsoIdentification = 0xE7,
    tsoSpaces = 0xEA,
    tsoDeletedCount = 0xF4,
    tsoLabel = 0xF5,
};
inline constexpr std::uint8_t kTrDosIdentification = 0x10;
inline constexpr std::size_t kTrdLabelSize = 8;
inline constexpr std::size_t kTrdSpaceCount = 9;

struct TTrdKind {
    int kind = 0;
    std::uint8_t typeByte = 0;
    int sides = 0;
    int tracks = 0;
    const char* formatText = "Unknown";
};
// Kinds 1-4 by the type byte 16h-19h; kind 0 otherwise.
TTrdKind TrdKindOfType(std::uint8_t typeByte);
TTrdKind TrdKindOfText(const std::string& formatText);
TTrdKind TrdKindOfGeometry(const std::string& formatText, int sides, int tracks);

class TTRDimage : public Tcommondiskimage {
  public:
    std::vector<std::uint8_t> data;
    std::array<std::uint8_t, kTrDosSectorSize> systemSector{};
    bool changed = false;
    // How many bytes of data the image file held: a file shorter than its
    // disk is read padded with zeros, and sectors past its end are missing.
    std::size_t storedBytes = std::numeric_limits<std::size_t>::max();
    // Catalogue entries whose sectors lie (partly) past the image file's end
    // or outside the disk.
    int filesWithMissingSectors = 0;

    std::string LoadedText() const override { return "TRD-image loaded"; }
    std::unique_ptr<Tcommondiskimage> Clone() const override {
        return std::make_unique<TTRDimage>(*this);
    }
    // A blank formatted disk of a kind (1-4), with the label given.
    static std::unique_ptr<TTRDimage> Blank(const TTrdKind& kind, const std::string& label);

    TDiskCode LoadImage(std::span<const std::uint8_t> bytes) override;
    TDiskCode SaveImage(std::vector<std::uint8_t>& out) const override;
    std::vector<std::uint8_t> GetImageData() const override { return data; }
    bool SetImageData(std::span<const std::uint8_t> bytes) override;
    void ReadDirectory() override;

    TTrdKind Kind() const { return TrdKindOfType(systemSector[tsoDiskType]); }
    int Sides() const override { return Kind().sides; }
    int TracksPerSide() const override { return Kind().tracks; }
    int SectorsPerTrack() const override { return kTrdSectorsPerTrack; }
    int SectorSize() const override { return kTrDosSectorSize; }
    int BlockSize() const override { return kTrDosSectorSize; }
    int TotalBlocks() const override { return Sides() * TracksPerSide() * kTrdSectorsPerTrack; }
    std::int64_t Capacity() const override { return static_cast<std::int64_t>(data.size()); }
    int ReservedTracks() const override { return 1; }
    std::int64_t ReservedSize(int kind) const override;
    int ReservedBlocks() const override { return kTrdSectorsPerTrack; }
    int DirectorySize() const override { return kTrdCatalogueEntries * kTrdCatalogueEntrySize; }
    std::vector<std::uint8_t> GetDirectoryData() const override;
    int DirectoryEntries() const override { return kTrdCatalogueEntries; }
    int DirectoryEntrySize() const override { return kTrdCatalogueEntrySize; }
    Tdisksections DirectorySections() const override;
    Tdisksections ReservedSections() const override;
    bool GetBlock(int block, std::vector<std::uint8_t>& out) const override;
    std::int64_t BlockOffset(int block) const override {
        return static_cast<std::int64_t>(block) * kTrDosSectorSize;
    }
    TDirectoryEntryDescription DescribeEntry(std::span<const std::uint8_t> directory,
                                             int slot) const override;
    std::string FormatText() const override { return Kind().formatText; }

    // The label from the system sector, trailing spaces removed.
    std::string Label() const;
    // Whether opening the image must warn that files are missing data.
    bool Damaged() const override { return filesWithMissingSectors > 0; }
};
