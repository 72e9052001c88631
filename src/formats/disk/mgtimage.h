// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A +D/DISCiPLE disk as a raw 819200-byte image: 2 sides of 80 tracks of 10
// sectors of 512 bytes, the directory (80 entries of 256 bytes) on tracks
// 0-3 of side 0. MGT files hold the tracks of both sides in turn, IMG files
// all of side 0 first. Files are chains of sectors; UNIDOS sub-directories
// hold further directories.

#include "commondiskimage.h"
#include "mgtfile.h"

#include <optional>
#include <vector>

inline constexpr std::size_t kMgtImageSize = 819200;
inline constexpr int kMgtSides = 2;
inline constexpr int kMgtTracks = 80;
inline constexpr int kMgtSectors = 10;
inline constexpr int kMgtSectorSize = 512;
inline constexpr int kMgtTotalSectors = kMgtSides * kMgtTracks * kMgtSectors;
inline constexpr int kMgtDirectoryTracks = 4;
inline constexpr int kMgtDirectorySectors = kMgtDirectoryTracks * kMgtSectors;
inline constexpr int kMgtDirectoryEntries = 80;
inline constexpr int kMgtDirectorySize = kMgtDirectoryEntries * static_cast<int>(kMgtEntrySize);
inline constexpr std::size_t kMgtSectorMapOffset = 15;
inline constexpr std::size_t kMgtSectorMapSize = 195;

enum TMgtLayout : int { mlMgt = 0, mlImg = 1, mlUnknown = 2 };

std::string MgtFormatText(int layout);
int MgtLayoutOfText(const std::string& formatText);
// The logical sector (side x 800 + track x 10 + sector - 1) of a chain
// address; nothing for a track or sector no disk has.
std::optional<int> MgtLogicalSector(std::uint8_t trackByte, std::uint8_t sector);
// The chain address (track byte with the side in bit 7, sector 1-10) of a logical sector.
std::pair<std::uint8_t, std::uint8_t> MgtSectorAddress(int logical);

class TMGTimage : public Tcommondiskimage {
  public:
    std::vector<std::uint8_t> data;
    int layout = mlMgt;
    // What the last directory read left out (sub-directories that loop or
    // repeat an entry), one line each; empty when it read everything.
    std::string readMessage;

    std::string LoadedText() const override {
        return layout == mlImg ? "IMG-image loaded" : "MGT-image loaded";
    }
    std::unique_ptr<Tcommondiskimage> Clone() const override {
        return std::make_unique<TMGTimage>(*this);
    }

    TDiskCode LoadImage(std::span<const std::uint8_t> bytes) override;
    TDiskCode SaveImage(std::vector<std::uint8_t>& out) const override;
    std::vector<std::uint8_t> GetImageData() const override { return data; }
    bool SetImageData(std::span<const std::uint8_t> bytes) override;
    void ReadDirectory() override;

    int Sides() const override { return kMgtSides; }
    int TracksPerSide() const override { return kMgtTracks; }
    int SectorsPerTrack() const override { return kMgtSectors; }
    int SectorSize() const override { return kMgtSectorSize; }
    int BlockSize() const override { return kMgtSectorSize; }
    int TotalBlocks() const override { return kMgtTotalSectors; }
    std::int64_t Capacity() const override { return static_cast<std::int64_t>(data.size()); }
    int ReservedTracks() const override { return kMgtDirectoryTracks; }
    std::int64_t ReservedSize(int kind) const override {
        return kind == rskOutsideDirectory ? 0 : kMgtDirectorySize;
    }
    int ReservedBlocks() const override { return 0; }
    int DirectorySize() const override { return kMgtDirectorySize; }
    std::vector<std::uint8_t> GetDirectoryData() const override;
    int DirectoryEntries() const override { return kMgtDirectoryEntries; }
    int DirectoryEntrySize() const override { return static_cast<int>(kMgtEntrySize); }
    Tdisksections DirectorySections() const override;
    Tdisksections ReservedSections() const override { return DirectorySections(); }
    bool GetBlock(int block, std::vector<std::uint8_t>& out) const override;
    std::int64_t BlockOffset(int block) const override {
        return static_cast<std::int64_t>(block) * kMgtSectorSize;
    }
    TDirectoryEntryDescription DescribeEntry(std::span<const std::uint8_t> directory,
                                             int slot) const override;
    std::string FormatText() const override { return MgtFormatText(layout); }

    // The allocation unit (position in the image) of a logical sector.
    int UnitOfLogical(int logical) const;
    // Sector counts all files and sub-directories take, in bytes of 512.
    std::int64_t FilesSize(int blockSize) const;
    // The directory entries (256 bytes each) of the main directory.
    std::vector<std::uint8_t> DirectoryBytes() const;
    // Writes directory bytes into the 40 directory sectors.
    bool PutDirectoryBytes(std::span<const std::uint8_t> directory);
};
