// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Warajevo TAP: a .tap file that is a linked list of tape blocks behind a
// 12-byte header (first and last block offsets, then -1). Blocks hold plain
// tape data, data compressed with the emulator's own LZ scheme, or sampled
// sound. Read only.

#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class TWarajevoResult : int {
    Ok = 0,
    TooFewBytes = 1,
    ShortRead = 2,
    Unused = 3, // no path gives it; numbers shown to users stay as they were
    BadHeader = 4,
    UnpackFailed = 5,
    BadOffset = 6,
    ChainLoops = 7, // a block's next offset leads back to a block already read
    Count,
};

// "  Tone sample data": a sampled block kept as it is.
inline constexpr std::uint16_t kWarajevoSampled = 0xFFFE;
inline constexpr std::uint16_t kWarajevoCompressed = 0xFFFF;

// Sampling rate and used bits of a sampled block's format byte.
int WarajevoSampleRate(std::uint8_t format);
int WarajevoUsedBits(std::uint8_t format);

// The unpacked bytes; nothing when a copy reaches before the start of the output.
std::optional<TByteBuffer> UnpackWarajevo(std::span<const std::uint8_t> packed, int controlLength,
                                          int unpackedLength);

TWarajevoResult LoadWarajevoTAP(bool compatibility, TSpectrumFile& file,
                                std::span<const std::uint8_t> bytes, TProgress* progress,
                                std::int64_t fileSize, std::string_view crcText);

std::string WarajevoMessage(TWarajevoResult code);

TFormatResult ReadWarajevoFile(TSpectrumFile& file, const TReadRequest& request);
