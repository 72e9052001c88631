// SPDX-License-Identifier: GPL-3.0-or-later
// The screen kinds, searched in table order: the first row whose length and
// MLT flag both match gives the kind.

#include "screenkinds.h"

#include "model/spectrummemory.h"
#include "ulapalette.h"

#include <array>

namespace {

constexpr int kPal = kUlaPlusPaletteBlockSize;

// The rows give kind, byte length, MLT flag, a per-kind count and whether a palette is appended.
// skTimexHiColour and skMlt share a length and differ only in the MLT flag.
constexpr std::array<TScreenKindInfo, 10> kKinds = {{
    {skStandard, kScreenSize, false, 8, false},
    {skStandardPalette, kScreenSize + kPal, false, 8, true},
    {skTimexHiColour, kTimexHiColourScreenSize, false, 1, false},
    {skTimexHiColourPalette, kTimexHiColourScreenSize + kPal, false, 1, true},
    {skTimexHiRes, kTimexHiResScreenSize, false, 1, false},
    {skTimexHiResPalette, kTimexHiResScreenSize + kPal, false, 1, true},
    {skMlt, kTimexHiColourScreenSize, true, 1, false},
    {skMltPalette, kTimexHiColourScreenSize + kPal, true, 1, true},
    {skPixelsOnly, kScreenPixelsSize, false, 8, false},
    {skIfli, kIfliScreenSize, false, 2, false},
}};

} // namespace

// Returns the first row in table order whose length and MLT flag both match.
std::optional<TScreenKindInfo> FindScreenKind(int length, bool isMlt) {
    for (const TScreenKindInfo& info : kKinds)
        if (info.length == length && info.mlt == isMlt) return info;
    return std::nullopt;
}

// Returns nullopt for a kind that has no row in the table.
std::optional<TScreenKindInfo> ScreenKindInfo(TScreenKind kind) {
    for (const TScreenKindInfo& info : kKinds)
        if (info.kind == kind) return info;
    return std::nullopt;
}
