// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytesequence.h"

#include <array>

namespace {

// Space (32) is left out of the shown characters, so a blank byte never appears as an empty cell:
// the cell shows "#32" and the text column shows ".". Inside a quoted run a blank is visible,
// which is why the quotable range starts one lower.
constexpr int kFirstShownCharacter = 33;
constexpr int kLastPrintableCharacter = 126;
constexpr int kFirstQuotableCharacter = 32;
constexpr char kQuote = '"';
constexpr char kCodePrefix = '#';
constexpr char kCodeOpen = '[';
constexpr char kCodeClose = ']';
constexpr int kLargestByte = 255;
// A number run saturates here: every longer run is already too large, and the
// value can never overflow however many digits follow.
constexpr int kSaturatedValue = kLargestByte + 1;

// Returns the digit's value, or -1 for a character that is not a digit of the base. In base 10,
// "A" gives -1, so hexadecimal letters end a number there.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16) {
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    }
    return -1;
}

// The value is capped at 256, which is still past every byte. Example in base 10: value 25 and
// digit 9 give 259, which is stored as 256. Any further digit gives at most 2569 (4111 in base
// 16), which is capped again, so an int never overflows.
int AppendDigit(int value, int digit, int base) {
    int next = value * base + digit;
    return next > kSaturatedValue ? kSaturatedValue : next;
}

// The whole text as one number of the base, or nullopt for anything else.
std::optional<std::uint8_t> ParseWholeNumber(std::string_view text, int base) {
    // Empty text is refused, so "" never reads as zero. Leading zeros are fine: "007" gives 7.
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        int digit = DigitValue(c, base);
        if (digit < 0) return std::nullopt;
        value = AppendDigit(value, digit, base);
    }
    // A capped run ends here. For example, "300" saturates to 256 and is refused.
    if (value > kLargestByte) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Only these four count as blanks; any other control character is kept by Trimmed and ends or
// spoils a number.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsSequenceSeparator(char c) {
    return IsBlank(c) || c == ',' || c == ';';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// ASCII mode also gets 10 here. Callers ask for a base only on their number paths.
int BaseOf(TByteDisplayMode mode) {
    return mode == bd_hexadecimal ? 16 : 10;
}

// The do-while writes one digit even for 0, so 0 becomes "0". Padding then prepends zeros: 10 with
// 2 digits gives "0A". Large values are never cut, so 4660 gives "1234".
std::string HexText(std::uint64_t value, int minimumDigits) {
    static constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    while (static_cast<int>(text.size()) < minimumDigits)
        text.insert(text.begin(), '0');
    return text;
}

// The double quote is excluded because it would close the quoted run; FormatSequence writes it as
// "[34]".
bool IsQuotable(std::uint8_t value) {
    return value >= kFirstQuotableCharacter && value <= kLastPrintableCharacter && value != kQuote;
}

} // namespace

// bd_decimal falls through to the shared return, so a value outside the enum also yields
// "decimal".
std::string DisplayModeName(TByteDisplayMode mode) {
    switch (mode) {
    case bd_hexadecimal:
        return "hexadecimal";
    case bd_ascii:
        return "ascii";
    case bd_decimal:
        break;
    }
    return "decimal";
}

TSequenceMode SequenceModeFor(TByteDisplayMode mode) {
    switch (mode) {
    case bd_hexadecimal:
        return smHexadecimal;
    case bd_ascii:
        return smCharacters;
    case bd_decimal:
        break;
    }
    return smDecimal;
}

// Negative addresses stay decimal with a minus sign even in hexadecimal mode, because HexText
// takes only unsigned values.
std::string FormatAddress(std::int64_t address, TByteDisplayMode mode) {
    if (mode == bd_hexadecimal && address >= 0)
        return HexText(static_cast<std::uint64_t>(address), 1);
    return std::to_string(address);
}

std::string FormatByteCell(std::uint8_t value, TByteDisplayMode mode) {
    switch (mode) {
    case bd_hexadecimal:
        return HexText(value, 2);
    case bd_ascii:
        // For example, 65 gives "A", while 32 and 127 give "#32" and "#127".
        if (value >= kFirstShownCharacter && value <= kLastPrintableCharacter)
            return std::string(1, static_cast<char>(value));
        return kCodePrefix + std::to_string(value);
    case bd_decimal:
        break;
    }
    return std::to_string(value);
}

char TextPreviewChar(std::uint8_t value) {
    return value >= kFirstShownCharacter && value <= kLastPrintableCharacter
               ? static_cast<char>(value)
               : '.';
}

std::optional<std::uint8_t> ParseByteValue(std::string_view text, TByteDisplayMode mode) {
    if (mode == bd_ascii) {
        // A lone blank is a character of its own, so only longer texts are trimmed.
        if (text.size() != 1) text = Trimmed(text);
        if (text.size() == 1) return static_cast<std::uint8_t>(text.front());
        // The digits after "#" are not trimmed, so "# 65" is refused, as is any other
        // multi-character text that does not start with "#".
        if (text.size() > 1 && text.front() == kCodePrefix)
            return ParseWholeNumber(text.substr(1), 10);
        return std::nullopt;
    }
    // For example, "ff" in hexadecimal mode gives 255, and "0x10" is refused because "x" is no
    // digit.
    return ParseWholeNumber(Trimmed(text), BaseOf(mode));
}

std::optional<TByteBuffer> ParseBufferSequence(std::string_view text, TByteDisplayMode mode) {
    TByteBuffer bytes;
    if (mode == bd_ascii) {
        bytes.assign(text.begin(), text.end());
        return bytes;
    }
    const int base = BaseOf(mode);
    bool inQuotes = false;
    bool inNumber = false;
    int value = 0;
    // Closes a pending number: it appends the number as a byte, or returns false when the number
    // saturated past 255. It returns true when no number is open.
    auto endNumber = [&] {
        if (!inNumber) return true;
        inNumber = false;
        if (value > kLargestByte) return false;
        bytes.push_back(static_cast<std::uint8_t>(value));
        return true;
    };
    for (char c : text) {
        // Every character up to the next quote is one raw byte. An unclosed quote takes the rest
        // of the text.
        if (inQuotes) {
            if (c == kQuote)
                inQuotes = false;
            else
                bytes.push_back(static_cast<std::uint8_t>(c));
            continue;
        }
        int digit = DigitValue(c, base);
        if (digit >= 0) {
            value = inNumber ? AppendDigit(value, digit, base) : digit;
            inNumber = true;
            continue;
        }
        // Every other character outside quotes ends the number and is then dropped. So "12x34"
        // gives 12 and 34, and "12\"ab\"" gives 12, then "a" and "b".
        if (!endNumber()) return std::nullopt;
        if (c == kQuote) inQuotes = true;
    }
    // Closes a number that runs up to the end of the text.
    if (!endNumber()) return std::nullopt;
    return bytes;
}

std::string FormatSequence(const TByteBuffer& bytes, TSequenceMode mode) {
    std::string text;
    // Puts one blank before every item but the first.
    auto startItem = [&text] {
        if (!text.empty()) text += ' ';
    };
    // Number modes write one item per byte, such as "10 255" or "0A FF".
    if (mode != smCharacters) {
        for (std::uint8_t value : bytes) {
            startItem();
            text += mode == smHexadecimal ? HexText(value, 2) : std::to_string(value);
        }
        return text;
    }
    // In character mode, printable runs are grouped into one quoted item. For example, bytes 72,
    // 105, 0, 34 give "\"Hi\" [0] [34]".
    std::size_t i = 0;
    while (i < bytes.size()) {
        startItem();
        if (!IsQuotable(bytes[i])) {
            text += kCodeOpen + std::to_string(bytes[i]) + kCodeClose;
            ++i;
            continue;
        }
        text += kQuote;
        while (i < bytes.size() && IsQuotable(bytes[i]))
            text += static_cast<char>(bytes[i++]);
        text += kQuote;
    }
    return text;
}

TByteBuffer ParseSequence(std::string_view text, TSequenceMode mode) {
    TByteBuffer bytes;
    const int base = mode == smHexadecimal ? 16 : 10;
    const bool characters = mode == smCharacters;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (IsSequenceSeparator(c)) {
            ++i;
            continue;
        }
        // A quoted run gives its characters as bytes. An unclosed quote takes the rest of the
        // text, and "" gives nothing.
        if (c == kQuote) {
            std::size_t close = text.find(kQuote, i + 1);
            std::size_t end = close == std::string_view::npos ? text.size() : close;
            bytes.insert(bytes.end(), text.begin() + static_cast<std::ptrdiff_t>(i + 1),
                         text.begin() + static_cast<std::ptrdiff_t>(end));
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        // The brackets are consumed even when their content is no valid byte, so "[300]" gives
        // nothing. Without a closing "]", the "[" falls through to the plain-item scan.
        if (characters && c == kCodeOpen) {
            std::size_t close = text.find(kCodeClose, i + 1);
            if (close != std::string_view::npos) {
                if (auto value = ParseWholeNumber(Trimmed(text.substr(i + 1, close - i - 1)), 10))
                    bytes.push_back(*value);
                i = close + 1;
                continue;
            }
        }
        // A bare item runs up to a separator, a quote or, in character mode, a "[".
        std::size_t end = i + 1;
        while (end < text.size() && !IsSequenceSeparator(text[end]) && text[end] != kQuote &&
               !(characters && text[end] == kCodeOpen))
            ++end;
        // Character mode drops bare items. Number modes drop invalid items such as "300" or "G"
        // and keep going, where ParseBufferSequence would refuse the whole text. Number modes do
        // not treat "[" as special, so "[12]" is dropped whole.
        if (!characters) {
            if (auto value = ParseWholeNumber(text.substr(i, end - i), base))
                bytes.push_back(*value);
        }
        i = end;
    }
    return bytes;
}

std::optional<TByteBuffer> RepeatSequence(const TByteBuffer& sequence, int repetitions,
                                          std::size_t maxBytes) {
    // Returns an empty buffer, not nullopt, when there is nothing to repeat.
    if (sequence.empty() || repetitions < 1) return TByteBuffer{};
    const auto count = static_cast<std::size_t>(repetitions);
    // Dividing instead of multiplying cannot overflow. Example: maxBytes 100 and 3 bytes; 34
    // repetitions give 100/34 = 2 < 3 and are refused, while 33 give 100/33 = 3 and 99 bytes.
    if (sequence.size() > maxBytes / count) return std::nullopt;
    if (sequence.size() == 1) return TByteBuffer(count, sequence.front());
    TByteBuffer bytes;
    bytes.reserve(sequence.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), sequence.begin(), sequence.end());
    return bytes;
}
