// SPDX-License-Identifier: GPL-3.0-or-later
// The named colour table and the nearest-name rule.

#include "editors/colournames.h"

#include <array>
#include <cstdlib>
#include <limits>

namespace {

// Each table line becomes one entry. Too few lines leave trailing entries with an empty name,
// which the static_assert catches. Too many lines fail to compile as excess initialisers.
constexpr std::array<TNamedColour, kNamedColourCount> kNamedColours = {{
#define NAMED_COLOUR(name, red, green, blue) {name, red, green, blue},
#include "editors/colournametable.inc"
#undef NAMED_COLOUR
}};

// A missing or extra line in the table must not go unnoticed.
constexpr bool EveryEntryFilled() {
    for (const TNamedColour& colour : kNamedColours)
        if (colour.name.empty()) return false;
    return true;
}
static_assert(EveryEntryFilled(), "the colour name table is shorter than kNamedColourCount");

} // namespace

std::span<const TNamedColour> NamedColours() {
    return kNamedColours;
}

const TNamedColour& NearestNamedColour(int red, int green, int blue) {
    const bool grey = red == green && green == blue;
    const TNamedColour* nearest = &kNamedColours.front();
    int smallest = std::numeric_limits<int>::max();
    for (const TNamedColour& entry : kNamedColours) {
        int difference;
        if (grey) {
            if (!entry.IsGrey()) continue;
            // Grey entries have equal channels, so red alone measures the distance: (128,128,128)
            // is 2 away from (130,130,130). If there were no grey entries, the first entry would
            // be returned.
            difference = std::abs(entry.red - red);
        } else {
            difference = std::abs(entry.red - red) + std::abs(entry.green - green) +
                         std::abs(entry.blue - blue);
        }
        // The strict comparison keeps the earlier entry when two entries tie.
        if (difference < smallest) {
            smallest = difference;
            nearest = &entry;
        }
    }
    return *nearest;
}
