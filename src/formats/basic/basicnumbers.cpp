// SPDX-License-Identifier: GPL-3.0-or-later
// The Spectrum's five-byte numbers.

#include "basicnumbers.h"

#include "model/textnumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The 31 stored mantissa bits are the fraction below the implied leading 1, so (2·f − 1), which
// lies in [0, 1), times 2^31 gives them as an integer.
constexpr double kMantissaScale = 2147483648.0; // 2^31

} // namespace

TDecodedNumber DecodeSpectrumNumber(std::span<const std::uint8_t> bytes) {
    TDecodedNumber decoded;
    if (bytes.size() != 5) return decoded;
    // Both outer bytes zero mark the small-integer form; a sign byte other than 0 or 255 still
    // counts as that form but reads as 0. Example: 0, 255, 0xFF, 0xFF, 0 gives word 65535, minus
    // 65536, so −1.
    if (bytes[0] == 0 && bytes[4] == 0) {
        decoded.form = snfInteger;
        int word = bytes[2] | (bytes[3] << 8);
        if (bytes[1] == 0)
            decoded.value = word;
        else if (bytes[1] == 255)
            decoded.value = word - 65536;
        else
            decoded.value = 0;
        return decoded;
    }
    decoded.form = snfFloat;
    // OR-ing 0x80 into the top byte puts back the implied leading 1 whose place the sign bit
    // takes, so the mantissa lies in [2^31, 2^32).
    std::uint32_t mantissa = (static_cast<std::uint32_t>(bytes[1] | 0x80) << 24) |
                             (static_cast<std::uint32_t>(bytes[2]) << 16) |
                             (static_cast<std::uint32_t>(bytes[3]) << 8) | bytes[4];
    // Taking 32 off the exponent as well as the 128 bias turns the mantissa into a fraction in
    // [0.5, 1). Example: 0x81, 0x40, 0, 0, 0 gives mantissa 0xC0000000 and exponent 129 − 160 =
    // −31, so 3·2^30 · 2^−31 = 1.5.
    double value = std::ldexp(static_cast<double>(mantissa), bytes[0] - 128 - 32);
    decoded.value = (bytes[1] & 0x80) ? -value : value;
    return decoded;
}

std::optional<TSpectrumNumber> EncodeSpectrumNumber(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // A negative whole value is kept as a word with 65536 added and sign byte 255. Example: −1
    // becomes word 65535, stored as 0, 255, 0xFF, 0xFF, 0; −65535 becomes word 1.
    if (value >= -65535 && value < 65536 && value == std::floor(value)) {
        int whole = static_cast<int>(value);
        bool negative = whole < 0;
        if (negative) whole += 65536;
        return TSpectrumNumber{0, static_cast<std::uint8_t>(negative ? 255 : 0),
                               static_cast<std::uint8_t>(whole & 0xFF),
                               static_cast<std::uint8_t>(whole >> 8), 0};
    }
    std::uint8_t sign = value < 0 ? 0x80 : 0;
    double magnitude = std::fabs(value);
    // frexp gives the binary exponent exactly, where log2 can round up just
    // below a power of two.
    int exponent = 0;
    double fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent
    // frexp gives a fraction in [0.5, 1), one binary place below m·2^x with m in [1, 2), hence the
    // −1. Example: 1.5 gives 0.75·2^1, so x = 0 and c = 0.5·2^31 = 2^30, stored as 0x81, 0x40, 0,
    // 0, 0.
    int x = exponent - 1;
    auto c = static_cast<std::uint64_t>(std::floor((fraction * 2 - 1) * kMantissaScale + 0.5));
    if (c >= (std::uint64_t{1} << 31)) {
        // Rounded up to the next power of two.
        c = 0;
        ++x;
    }
    // Exponent byte 0 would read back as the small-integer form, so the
    // smallest exponent held is -128.
    if (x < -128 || x > 126) return std::nullopt;
    return TSpectrumNumber{
        static_cast<std::uint8_t>(x + 129), static_cast<std::uint8_t>(((c >> 24) & 0x7F) | sign),
        static_cast<std::uint8_t>((c >> 16) & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
        static_cast<std::uint8_t>(c & 0xFF)};
}

std::string FormatNumberText(double value, int significantDigits) {
    // Zero and non-finite values both list as "0"; the clamp below keeps between 1 and 17
    // significant digits, 17 being the most a double needs.
    if (value == 0 || !std::isfinite(value)) return "0";
    if (significantDigits < 1) significantDigits = 1;
    if (significantDigits > 17) significantDigits = 17;
    char buffer[64];
    // Scientific form always has one digit before the point and an "e" with a signed exponent,
    // which the next lines split into a bare digit string and an int.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, significantDigits - 1);
    if (error != std::errc()) return "0";
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars takes a leading '-' but not '+', so the plus of "e+03" has to go first.
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // Trailing zeros come only from the fixed precision; dropping them gives the shortest digits.
    // Example: 1234.5 at 10 digits is "1.234500000e+03", giving digits "12345" and exponent 3,
    // listed as "1234.5".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string result = value < 0 ? "-" : "";
    // Fixed form for exponents −4 to 9, otherwise one digit, a point if more digits follow, and
    // "E" with the exponent. Example: 1.5e-5 lists as "1.5E-5", 1e10 as "1E10".
    if (exponent >= -4 && exponent < 10) {
        if (exponent >= 0) {
            auto integerDigits = static_cast<std::size_t>(exponent) + 1;
            // Fewer digits than the integer part are padded with zeros: 1200 has digits "12" and
            // exponent 3, so it lists as "1200".
            if (digits.size() < integerDigits) digits.append(integerDigits - digits.size(), '0');
            result += digits.substr(0, integerDigits);
            if (digits.size() > integerDigits) result += "." + digits.substr(integerDigits);
        } else {
            // Example: 0.00012 has digits "12" and exponent −4, so three zeros follow the point:
            // "0.00012".
            result += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        result += digits.substr(0, 1);
        if (digits.size() > 1) result += "." + digits.substr(1);
        result += "E" + std::to_string(exponent);
    }
    return result;
}

std::string FormatSpectrumNumber(std::span<const std::uint8_t> bytes) {
    TDecodedNumber decoded = DecodeSpectrumNumber(bytes);
    // Bytes that are not five long decode as form snfNone with value 0 and so list as "0".
    if (decoded.form == snfInteger) return std::to_string(static_cast<int>(decoded.value));
    return FormatNumberText(decoded.value, 10);
}

std::optional<std::string> ExactSpectrumNumberText(std::span<const std::uint8_t> bytes) {
    TDecodedNumber decoded = DecodeSpectrumNumber(bytes);
    if (decoded.form == snfNone) return std::nullopt;
    // A text fits only when parsing and then encoding it gives back the same five bytes; form
    // snfNone was ruled out above, so bytes holds five.
    auto fits = [&](const std::string& text) {
        std::optional<double> value = ParseNumberLiteral(text);
        if (!value) return false;
        std::optional<TSpectrumNumber> encoded = EncodeSpectrumNumber(*value);
        return encoded && std::equal(encoded->begin(), encoded->end(), bytes.begin());
    };
    // The integer form has one candidate text; a sign byte other than 0 or 255 decodes as 0, which
    // encodes with sign byte 0, so such bytes get no exact text.
    if (decoded.form == snfInteger) {
        std::string text = std::to_string(static_cast<int>(decoded.value));
        if (fits(text)) return text;
        return std::nullopt;
    }
    // Ten digits come first, so the listing's own style is kept when it already reads back
    // exactly; more are tried up to 17. A whole number from −65535 to 65535 kept in the floating
    // form never fits, as encoding gives it the small-integer form.
    for (int digits = 10; digits <= 17; ++digits) {
        std::string text = FormatNumberText(decoded.value, digits);
        if (fits(text)) return text;
    }
    return std::nullopt;
}

std::optional<double> ParseNumberLiteral(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // Only one leading '-' is taken; "--1", "-+1" and "+1" are refused.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    // Only the characters of a BASIC literal: no "inf", "nan" or hexadecimal.
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '.' && c != 'E' && c != 'e' && c != '+' && c != '-')
            return std::nullopt;
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole remaining text must be consumed, so "1.2.3" fails; an out-of-range value such as
    // "1E999" is refused through the error code.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

TLiteralScan ScanNumberLiteral(std::string_view text, std::size_t at) {
    TLiteralScan scan;
    std::size_t j = at;
    bool dot = false, exponent = false;
    while (j < text.size()) {
        char c = text[j];
        if (IsDigit(c)) {
            ++j;
        } else if (c == '.' && !dot && !exponent) {
            dot = true;
            ++j;
        } else if ((c == 'E' || c == 'e') && !exponent) {
            exponent = true;
            ++j;
            // With neither a sign nor a digit after the E the literal is marked not valid, though
            // its length still covers the E.
            if (j < text.size() && (text[j] == '+' || text[j] == '-'))
                ++j;
            else if (j >= text.size() || !IsDigit(text[j]))
                scan.valid = false;
        } else {
            break;
        }
    }
    scan.length = j - at;
    return scan;
}

TLineNumberScan ScanLineNumber(std::string_view text, std::size_t at) {
    TLineNumberScan scan;
    std::size_t j = at;
    while (j < text.size() && IsDigit(text[j])) {
        // Once the value passes 65535 it stops growing, so a long run of digits cannot overflow,
        // while the length still counts every digit. Example: "700001" reaches 70000 and stays
        // there.
        if (scan.value <= kLargestLineNumber) scan.value = scan.value * 10 + (text[j] - '0');
        ++j;
    }
    scan.length = j - at;
    return scan;
}
