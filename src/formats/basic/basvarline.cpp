// SPDX-License-Identifier: GPL-3.0-or-later
// The values and "Var" lines of BAS text.

#include "basvarline.h"

#include "basescapes.h"
#include "basickeywords.h"
#include "basicnumbers.h"
#include "basicvariables.h"
#include "bastext.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

// Checked by ParseDimensionList: at most 255 dimensions, and at most 65535 elements as the product
// of their sizes.
constexpr int kMaxDimensions = 255;
constexpr std::uint64_t kMaxElements = 65535;

// Thrown inside the parser to end it with a message.
struct TParseError {
    // Caught in ParseVarLine and ParseAutostart, where its message becomes the result's error.
    std::string message;
};

// Reads the values of one line from left to right.
class TValueParser {
  public:
    // Holds a reference to labels, so the context must outlive the parser; reading starts at
    // offset 0.
    TValueParser(std::string_view text, const TBasLabelContext& labels)
        : text_(text), labels_(labels) {}

    void SkipBlanks() {
        while (p_ < text_.size() && IsBasBlank(text_[p_]))
            ++p_;
    }
    // Skips blanks first, so trailing blanks count as the end.
    bool AtEnd() {
        SkipBlanks();
        return p_ >= text_.size();
    }
    // Skips blanks whether or not c follows, and consumes c only on a match.
    bool Take(char c) {
        SkipBlanks();
        if (p_ < text_.size() && text_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }

    // A label reference's line number; at the "@".
    int LabelValue() {
        // The name is read from the character after the "@" and lower-cased; "@Loop" gives "loop"
        // and moves the position five places.
        std::string name = LabelNameAt(text_, p_);
        p_ += 1 + name.size();
        // In the pass that collects labels every reference is worth 0, so one not defined yet is
        // not an error.
        if (!labels_.resolve) return 0;
        // The empty iterator is made only when there is no label map, and then the next line
        // throws before it is used.
        auto found = labels_.labels ? labels_.labels->find(name) : TBasLabels::const_iterator{};
        if (!labels_.labels || found == labels_.labels->end())
            throw TParseError{"No reference for label found (@" + name + ")!"};
        return found->second;
    }

    TSpectrumNumber Number() {
        SkipBlanks();
        if (p_ < text_.size() && text_[p_] == '@') {
            return *EncodeSpectrumNumber(LabelValue());
        }
        std::size_t start = p_;
        // A leading minus stays inside the slice from start that ParseNumberLiteral reads.
        if (p_ < text_.size() && text_[p_] == '-') ++p_;
        TLiteralScan scan = ScanNumberLiteral(text_, p_);
        if (scan.length == 0) throw TParseError{"Number or label expected!"};
        p_ += scan.length;
        // The literal must be followed by the end, a blank or a comma: in "12x" the scan finds
        // "12" but the number still fails.
        bool separated = p_ >= text_.size() || IsBasBlank(text_[p_]) || text_[p_] == ',';
        std::optional<double> value =
            scan.valid ? ParseNumberLiteral(text_.substr(start, p_ - start)) : std::nullopt;
        std::optional<TSpectrumNumber> number = value ? EncodeSpectrumNumber(*value) : std::nullopt;
        if (!separated || !number) throw TParseError{"Invalid number!"};
        return *number;
    }

    // count numbers separated by commas, their bytes one after another.
    std::vector<std::uint8_t> Numbers(std::size_t count) {
        // Five bytes per number, so three numbers give 15 bytes; after the last one only blanks
        // may follow, so a surplus value fails.
        std::vector<std::uint8_t> bytes;
        bytes.reserve(count * 5);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && !Take(',')) throw TParseError{"Missing comma after number!"};
            TSpectrumNumber number = Number();
            bytes.insert(bytes.end(), number.begin(), number.end());
        }
        if (!AtEnd()) throw TParseError{"Invalid number!"};
        return bytes;
    }

    // Starts after optional blanks, then reads each character as is. A doubled quote gives one
    // quote ("a""b" is a"b), and a backslash starts an escape whose bytes ReadBasEscape gives.
    // Reaching the end of the text before the closing quote fails.
    std::string QuotedString() {
        if (!Take('"')) throw TParseError{"Missing string marker (\")!"};
        std::string value;
        while (true) {
            if (p_ >= text_.size()) throw TParseError{"Missing \" after string expression!"};
            char c = text_[p_];
            if (c == '"') {
                if (p_ + 1 < text_.size() && text_[p_ + 1] == '"') {
                    value += '"';
                    p_ += 2;
                    continue;
                }
                ++p_;
                return value;
            }
            if (c == '\\') {
                TBasEscape escape = ReadBasEscape(text_, p_);
                if (!escape.ok) throw TParseError{"Missing } after color attributes!"};
                value += escape.bytes;
                p_ += escape.length;
            } else {
                value += c;
                ++p_;
            }
        }
    }

    // One or more quoted strings separated by commas, joined.
    std::string QuotedStrings() {
        // The strings are joined with nothing between them: "ab","c" gives "abc".
        std::string joined = QuotedString();
        while (!AtEnd()) {
            if (!Take(',')) throw TParseError{"Missing comma after string!"};
            joined += QuotedString();
        }
        return joined;
    }

    std::size_t Position() const { return p_; }

  private:
    std::string_view text_;
    const TBasLabelContext& labels_;
    std::size_t p_ = 0;
};

// The dimensions after parsing: "( 2 , 3 )" gives text "2,3" and 6 elements.
struct TDimensions {
    std::string text; // "2,3" for the record builders
    std::uint64_t elements = 1;
};

// "(" dimensions ")" after an array type's name.
TDimensions ParseDimensionList(std::string_view text) {
    // Expects the type text after its first eight characters, e.g. "(2,3)" from "NUMARRAY(2,3)";
    // blanks may surround the sizes and commas.
    text = TrimBasBlanks(text);
    if (text.empty() || text.front() != '(') throw TParseError{"Missing dimension list!"};
    std::size_t close = text.find(')');
    if (close == std::string_view::npos) throw TParseError{"Missing ) after dimension(s)!"};
    std::string_view inner = text.substr(1, close - 1);
    if (TrimBasBlanks(inner).empty()) throw TParseError{"At least one dimension needed!"};
    TDimensions dimensions;
    std::size_t p = 0, count = 0;
    while (true) {
        while (p < inner.size() && IsBasBlank(inner[p]))
            ++p;
        std::size_t start = p;
        while (p < inner.size() && inner[p] >= '0' && inner[p] <= '9')
            ++p;
        // Only decimal digits count: a sign or a point ends the run of digits, and the size check
        // or the comma check then fails.
        std::optional<std::int64_t> size = ParseDecimal(inner.substr(start, p - start));
        if (p == start || !size || *size < 1 || *size > 65535)
            throw TParseError{"Illegal or missing dimension!"};
        ++count;
        dimensions.text += (count > 1 ? "," : "") + std::to_string(*size);
        // Checked after each size, so the product never gets past 65535 × 65535, which a 64-bit
        // count holds.
        dimensions.elements *= static_cast<std::uint64_t>(*size);
        if (dimensions.elements > kMaxElements) throw TParseError{"Dimensions too big!"};
        while (p < inner.size() && IsBasBlank(inner[p]))
            ++p;
        if (p >= inner.size()) break;
        if (inner[p] != ',') throw TParseError{"Missing comma after dimension!"};
        ++p;
    }
    // Checked after the loop; since the product stays at most 65535, a list longer than 255 must
    // consist mostly of sizes of 1.
    if (count > kMaxDimensions)
        throw TParseError{"Too many dimensions (" + std::to_string(count) + ")!"};
    return dimensions;
}

bool IsOneLetter(std::string_view name) {
    return name.size() == 1 && IsAsciiLetter(static_cast<std::uint8_t>(name[0]));
}

bool IsStringName(std::string_view name) {
    return name.size() == 2 && IsAsciiLetter(static_cast<std::uint8_t>(name[0])) && name[1] == '$';
}

// A letter, then letters, digits or spaces: "TOTAL 2" passes. Names arrive upper-cased from
// ParseVarLine.
bool IsNumberName(std::string_view name) {
    if (name.empty() || !IsAsciiLetter(static_cast<std::uint8_t>(name[0]))) return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [](char c) { return IsLabelChar(c) || c == ' '; });
}

// Picks the builder by the upper-cased type; the array types carry their dimensions in the type,
// as "NUMARRAY(2,3)".
std::vector<std::uint8_t> BuildRecord(const std::string& name, const std::string& type,
                                      std::string_view value, const TBasLabelContext& labels) {
    TValueParser parser(value, labels);
    auto illegalName = [&]() { return TParseError{"Illegal variable name (" + name + ")!"}; };
    if (type == "NUM") {
        if (!IsNumberName(name)) throw illegalName();
        std::vector<std::uint8_t> number = parser.Numbers(1);
        // A one-letter name gets the short number record, any longer one the long-name record.
        return name.size() == 1 ? BuildNumberVariable(name, number)
                                : BuildLongNameNumberVariable(name, number);
    }
    if (type == "STR") {
        if (!IsStringName(name)) throw illegalName();
        std::string text = parser.QuotedString();
        // Only blanks may follow the one string.
        if (!parser.AtEnd()) throw TParseError{"Missing comma after string!"};
        std::vector<std::uint8_t> record = BuildStringVariable(name, text);
        if (record.empty()) throw TParseError{"Dimensions too big!"};
        return record;
    }
    if (type == "NUMFOR") {
        if (!IsOneLetter(name)) throw illegalName();
        // Exactly five numbers, 25 bytes, go to the FOR record.
        std::vector<std::uint8_t> record = BuildForVariable(name, parser.Numbers(5));
        if (record.empty()) throw TParseError{"Error in FOR variable!"};
        return record;
    }
    bool numbers = type.rfind("NUMARRAY", 0) == 0;
    if (numbers || type.rfind("STRARRAY", 0) == 0) {
        if (numbers ? !IsOneLetter(name) : !IsStringName(name)) throw illegalName();
        TDimensions dimensions = ParseDimensionList(std::string_view(type).substr(8));
        std::vector<std::uint8_t> record;
        if (numbers) {
            // The number list must hold exactly the product of the dimensions: NumArray(2,3) takes
            // 6 numbers.
            auto count = static_cast<std::size_t>(dimensions.elements);
            record = BuildNumberArrayVariable(name, dimensions.text, count, parser.Numbers(count));
        } else {
            std::string characters = parser.QuotedStrings();
            // The strings together must give one character per element: StrArray(2,3) needs 6
            // characters, whether as "abcdef" or "abc","def".
            if (characters.size() != dimensions.elements)
                throw TParseError{"Wrong string length of " + name + " (" +
                                  std::to_string(characters.size()) + " instead of " +
                                  std::to_string(dimensions.elements) + ")!"};
            record = BuildCharArrayVariable(name, dimensions.text, characters);
        }
        if (record.empty()) throw TParseError{"Dimensions too big!"};
        return record;
    }
    throw TParseError{"Invalid variable type (" + type + ")!"};
}

} // namespace

// Starts after the "@" and lower-cases only A to Z. It stops at the first byte that is no letter
// or digit, so "@" alone gives the empty name.
std::string LabelNameAt(std::string_view text, std::size_t at) {
    std::string name;
    for (std::size_t p = at + 1; p < text.size() && IsLabelChar(text[p]); ++p)
        name += static_cast<char>(text[p] >= 'A' && text[p] <= 'Z' ? text[p] - 'A' + 'a' : text[p]);
    return name;
}

// The name is what comes before the first colon, and the type is what lies between it and the next
// "=", both trimmed and upper-cased; the value is the rest. "a$: Str = "x"" gives name A$ and type
// STR. On any error ok stays false and the record is empty.
TVarLineResult ParseVarLine(std::string_view text, const TBasLabelContext& labels) {
    TVarLineResult result;
    try {
        if (TrimBasBlanks(text).empty()) throw TParseError{"Missing variable!"};
        std::size_t colon = text.find(':');
        if (colon == std::string_view::npos)
            throw TParseError{"Missing colon after variable name!"};
        std::string name = AsciiUpperCase(TrimBasBlanks(text.substr(0, colon)));
        if (name.empty()) throw TParseError{"Missing variable name!"};
        std::string_view rest = text.substr(colon + 1);
        std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos)
            throw TParseError{"Missing equal sign after variable type!"};
        std::string type = AsciiUpperCase(TrimBasBlanks(rest.substr(0, equals)));
        if (type.empty()) throw TParseError{"Missing variable type!"};
        result.record = BuildRecord(name, type, rest.substr(equals + 1), labels);
        // An empty record from a builder that BuildRecord does not check itself is reported as a
        // bad name.
        if (result.record.empty()) throw TParseError{"Illegal variable name (" + name + ")!"};
        result.ok = true;
    } catch (const TParseError& error) {
        result.error = error.message;
        result.record.clear();
    }
    return result;
}

TAutostartResult ParseAutostart(std::string_view text, const TBasLabelContext& labels) {
    TAutostartResult result;
    text = TrimBasBlanks(text);
    try {
        if (text.empty()) {
            result.line = 0;
        } else if (text.front() == '@') {
            TValueParser parser(text, labels);
            result.line = parser.LabelValue();
            if (!parser.AtEnd()) throw TParseError{"Integer or a label expected!"};
        } else {
            bool digits =
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            std::optional<std::int64_t> value = digits ? ParseDecimal(text) : std::nullopt;
            if (!value) throw TParseError{"Integer or a label expected!"};
            if (*value < 0 || *value > 9999)
                throw TParseError{"Integer must be between 0 and 9999!"};
            result.line = static_cast<int>(*value);
        }
        result.ok = true;
    } catch (const TParseError& error) {
        result.error = error.message;
    }
    return result;
}
