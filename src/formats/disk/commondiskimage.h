// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface every disk image format implements (DSK, TR-DOS, MGT): the
// whole image, its geometry, its directory and its allocation units. The
// block list keeps one of these beside its blocks after a disk was read.

#include "commondiskdirectory.h"
#include "diskmessages.h"
#include "model/diskimage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// An area of the image: byte offset and size in the image data, and the
// allocation units it spans.
struct Tdisksection {
    std::int64_t start = 0;
    std::int64_t size = 0;
    int firstBlock = 0;
    int blockCount = 0;
};
using Tdisksections = std::vector<Tdisksection>;

enum TReservedSizeKind : int {
    rskShown = 0,            // the reserved size the geometry block shows
    rskOutsideDirectory = 1, // reserved bytes outside the directory
    rskWithDirectory = 2,    // reserved bytes and directory together
};

// What one directory slot tells: the display name, a zero byte and the
// slot's units as 32-bit little-endian numbers; its extent number; whether
// it holds a live file.
struct TDirectoryEntryDescription {
    std::string text; // empty for a slot out of range
    int extent = 0;
    bool live = false;
};

class Tcommondiskimage : public Tcommondiskdirectory, public TDiskImage {
  public:
    std::string volumeLabel;

    // A deep copy, so that a writer can lay a disk out without touching the kept one.
    virtual std::unique_ptr<Tcommondiskimage> Clone() const = 0;

    virtual TDiskCode LoadImage(std::span<const std::uint8_t> bytes) = 0;
    virtual TDiskCode SaveImage(std::vector<std::uint8_t>& out) const = 0;
    virtual std::vector<std::uint8_t> GetImageData() const = 0;
    virtual bool SetImageData(std::span<const std::uint8_t> data) = 0;
    virtual void ReadDirectory() = 0;

    virtual int Sides() const = 0;
    virtual int TracksPerSide() const = 0;
    virtual int SectorsPerTrack() const = 0;
    virtual int SectorSize() const = 0;
    virtual int BlockSize() const = 0;
    virtual int TotalBlocks() const = 0;
    virtual std::int64_t Capacity() const = 0;
    virtual int ReservedTracks() const = 0;
    virtual std::int64_t ReservedSize(int kind) const = 0;
    virtual int ReservedBlocks() const = 0;
    virtual int DirectorySize() const = 0;
    virtual std::vector<std::uint8_t> GetDirectoryData() const = 0;
    virtual int DirectoryEntries() const = 0;
    virtual int DirectoryEntrySize() const = 0;
    virtual Tdisksections DirectorySections() const = 0;
    virtual Tdisksections ReservedSections() const = 0;
    // False when the unit lies outside the image data.
    virtual bool GetBlock(int block, std::vector<std::uint8_t>& out) const = 0;
    virtual std::int64_t BlockOffset(int block) const = 0;
    virtual TDirectoryEntryDescription DescribeEntry(std::span<const std::uint8_t> directory,
                                                     int slot) const = 0;

    // The format text of the geometry block (type 145).
    virtual std::string FormatText() const = 0;
    // Whether the image file was cut short or broken so that files lack data:
    // such an image is no template for a save, which takes a blank disk of
    // its shape instead.
    virtual bool Damaged() const { return false; }
};
