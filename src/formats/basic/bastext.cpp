// SPDX-License-Identifier: GPL-3.0-or-later
// Blanks and label characters of BAS text.

#include "bastext.h"

#include "basickeywords.h"

#include <cstdint>

bool IsBasBlank(char c) {
    return static_cast<std::uint8_t>(c) <= 32;
}

std::string_view TrimBasBlanks(std::string_view text) {
    while (!text.empty() && IsBasBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBasBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsLabelChar(char c) {
    auto code = static_cast<std::uint8_t>(c);
    // Only ASCII letters and digits; an underscore is no label character.
    return IsAsciiLetter(code) || IsAsciiDigit(code);
}
