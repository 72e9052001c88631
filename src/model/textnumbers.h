// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Locale-independent conversions between numbers and text, and ASCII case. The GUI runs with
// the user's locale, so nothing here may go through printf or iostreams.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ASCII digits, whatever the locale says.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Blanks (space and tab) removed from both ends.
std::string_view TrimBlanks(std::string_view text);

// The whole (trimmed) text as a signed decimal number, or nothing.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

// The whole (trimmed) text as a decimal int, or the fallback when it is empty,
// not a number or out of range.
int DecimalOr(std::string_view text, int fallback);

// Decimal digits with at least minDigits digits (zero-filled), sign in front.
std::string DecimalText(std::int64_t value, int minDigits = 1);

// Upper-case hexadecimal digits with at least minDigits digits. Negative values
// are written as their 32-bit two's complement.
std::string HexText(std::int64_t value, int minDigits = 1);

// The same appended to out, for texts built of many numbers.
void AppendDecimalText(std::string& out, std::int64_t value, int minDigits = 1);
void AppendHexText(std::string& out, std::int64_t value, int minDigits = 1);

// Letters a-z and A-Z changed, every other byte kept.
std::string AsciiUpperCase(std::string_view text);
std::string AsciiLowerCase(std::string_view text);
