// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The +3 disk format record (the first 16 bytes of the first sector), the
// format texts, and the parameters from which a blank disk is formatted.

#include "dskdisk.h"

#include <cstdint>
#include <span>
#include <string>

enum TDSKFormatType : int {
    dftPlus3Single = 0,
    dftCpcSystem = 1,
    dftCpcData = 2,
    dftPlus3Double = 3,
    dftPlus3Assumed = 4, // no format record on the disk; a +3 disk taken for granted
    dftUnknown = 5,
};

inline constexpr std::size_t kSpecificationSize = 16;

struct TDSKSpecification {
    int formatType = dftUnknown;
    int sidedness = 0; // 0 single, 1 double alternate, 2 double successive
    bool doubleTrack = false;
    int tracksPerSide = 40;
    int sectorsPerTrack = 9;
    int sectorSize = 512;
    int reservedTracks = 1;
    int blockSize = 1024;
    int directoryBlocks = 2;
    int readWriteGap = 42;
    int formatGap = 82;
    std::uint8_t fiddleByte = 0;
    bool incomplete = false; // a file was read incompletely
};

// The disk format record of a disk from its first sector: the stored one when it
// is valid, else one guessed from the first sector's ID; type 5 without sectors.
TDSKSpecification ReadSpecification(const TDSKDisk& disk);
// Stores the fields into the first 16 bytes (bytes 10-14 zero).
void WriteSpecification(const TDSKSpecification& specification, std::span<std::uint8_t> bytes);

// "Amstrad PCW/Spectrum +3 (single-sided)" ... "Unknown".
std::string FormatTypeText(int formatType);
// The format type of a text, or -1.
int FormatTypeOfText(std::string_view text);

enum TDSKSidedness : int {
    dsdSingle = 0,
    dsdAlternate = 1,
    dsdSuccessive = 2,
    dsdOutAndBack = 3,
};

struct TDSKFormatSpecification {
    int formatType = dftPlus3Single;
    int sidedness = dsdSingle;
    int tracksPerSide = 40;
    int sectorsPerTrack = 9;
    int sectorSize = 512;
    int readWriteGap = 42;
    int formatGap = 82;
    int reservedTracks = 1;
    int directoryBlocks = 2;
    int blockSize = 1024;
    std::uint8_t filler = 0xE5;
    int firstSectorId = 1;
    int interleave = 1;

    int Sides() const { return sidedness == dsdSingle ? 1 : 2; }
};

TDSKFormatSpecification FormatSpecificationFor(int formatType);
// The disk format record a disk formatted with these parameters carries.
TDSKSpecification SpecificationOf(const TDSKFormatSpecification& format);
// A blank disk; the +3 formats also get their format record in the first sector.
TDSKDisk FormatDisk(const TDSKFormatSpecification& format);
