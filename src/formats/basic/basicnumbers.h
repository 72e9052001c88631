// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Spectrum's five-byte numbers: the small-integer form (0, sign byte,
// little-endian word, 0) and the floating form (exponent, sign and 31
// mantissa bits). Decoding, encoding and the text a listing shows.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

using TSpectrumNumber = std::array<std::uint8_t, 5>;

enum TSpectrumNumberForm : int {
    snfNone = 0, // not five bytes
    snfInteger = 1,
    snfFloat = 2,
};

struct TDecodedNumber {
    double value = 0;
    int form = snfNone;
};

// Reads five bytes; any other count gives form snfNone.
TDecodedNumber DecodeSpectrumNumber(std::span<const std::uint8_t> bytes);
// Nothing when the value cannot be held (too big, too small, not finite).
// Whole values from -65535 to 65535 take the small-integer form.
std::optional<TSpectrumNumber> EncodeSpectrumNumber(double value);
// The listing's text: integers plainly, others with at most 10 significant
// digits, fixed while 0.0001 <= |v| < 1E10, else like 1E-5.
std::string FormatSpectrumNumber(std::span<const std::uint8_t> bytes);
// The same style with the given number of significant digits (1..17).
std::string FormatNumberText(double value, int significantDigits);
// The shortest text in that style that encodes back to exactly these bytes;
// nothing when no text can (a whole number kept in the floating form, say).
std::optional<std::string> ExactSpectrumNumberText(std::span<const std::uint8_t> bytes);
// A number literal's text ("1.5", ".5", "1E-5", "-3") as a value; the whole text must fit.
std::optional<double> ParseNumberLiteral(std::string_view text);

// How far an unsigned number literal runs from text[at]: digits, one point
// before the exponent, one E with an optional sign. Not valid when the E has
// neither sign nor digit after it.
struct TLiteralScan {
    std::size_t length = 0;
    bool valid = true;
};
TLiteralScan ScanNumberLiteral(std::string_view text, std::size_t at);

// The digits of a line number from text[at]. The value stops growing once it
// is past the largest line number, so that it stays too large however many
// digits follow.
struct TLineNumberScan {
    std::size_t length = 0;
    long value = 0;
};
inline constexpr long kLargestLineNumber = 65535;
TLineNumberScan ScanLineNumber(std::string_view text, std::size_t at);
