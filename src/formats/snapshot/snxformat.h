// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SNX snapshots (Specci): a 43-byte "XSNA" header with the fields of an SNA
// header, followed by the 48 KB of RAM from 4000h packed with a run-length
// code. PC is on the stack, as in a 48K SNA.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class TSnxResult : int {
    Ok = 0,
    InvalidStackPointer = 1,
    InvalidSize = 2, // the unpacked memory is not exactly 48 KB
    UnexpectedEnd = 3,
    ReadError = 4,
    InvalidHeader = 5,
    Count,
};

inline constexpr std::size_t kSnxHeaderSize = 43;

// Unpacks the run-length code into exactly 49152 bytes; TSnxResult::UnexpectedEnd for
// a record cut short, TSnxResult::InvalidSize for output that is shorter or would grow
// past 49152 bytes. Nothing is ever written beyond that size.
TSnxResult UnpackSnxMemory(std::span<const std::uint8_t> packed, TByteBuffer& memory);

TSnxResult LoadSNX(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, std::int64_t fileSize);
std::string SnxMessage(TSnxResult code);
TFormatResult ReadSnxFile(TSpectrumFile& file, const TReadRequest& request);
