// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Block lists and disk contents for the disk tests: geometry groups, files
// with and without +3DOS headers, and loading and saving through the DSK
// reader and writer.

#include "formats/disk/dskwriter.h"
#include "model/spectrumfile.h"

#include <string>
#include <string_view>

namespace dsktest {

struct TGeometry {
    std::string format = "Amstrad PCW/Spectrum +3 (single-sided)";
    int sides = 1;
    int tracks = 40;
    int sectors = 9;
    int sectorSize = 512;
    int blockSize = 1024;
    int totalBlocks = 180;
    int reservedSize = 4608;
    int reservedTracks = 1;
    int directorySize = 2048;
    int entries = 64;
};

void AddGeometry(TSpectrumFile& file, const TGeometry& geometry = {});
void AddVariant(TSpectrumFile& file, std::string_view variant);
// A HEADERLESS block and its data block.
void AddHeaderless(TSpectrumFile& file, std::string_view name, const TByteBuffer& body,
                   int user = 0, std::string_view attributes = "...", int bodyType = 18);
// A +3DOS header: signature, issue 1, file length 128 + length, tape part, checksum.
TByteBuffer Plus3dosHeader(int type, int length, int param1, int param2);
// A file whose content begins with a +3DOS header, kept as a headerless
// file so that the disk gets exactly these bytes.
TByteBuffer Plus3dosFile(int type, int param1, int param2, const TByteBuffer& body);
TByteBuffer Pattern(std::size_t size, unsigned seed);

// A list with the geometry of a blank disk (a +3 disk by default).
void NewDiskList(TSpectrumFile& file, const TGeometry& geometry = {});
// Reads bytes as a DSK file; fails the test when the reader does.
void LoadDsk(TSpectrumFile& file, std::span<const std::uint8_t> bytes);
// Writes the list; fails the test on any code but 0.
TByteBuffer SaveDsk(const TSpectrumFile& file);

// The index of the first block of a type, or -1.
int Find(const TSpectrumFile& file, int type, int from = 0);

} // namespace dsktest
