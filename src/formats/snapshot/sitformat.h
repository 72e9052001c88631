// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIT snapshots (Sinclair emulator): a 28-byte register header followed by
// all 64 KB of the address space, ROM included.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"
#include "simplesnapshot.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::size_t kSitHeaderSize = 28;

// Result codes and messages are those of SimpleSnapshotMessage.
TSimpleSnapshotResult LoadSIT(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                              std::string_view crcText, std::int64_t fileSize);
TFormatResult ReadSitFile(TSpectrumFile& file, const TReadRequest& request);
