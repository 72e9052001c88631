// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TZX (.tzx, .tsx): a tape image made of typed blocks, from standard ROM
// data to pulse-level recordings and control items. Every TZX block becomes
// one block group; standard data goes through the standard block classifier
// so that it looks like a TAP block, its timing in an addition beside it.

#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"
#include "tzxtables.h"

#include <cstdint>
#include <span>
#include <string_view>

struct TTzxLoadResult {
    TTzxResult code = TTzxResult::Ok;
    bool versionMismatch = false; // blocks of the other generation were kept as extension rule blocks
};

// Appends the file information items and the blocks of a TZX file. With
// implodeGroups every outermost Group Start ... Group End range becomes one
// META BLOCK. Reading stops at the first error; the blocks read before stay.
TTzxLoadResult LoadTZX(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText, TProgress* progress, bool implodeGroups,
                       std::int64_t fileSize);

// The .tzx / .tsx file type's reader.
TFormatResult ReadTzxFile(TSpectrumFile& file, const TReadRequest& request);
