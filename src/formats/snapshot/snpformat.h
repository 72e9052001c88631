// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SNP snapshots: the 48 KB of RAM from 4000h followed by a 31-byte register
// trailer.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"
#include "simplesnapshot.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::size_t kSnpTrailerSize = 31;

// Result codes and messages are those of SimpleSnapshotMessage.
TSimpleSnapshotResult LoadSNP(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                              std::string_view crcText, std::int64_t fileSize);
TFormatResult ReadSnpFile(TSpectrumFile& file, const TReadRequest& request);
