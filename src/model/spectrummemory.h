// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sizes and places of the Spectrum's memory and screen that every layer
// tests blocks against.

inline constexpr int kScreenAddress = 16384;       // the display file starts the RAM
inline constexpr int kScreenSize = 6912;           // 6144 pixel bytes and 768 attribute bytes
inline constexpr int kScreenPixelsSize = 6144;
inline constexpr int kScreenAttributesSize = 768;
inline constexpr int kTimexHiColourScreenSize = 12288; // two 6144-byte halves
inline constexpr int kRamStart = kScreenAddress;
inline constexpr int k48kMemorySize = 49152;        // 4000h-FFFFh
inline constexpr int kRamPageSize = 16384;
