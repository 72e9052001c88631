// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tile files of the BIFROST*ZXodus (ctile, 64 bytes a tile) and NIRVANA
// (btile, 48 bytes; wtile, 72 bytes) engines: tiles of one size one after
// another, with no header.

#include "charcells.h"
#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class TTileResult : int {
    Ok = 0,
    ReadError = 1,
    Count,
};

std::string TileMessage(TTileResult code);

// One block per whole tile; bytes after the last whole tile are left out.
TTileResult ReadTileFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes, TTileKind kind,
                         std::string_view crcText);

TFormatResult ReadCtileFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadBtileFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadWtileFile(TSpectrumFile& file, const TReadRequest& request);
