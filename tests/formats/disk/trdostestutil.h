// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Block lists of TR-DOS files for the TRD, SCL and hobeta tests, and reading
// and writing them through the format readers and writers.

#include "model/spectrumfile.h"

#include <span>
#include <string>
#include <string_view>

namespace trdostest {

// The disk-format group of a TR-DOS disk of a kind's format text.
void AddTrdGeometry(TSpectrumFile& file,
                    std::string_view format = "TR-DOS (double-sided, 80 tracks)", int sides = 2,
                    int tracks = 80);
// A header block of a TR-DOS type (a blank record) and its body.
void AddFile(TSpectrumFile& file, int headerType, const TBlockArgs& values, const TByteBuffer& body,
             int bodyType = 18);
TByteBuffer Pattern(std::size_t size, unsigned seed);

// Reads bytes with the reader of a file type; fails the test when it refuses them.
void Read(TSpectrumFile& file, int fileType, std::span<const std::uint8_t> bytes,
          std::string_view fileName = "");
// Writes with the writer of a file type; fails the test on any code but 0.
TByteBuffer Write(const TSpectrumFile& file, int fileType);

// Type, name, info and data of every TR-DOS header block and the block after it.
std::string FileBlocks(const TSpectrumFile& file);
// Sector 0-7 of track 0 and the system sector of a TRD.
TByteBuffer Catalogue(std::span<const std::uint8_t> trd);

} // namespace trdostest
