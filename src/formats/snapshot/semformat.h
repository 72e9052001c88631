// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SEM snapshots (SpecEmu): "\x05SPEC1", the 48 KB of RAM from 4000h, the
// registers in 2-byte slots, one POKE and the emulation speed factor.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class TSemResult : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    InvalidHeader = 3,
    Count,
};

inline constexpr std::size_t kSemSignatureSize = 6;
inline constexpr std::size_t kSemRegistersSize = 34;

// A missing or cut-short POKE or speed factor still appends the memory block,
// then reports TSemResult::UnexpectedEnd or TSemResult::ReadError.
TSemResult LoadSEM(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, std::int64_t fileSize);
std::string SemMessage(TSemResult code);
TFormatResult ReadSemFile(TSpectrumFile& file, const TReadRequest& request);
