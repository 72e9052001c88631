// SPDX-License-Identifier: GPL-3.0-or-later
#include "textnumbers.h"

#include <charconv>

// Only space and tab count as blanks. The view is narrowed in place, so the result points into the
// caller's text and is empty when the input is all blanks.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
    text = TrimBlanks(text);
    // from_chars takes a leading minus but not a plus, so one plus is removed before parsing: "
    // +42 " is trimmed to "+42", then becomes "42". The empty check comes after this, so "+" alone
    // also gives nothing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A text that only starts with a number, such as "12x", gives nothing rather than 12. So does
    // a value beyond the int64 range, which from_chars reports as result_out_of_range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int DecimalOr(std::string_view text, int fallback) {
    auto value = ParseDecimal(text);
    // The range is checked on the 64-bit value, so "3000000000" returns the fallback instead of
    // wrapping to a negative int.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return fallback;
    return static_cast<int>(*value);
}

namespace {
// The sign, the zeros that make up minDigits, then the digits.
void AppendZeroFilled(std::string& out, std::string_view digits, bool negative, int minDigits) {
    if (negative) out += '-';
    // A minDigits at or below the digit count, including zero or a negative value, adds no zeros.
    // For example, digits "7" with minDigits 3 give "007", or "-007" when negative, because the
    // sign goes before the zeros.
    if (static_cast<int>(digits.size()) < minDigits)
        out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
    out += digits;
}
} // namespace

void AppendDecimalText(std::string& out, std::int64_t value, int minDigits) {
    char buffer[32];
    bool negative = value < 0;
    // The magnitude is worked out in unsigned arithmetic so that INT64_MIN works: 0 - 2^63 modulo
    // 2^64 is 2^63, a value an int64 negation could not hold.
    std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value)
                 : static_cast<std::uint64_t>(value);
    // A uint64 has at most 20 decimal digits, so the 32-byte buffer always holds the result.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    (void)error;
    AppendZeroFilled(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), negative,
                     minDigits);
}

void AppendHexText(std::string& out, std::int64_t value, int minDigits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[16];
    char* start = buffer + sizeof buffer;
    // A negative value keeps only its low 32 bits, so -1 is written "FFFFFFFF". A non-negative
    // value keeps all 64 bits, which is at most 16 hex digits and exactly fills the buffer.
    std::uint64_t bits = value < 0 ? static_cast<std::uint32_t>(value)
                                   : static_cast<std::uint64_t>(value);
    // Digits are written from the end of the buffer backwards, lowest nibble first. The do-while
    // makes a zero value give "0" rather than nothing.
    do {
        *--start = kDigits[bits & 15];
        bits >>= 4;
    } while (bits != 0);
    AppendZeroFilled(out, std::string_view(start, static_cast<std::size_t>(buffer + sizeof buffer - start)),
                     false, minDigits);
}

std::string DecimalText(std::int64_t value, int minDigits) {
    std::string text;
    AppendDecimalText(text, value, minDigits);
    return text;
}

std::string HexText(std::int64_t value, int minDigits) {
    std::string text;
    AppendHexText(text, value, minDigits);
    return text;
}

std::string AsciiUpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string AsciiLowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}
