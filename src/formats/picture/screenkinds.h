// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Spectrum screen in the forms the program knows, each identified by its
// exact length and whether it comes from an MLT file.

#include <optional>

enum TScreenKind : int {
    skStandard = 1,    // 6144 pixel bytes, 768 attribute bytes
    skStandardPalette, // the same and 64 ULAplus palette bytes
    skTimexHiColour,   // pixels, then 6144 colour bytes in the pixel layout
    skTimexHiColourPalette,
    skTimexHiRes,        // two 6144-byte pixel halves and the port 0xFF byte
    skTimexHiResPalette, // the same with 64 palette bytes after the port byte
    skMlt,               // pixels, then one 32-byte colour row per pixel line
    skMltPalette,
    skPixelsOnly,
    skIfli, // pixels, then one colour row per two pixel lines
};

struct TScreenKindInfo {
    TScreenKind kind;
    int length;
    bool mlt;
    int cellHeight;       // pixel lines sharing one colour byte
    bool paletteAppended; // ends in (or, for hi-res, holds) 64 ULAplus bytes
};

inline constexpr int kScreenWidth = 256;
inline constexpr int kScreenHeight = 192;
inline constexpr int kIfliScreenSize = 9216;
inline constexpr int kTimexHiResScreenSize = 12289;

std::optional<TScreenKindInfo> FindScreenKind(int length, bool isMlt);
// The table row of a kind; nullopt for a number that is no kind.
std::optional<TScreenKindInfo> ScreenKindInfo(TScreenKind kind);
