// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures made of Spectrum character cells: character maps (cells of eight
// pixel bytes, top row first, each followed by an attribute byte in a colour
// map) and the 16x16 tiles of the BIFROST*ZXodus and NIRVANA engines. Also
// the ID text that names a character of a big character file.

#include "model/blocktypes.h"
#include "rgbaimage.h"
#include "ulapalette.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr int kCellPixelBytes = 8;
inline constexpr int kColourCellBytes = 9; // eight pixel bytes and an attribute
inline constexpr int kCellSide = 8;

// The three tile kinds; their files are a plain sequence of tiles of one size.
enum class TTileKind { Ctile, Btile, Wtile };
inline constexpr int kTileSide = 16;
inline constexpr int kCtileSize = 64;
inline constexpr int kBtileSize = 48;
inline constexpr int kWtileSize = 72;
int TileSize(TTileKind kind);
TBlockTypeId TileBlockType(TTileKind kind);

// Characters 33..126 as themselves, every other code as "[code]".
std::string CharIdText(int code);
// The code a character ID text names: one character, or a decimal number
// 0..255 in brackets; nullopt for anything else.
std::optional<int> ParseCharIdText(std::string_view text);

// A map of xChars by yChars cells, 9 bytes a cell (or 8 for a mask, drawn
// black on white). nullopt when the bytes are not exactly such a map or the
// map is larger than a picture the program draws.
std::optional<TRgbaImage> DrawCharMap(std::span<const std::uint8_t> bytes, int xChars, int yChars,
                                      bool isMask, const TPaletteColours& palette);
// A ctile of 64 or a btile of 48 bytes as a 16x16 picture; nullopt for any
// other length or kind.
std::optional<TRgbaImage> DrawTile(std::span<const std::uint8_t> bytes, TTileKind kind,
                                   const TPaletteColours& palette);
