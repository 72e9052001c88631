// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names for colours: a table of named colours and the rule that names any
// colour after the nearest entry of the table, as the palette editor shows
// the colour of the selected entry.

#include <cstdint>
#include <span>
#include <string_view>

struct TNamedColour {
    std::string_view name;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;

    bool IsGrey() const { return red == green && green == blue; }
};

inline constexpr std::size_t kNamedColourCount = 427;

std::span<const TNamedColour> NamedColours();

// The entry nearest to the colour (red, green, blue). A grey colour is
// compared only with the grey entries, by the difference of one channel;
// any other colour with every entry, by the sum of the channel differences.
// The first entry with the smallest difference wins.
const TNamedColour& NearestNamedColour(int red, int green, int blue);
