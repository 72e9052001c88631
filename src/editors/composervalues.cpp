// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composervalues.h"

#include "model/textnumbers.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::int64_t kWordMax = 65535;
constexpr std::int64_t kTripleMax = 16777215;
constexpr std::int64_t kQuadMax = 2147483647;
constexpr std::int64_t kDataQuadMax = 99999999;
constexpr std::int64_t kLineMax = 9999;
constexpr std::int64_t kByteMax = 255;
constexpr std::int64_t kIntDiv3500Max = 613566;
constexpr int kBlockNumberDigits = 4;
constexpr std::size_t kHexByteDigits = 2;
constexpr std::size_t kDskBaseLength = 8;
constexpr std::size_t kDskExtensionLength = 3;
constexpr int kUlaPaletteBytes = 64;

// The text is cut to length and then filled with spaces. For example, ("HELLO",3) gives "HEL" and
// ("AB",4) gives "AB  ".
std::string Padded(std::string_view text, std::size_t length) {
    std::string result(text.substr(0, std::min(text.size(), length)));
    result.resize(length, ' ');
    return result;
}

// Characters other than digits are dropped, and so is any digit that would push the value out of
// range. For example, 0..255 with "300" gives 3, then 30, then skips the last 0, ending at "30". A
// minus sign counts only before the first digit and only when the minimum is negative, and it
// makes later digits build the value downward.
std::string NormaliseNumber(const TValueRange& range, std::string_view text) {
    bool negative = false;
    bool anyDigit = false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c == '-' && range.minimum < 0 && !anyDigit) {
            negative = true;
            continue;
        }
        if (c < '0' || c > '9') continue;
        anyDigit = true;
        std::int64_t digit = c - '0';
        std::int64_t candidate = negative ? value * 10 - digit : value * 10 + digit;
        if (candidate > range.maximum || candidate < range.minimum) continue;
        value = candidate;
    }
    // Without digits, a range that may be empty gives "" and any other range gives its minimum. A
    // value that stayed below the minimum is also raised to it. For example, 1..8 with "0" gives
    // "1".
    if (!anyDigit && range.mayBeEmpty) return {};
    if (!anyDigit || value < range.minimum) value = range.minimum;
    return DecimalText(value);
}

// "NAME    .EXT": the part before the first dot to 8, the rest without dots to 3.
std::string NormaliseDskName(std::string_view text) {
    // Without a dot, the text is padded to 12 characters with a dot at index 8, so "game" gives
    // "GAME    .   ". With dots, "a.b.c" gives "A       .BC ". An empty input yields the all-space
    // default name.
    std::string upper = AsciiUpperCase(text);
    std::size_t dot = upper.find('.');
    if (dot == std::string::npos) {
        std::string padded = Padded(upper, kDskBaseLength + 1 + kDskExtensionLength);
        padded[kDskBaseLength] = '.';
        return padded;
    }
    std::string extension;
    for (char c : std::string_view(upper).substr(dot + 1))
        if (c != '.') extension += c;
    return Padded(std::string_view(upper).substr(0, dot), kDskBaseLength) + "." +
           Padded(extension, kDskExtensionLength);
}

std::string NormaliseArrayName(std::string_view text, bool characters) {
    // A first character that is not a letter becomes 'A'. For example, "b" gives "B()", and "1x"
    // gives "A$()" for a character array.
    char letter = text.empty() ? 'A' : text.front();
    if (!std::isalpha(static_cast<unsigned char>(letter))) letter = 'A';
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return std::string(1, letter) + (characters ? "$()" : "()");
}

// Up to two hex digits are kept, upper-cased, and other characters are skipped. For example,
// "0x1f" gives "01". A text without hex digits gives "".
std::string NormaliseHexByte(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)) && digits.size() < kHexByteDigits)
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digits;
}

} // namespace

// The third field marks ranges that may stay empty. Kinds without a range are normalised as
// fixed-length names or as free text.
std::optional<TValueRange> ValueKindRange(TValueKind kind) {
    switch (kind) {
    case vkAdr:
    case vkWord:
    case vkMsxWord:
    case vkDataWord:
        return TValueRange{0, kWordMax};
    case vkPause:
    case vkOptWord:
        return TValueRange{0, kWordMax, true};
    case vkQuad:
        return TValueRange{0, kQuadMax};
    case vkTriple:
    case vkDataTriple:
        return TValueRange{0, kTripleMax};
    case vkDataQuad:
        return TValueRange{0, kDataQuadMax};
    case vkLine:
        return TValueRange{0, kLineMax};
    case vkByte:
    case vkPokeByte:
    case vkHeadType:
        return TValueRange{0, kByteMax};
    case vkFinalBits:
        return TValueRange{1, 8};
    case vkBit:
    case vkYesNo:
    case vkDataEndianess:
    case vkBitPlaying:
    case vkSignalLevel:
        return TValueRange{0, 1};
    case vkXorBit:
        return TValueRange{0, 1, true};
    case vkArchiveClass:
        return TValueRange{0, 11};
    case vkHardwareType:
        return TValueRange{0, 16};
    case vkHardwareId:
        return TValueRange{0, 99};
    case vkRunAbility:
        return TValueRange{1, 4};
    case vkPolarity:
    case vkVideoSync:
    case vkValue0To3:
    case vkMCodeType:
        return TValueRange{0, 3};
    case vkColour:
    case vkRamPage:
        return TValueRange{0, 7};
    case vkBlock:
        return TValueRange{1, kLineMax};
    case vkSequence255:
    case vkScreenRefresh:
        return TValueRange{1, kByteMax};
    case vkSequence256:
    case vkXChars:
    case vkYChars:
        return TValueRange{1, kByteMax + 1};
    case vkIntFreq:
        return TValueRange{0, 999};
    case vkBetaBasic:
        return TValueRange{0, 4};
    case vkDskImageFormat:
    case vkMsxBaud:
    case vkIMode:
        return TValueRange{0, 2};
    case vkTrdExtent:
        return TValueRange{-1, kByteMax};
    case vkIntDiv3500:
        return TValueRange{0, kIntDiv3500Max};
    case vkMgtFileType:
        return TValueRange{0, 31};
    case vkValue1To16:
        return TValueRange{1, 16};
    case vkMsxType:
        return TValueRange{1, 3};
    case vkMgtDir:
        return TValueRange{0, kByteMax};
    default:
        return std::nullopt;
    }
}

// Kinds not listed here get their range minimum, a name of spaces, or the blank DSK name, in that
// order. For example, vkTrdExtent gives "-1" and vkName gives ten spaces. vkPause and vkOptWord
// start empty, matching their may-be-empty ranges.
std::string DefaultValueText(TValueKind kind) {
    switch (kind) {
    case vkHexByte:
        return "00";
    case vkNumberArrayVar:
        return "A()";
    case vkCharArrayVar:
        return "A$()";
    case vkHeadType:
        return "3";
    case vkFinalBits:
        return "8";
    case vkXorBit:
    case vkDataEndianess:
    case vkBitPlaying:
    case vkRunAbility:
    case vkSequence255:
    case vkSequence256:
    case vkScreenRefresh:
    case vkXChars:
    case vkYChars:
    case vkIMode:
    case vkMsxType:
        return "1";
    case vkBlock:
        return DecimalText(1, kBlockNumberDigits);
    case vkDskAttr:
        return "...";
    case vkMgtAttr:
        return "..";
    case vkMgtFileType:
        return "4";
    case vkUlaBytes:
        return DecimalText(kUlaPaletteBytes);
    case vkPilotSymbolSeq:
    case vkDataSymbolSeq:
        return "{0 total symbols}";
    case vkPause:
    case vkOptWord:
        return {};
    default:
        break;
    }
    if (ValueKindRange(kind)) return DecimalText(ValueKindRange(kind)->minimum);
    if (int length = NameKindLength(kind))
        return std::string(static_cast<std::size_t>(length), ' ');
    if (kind == vkDskName) return NormaliseDskName({});
    return {};
}

// The kinds with their own format come first, then numeric ranges, then fixed-length names. Any
// other kind keeps its text unchanged.
std::string NormaliseValueText(TValueKind kind, std::string_view text, int maxLength) {
    switch (kind) {
    case vkDskName:
        return NormaliseDskName(text);
    case vkNumberArrayVar:
    case vkCharArrayVar:
        return NormaliseArrayName(text, kind == vkCharArrayVar);
    case vkHexByte:
        return NormaliseHexByte(text);
    case vkBlock:
        // The range 1..9999 may not be empty, so NormaliseNumber always returns digits for
        // std::stoll. Even "abc" becomes 1.
        return DecimalText(std::stoll(NormaliseNumber(*ValueKindRange(kind), text)),
                           kBlockNumberDigits);
    case vkTrdHeadType: {
        // The letter itself; quotes around it (as the descriptor writes "C") are dropped.
        std::string_view letter = text;
        // For example, "\"C\"" gives "C". Longer text keeps only its first character, and empty
        // text falls back to "C".
        if (letter.size() == 3 && letter.front() == '"' && letter.back() == '"')
            letter = letter.substr(1, 1);
        return letter.empty() ? std::string("C") : std::string(1, letter.front());
    }
    // The palette byte count is always 64, whatever was typed.
    case vkUlaBytes:
        return DecimalText(kUlaPaletteBytes);
    case vkText:
        // A maxLength of 0 or less means no limit.
        if (maxLength > 0 && text.size() > static_cast<std::size_t>(maxLength))
            return std::string(text.substr(0, static_cast<std::size_t>(maxLength)));
        return std::string(text);
    default:
        break;
    }
    if (std::optional<TValueRange> range = ValueKindRange(kind))
        return NormaliseNumber(*range, text);
    if (int length = NameKindLength(kind)) return Padded(text, static_cast<std::size_t>(length));
    return std::string(text);
}

std::int64_t ValueNumber(std::string_view text, std::int64_t fallback) {
    std::optional<std::int64_t> value = ParseDecimal(text);
    // Text that ParseDecimal rejects gives fallback.
    return value ? *value : fallback;
}

// A result of 0 means the kind is not a fixed-length name. These lengths match the "C" counts of
// ValueKindInputMask.
int NameKindLength(TValueKind kind) {
    switch (kind) {
    case vkName:
    case vkIdentName10:
    case vkMgtName:
        return 10;
    case vkIdentName16:
        return 16;
    case vkTrdName:
        return 8;
    case vkMsxName:
        return 6;
    default:
        return 0;
    }
}

// Only data-length kinds return a non-zero value here, and ValueKindInputMask relies on that.
// vkDataQuad's limit is kDataQuadMax, which is lower than kQuadMax.
std::int64_t DataLengthMaximum(TValueKind kind) {
    switch (kind) {
    case vkDataWord:
        return kWordMax;
    case vkDataTriple:
        return kTripleMax;
    case vkDataQuad:
        return kDataQuadMax;
    case vkUlaBytes:
        return kUlaPaletteBytes;
    default:
        return 0;
    }
}
