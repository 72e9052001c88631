// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON of `tapeloom-cli info`: the file (name, type, size, CRC-32) and
// every block with its values as typed fields, not only its display texts.
// The shape is documented in the README and kept stable.

#include "model/blockorigin.h"
#include "model/filetypes.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <string>
#include <vector>

struct TInfoSource {
    std::string path;
    std::string member; // empty for a plain file
    TFileTypeId type = ftNone;
    std::int64_t size = -1;
    std::string crcText; // of the file (or member) read
};

std::string FileInfoJson(const TInfoSource& source, const TSpectrumFile& file);

// The bits a repair flipped, as a JSON array of {"byte","bit"} (check and info).
std::string RepairedBitsJson(const std::vector<TRepairedBit>& bits);
