// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockvalues.h"

#include "formatspecifiers.h"

#include "textnumbers.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

std::int64_t TBlockArg::Number() const {
    if (IsNumber()) return std::get<std::int64_t>(value_);
    return ParseDecimal(std::get<std::string>(value_)).value_or(0);
}

std::string TBlockArg::Text() const {
    if (IsNumber()) return DecimalText(std::get<std::int64_t>(value_));
    return std::get<std::string>(value_);
}

namespace {
// SanitizeText on text from index from on.
void SanitizeInPlace(std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        auto code = static_cast<unsigned char>(text[i]);
        if (code < 32 && code != 13) text[i] = '?';
    }
}
} // namespace

std::string SanitizeText(std::string_view text) {
    std::string result(text);
    SanitizeInPlace(result, 0);
    return result;
}

namespace {

bool IsSpecifierChar(char c) {
    return c == '.' || (c >= '0' && c <= '9') || c == 'd' || c == 's' || c == 'x';
}

struct TSpecifier {
    int width = 0;
    int precision = -1;
    bool leftAlign = false;
};

TSpecifier ReadWidthAndPrecision(std::string_view specifier) {
    TSpecifier result;
    std::size_t i = 1;
    if (i < specifier.size() && specifier[i] == '-') {
        result.leftAlign = true;
        ++i;
    }
    while (i < specifier.size() && specifier[i] >= '0' && specifier[i] <= '9')
        result.width = std::min(result.width * 10 + (specifier[i++] - '0'), 1000);
    if (i < specifier.size() && specifier[i] == '.') {
        result.precision = 0;
        ++i;
        while (i < specifier.size() && specifier[i] >= '0' && specifier[i] <= '9')
            result.precision = std::min(result.precision * 10 + (specifier[i++] - '0'), 1000);
    }
    return result;
}

struct TFormatPart {
    bool specifier = false;
    std::string_view text; // the literal, or the whole specifier including "%"
    TSpecifier spec;       // a specifier's width and precision, read once
    char kind() const { return text.back(); }
};

using TFormatParts = std::vector<TFormatPart>;

// Specifiers are "%" followed by the longest run of ". 0-9 d s x"; a lone "%"
// belongs to the literal around it.
TFormatParts SplitFormat(std::string_view format) {
    TFormatParts parts;
    std::size_t literalStart = 0;
    std::size_t i = 0;
    auto flushLiteral = [&](std::size_t end) {
        if (end > literalStart)
            parts.push_back({false, format.substr(literalStart, end - literalStart), {}});
    };
    while (i < format.size()) {
        if (format[i] == '%' && i + 1 < format.size() && IsSpecifierChar(format[i + 1])) {
            std::size_t end = i + 1;
            while (end < format.size() && IsSpecifierChar(format[end])) ++end;
            flushLiteral(i);
            std::string_view specifier = format.substr(i, end - i);
            parts.push_back({true, specifier, ReadWidthAndPrecision(specifier.substr(0, specifier.size() - 1))});
            i = end;
            literalStart = end;
        } else {
            ++i;
        }
    }
    flushLiteral(format.size());
    return parts;
}

struct TSplitFormat {
    std::string format;
    TFormatParts parts; // views into format
    bool hasFieldSeparator = false; // a name part and an info part
};

// Formats are split each time a block's values are read or made, and nearly
// always they are the few block types' formats, which stay where they are:
// the split of each format met lately is kept (per thread), found by where
// the text lies and checked against the text itself. Holding the result
// keeps it valid whatever is split after.
std::shared_ptr<const TSplitFormat> SplitFormatKept(std::string_view format) {
    constexpr std::size_t kKeptFormats = 64;
    thread_local std::array<std::shared_ptr<const TSplitFormat>, kKeptFormats> kept;
    auto where = reinterpret_cast<std::uintptr_t>(format.data());
    std::shared_ptr<const TSplitFormat>& slot = kept[((where >> 3) ^ format.size()) % kKeptFormats];
    if (!slot || slot->format != format) {
        auto made = std::make_shared<TSplitFormat>();
        made->format.assign(format);
        made->parts = SplitFormat(made->format);
        made->hasFieldSeparator = made->format.find(kFieldSeparator) != std::string::npos;
        slot = std::move(made);
    }
    return slot;
}

// text, with blanks before it (or after it, left-aligned) up to the width.
void AppendPadded(std::string& out, std::string_view text, const TSpecifier& specifier) {
    std::size_t blanks = static_cast<int>(text.size()) < specifier.width
                             ? static_cast<std::size_t>(specifier.width) - text.size()
                             : 0;
    if (!specifier.leftAlign) out.append(blanks, ' ');
    out += text;
    if (specifier.leftAlign) out.append(blanks, ' ');
}

bool AllOf(std::string_view text, bool (*accept)(char)) {
    return std::all_of(text.begin(), text.end(), accept);
}

} // namespace

std::string FormatDisplayText(std::string_view format, const TBlockArgs& args) {
    std::string result;
    // Room for the values and for the fields a block's record adds after them.
    constexpr std::size_t kRoomBeyondFormat = 64;
    result.reserve(format.size() + kRoomBeyondFormat);
    std::string numberText; // short: kept in the string itself, no allocation
    std::size_t nextArg = 0;
    std::shared_ptr<const TSplitFormat> split = SplitFormatKept(format);
    for (const TFormatPart& part : split->parts) {
        if (!part.specifier) {
            result += part.text;
            continue;
        }
        // Spans such as "%4.4" without a conversion letter are shown as written.
        char kind = part.kind();
        if (kind != 'd' && kind != 'x' && kind != 's') {
            result += part.text;
            continue;
        }
        const TSpecifier& specifier = part.spec;
        const TBlockArg* arg = nextArg < args.size() ? &args[nextArg] : nullptr;
        ++nextArg;
        if (kind == 's') {
            // Taken where it lies, cut to the precision and made safe in place.
            const std::string* stored = arg ? arg->StoredText() : nullptr;
            std::string numberAsText = arg && !stored ? arg->Text() : std::string();
            std::string_view text = stored ? std::string_view(*stored) : std::string_view(numberAsText);
            if (specifier.precision >= 0 && static_cast<int>(text.size()) > specifier.precision)
                text = text.substr(0, static_cast<std::size_t>(specifier.precision));
            std::size_t from = result.size();
            AppendPadded(result, text, specifier);
            SanitizeInPlace(result, from);
        } else {
            std::int64_t number = arg ? arg->Number() : 0;
            int digits = std::max(specifier.precision, 1);
            numberText.clear();
            if (kind == 'd')
                AppendDecimalText(numberText, number, digits);
            else
                AppendHexText(numberText, number, digits);
            AppendPadded(result, numberText, specifier);
        }
    }
    return result;
}

namespace {
// Where needle last occurs in text. Looks for its first character before
// comparing the rest: the texts searched are a block's name and info, the
// needles the few characters after a "%s".
std::size_t LastOccurrence(std::string_view text, std::string_view needle) {
    if (needle.empty()) return text.size();
    if (needle.size() > text.size()) return std::string_view::npos;
    for (std::size_t at = text.size() - needle.size() + 1; at-- > 0;)
        if (text[at] == needle.front() && text.compare(at, needle.size(), needle) == 0) return at;
    return std::string_view::npos;
}

// Reads text against format, handing each value to take(value, kind) as it
// is read: false when the text does not fit (the values taken so far stay
// taken).
template <typename TTake>
bool WalkBlockValues(std::string_view format, std::string_view text, TTake&& take) {
    std::shared_ptr<const TSplitFormat> split = SplitFormatKept(format);
    std::string withSeparator;
    if (split->hasFieldSeparator && text.find(kFieldSeparator) == std::string_view::npos) {
        withSeparator.assign(text);
        withSeparator += kFieldSeparator;
        text = withSeparator;
    }

    const TFormatParts& parts = split->parts;
    std::string_view rest = text;
    // Walk every part, not only while text remains: an empty "%s" at the end
    // is a valid value.
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const TFormatPart& part = parts[p];
        if (!part.specifier) {
            if (rest.substr(0, part.text.size()) != part.text) return false;
            rest.remove_prefix(part.text.size());
            continue;
        }
        char kind = part.kind();
        if (kind == 'd' || kind == 'x') {
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            std::size_t n = 0;
            if (kind == 'd') {
                while (n < rest.size() && (IsDigit(rest[n]) || rest[n] == '-')) ++n;
                if (n < 1 || n > 10) return false;
            } else {
                while (n < rest.size() && IsHexDigit(rest[n])) ++n;
                if (n < 1 || n > 4) return false;
            }
            take(rest.substr(0, n), kind);
            rest.remove_prefix(n);
        } else if (kind == 's') {
            if (p + 1 < parts.size() && !parts[p + 1].specifier) {
                std::size_t at = LastOccurrence(rest, parts[p + 1].text);
                if (at == std::string_view::npos) return false;
                take(rest.substr(0, at), kind);
                rest.remove_prefix(at);
            } else if (p + 1 == parts.size()) {
                take(rest, kind);
                rest = {};
            } else {
                // "%s" directly followed by another specifier cannot be split.
                return false;
            }
        } else {
            return false;
        }
    }
    return rest.empty();
}
} // namespace

TParsedValues ParseBlockValues(std::string_view format, std::string_view text) {
    TParsedValues result;
    // Hex values are kept in upper case, as the formats write them.
    result.ok = WalkBlockValues(format, text, [&result](std::string_view value, char kind) {
        result.values.push_back(kind == 'x' ? AsciiUpperCase(value) : std::string(value));
    });
    return result;
}

bool BlockValuesFit(std::string_view format, std::string_view text) {
    return WalkBlockValues(format, text, [](std::string_view, char) {});
}

bool ParseJoinedBlockValues(std::string_view format, std::string_view text, std::string& joined) {
    joined.clear();
    bool first = true;
    return WalkBlockValues(format, text, [&](std::string_view value, char kind) {
        if (!first) joined += kValueSeparator;
        first = false;
        if (kind == 'x')
            joined += AsciiUpperCase(value);
        else
            joined += value;
    });
}

TFormattedValues FormatBlockValues(const TBlockValues& values, std::string_view format) {
    TFormattedValues result;
    std::size_t nextValue = 0;
    std::shared_ptr<const TSplitFormat> split = SplitFormatKept(format);
    for (const TFormatPart& part : split->parts) {
        if (!part.specifier) {
            result.text += part.text;
            continue;
        }
        if (nextValue >= values.size()) return result;
        const std::string& value = values[nextValue++];
        switch (part.kind()) {
        case 'd': {
            std::string_view digits = TrimBlanks(value);
            // A minus sign is accepted because the parser reads one back.
            std::string_view unsigned_part = digits;
            if (!unsigned_part.empty() && unsigned_part.front() == '-') unsigned_part.remove_prefix(1);
            if (unsigned_part.empty() || !AllOf(unsigned_part, IsDigit)) return result;
            result.text += digits;
            break;
        }
        case 'x': {
            std::string_view digits = TrimBlanks(value);
            if (digits.empty() || !AllOf(digits, IsHexDigit)) return result;
            result.text += digits;
            break;
        }
        case 's':
            result.text += value;
            break;
        default:
            return result;
        }
    }
    result.ok = nextValue == values.size();
    return result;
}

TFormattedValues FormatJoinedBlockValues(std::string_view joined, std::string_view format) {
    if (joined.empty()) {
        TFormattedValues none = FormatBlockValues({}, format);
        if (none.ok) return none;
    }
    return FormatBlockValues(SplitBlockValues(joined), format);
}

std::string JoinBlockValues(const TBlockValues& values) {
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) joined += kValueSeparator;
        joined += values[i];
    }
    return joined;
}

TBlockValues SplitBlockValues(std::string_view joined) {
    TBlockValues values;
    std::size_t start = 0;
    while (true) {
        std::size_t at = joined.find(kValueSeparator, start);
        if (at == std::string_view::npos) {
            values.emplace_back(joined.substr(start));
            return values;
        }
        values.emplace_back(joined.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<TFormatSpecifier> FormatSpecifiers(std::string_view format) {
    std::vector<TFormatSpecifier> specifiers;
    std::string literal;
    std::shared_ptr<const TSplitFormat> split = SplitFormatKept(format);
    for (const TFormatPart& part : split->parts) {
        if (!part.specifier) {
            literal += part.text;
            continue;
        }
        specifiers.push_back({part.kind(), literal});
        literal.clear();
    }
    return specifiers;
}

std::optional<std::int64_t> SpecifierNumber(char kind, std::string_view value) {
    if (kind == 'd') return ParseDecimal(value);
    if (kind != 'x') return std::nullopt;
    std::string_view digits = TrimBlanks(value);
    constexpr std::size_t kMaxHexDigits = 8;
    if (digits.empty() || digits.size() > kMaxHexDigits || !AllOf(digits, IsHexDigit)) return std::nullopt;
    std::int64_t number = 0;
    for (char c : digits)
        number = number * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return number;
}

std::optional<std::int64_t> NumberValueInRange(const TBlockValues& values, std::size_t index,
                                               std::int64_t low, std::int64_t high) {
    if (index >= values.size()) return std::nullopt;
    std::optional<std::int64_t> number = ParseDecimal(values[index]);
    if (!number || *number < low || *number > high) return std::nullopt;
    return number;
}
