// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The specifiers of a block type's display format, for reading a block's
// values as typed fields rather than display texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TFormatSpecifier {
    char kind = 's';           // 'd', 'x' or 's'
    std::string literalBefore; // the format's text since the previous specifier
};

std::vector<TFormatSpecifier> FormatSpecifiers(std::string_view format);

// A value read against a specifier as its number: decimal for %d, hexadecimal
// for %x; nothing for %s or a text that is no such number.
std::optional<std::int64_t> SpecifierNumber(char kind, std::string_view value);
