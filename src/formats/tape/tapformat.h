// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TAP (.tap, .blk): the simplest Spectrum tape image, a plain run of tape
// records with a 2-byte length each. No pauses, no timing.

#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"
#include "model/splicedoutput.h"
#include "taperecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Appends the file information items and one block per record. A record that
// cannot be read stops the load with TTapeRecordResult::InvalidBlockLength; the blocks read
// before it stay.
TTapeRecordResult LoadTAP(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                          std::string_view crcText, TProgress* progress, std::int64_t fileSize);

struct TTapSaveResult {
    TTapeRecordResult code = TTapeRecordResult::Ok;
    bool unconverted = false; // some blocks have no TAP form and were left out
};

// Writes the data of every block a record can carry (standard, turbo, pure and
// custom data, the plain-bit stream of a generalized data block, the blocks
// inside a META BLOCK) as one record each, with its stored flag and checksum;
// an exploded block (a group of memory sections) becomes one record of its
// joined data. Timings, tones, pulses, recordings and texts are left out and
// set unconverted.
// With splices, block data may be taken by reference (see splicedoutput.h).
TTapSaveResult SaveTAP(const TSpectrumFile& file, TByteBuffer& out, TProgress* progress,
                       TSplicedOutput* splices = nullptr);

// The message of a result code; empty for success.
std::string TapMessage(TTapeRecordResult code);

// The .tap file type's reader and writer.
TFormatResult ReadTapFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteTapFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
