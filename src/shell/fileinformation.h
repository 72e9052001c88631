// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file information items at the top of the list ("FILE TYPE", "FILE
// INFO", "  Version") made to describe the file just written, as opening it
// would, so that a list saved into another format shows what is on disk.

#include "model/filetypes.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>

// How many file information items the list starts with.
int FileInformationRows(const TSpectrumFile& file);

// Replaces the list's leading file information items by those a read of bytes
// as fileType makes (format, size, CRC, version). The blocks themselves stay.
void RefreshFileInformation(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                            const std::string& fileName, TFileTypeId fileType);
