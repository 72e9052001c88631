// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The value codec: a block's parameters live only in its name and info texts,
// formatted with its type's display format and parsed back from the same
// format whenever they are needed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

inline constexpr char kFieldSeparator = '\0'; // between record fields, and name / info
inline constexpr char kValueSeparator = '\1'; // between block values

// One argument for a display format: a number or a text (a single character
// is a one-character text).
class TBlockArg {
public:
    template <typename T>
        requires std::is_integral_v<T> && (!std::is_same_v<T, char>) && (!std::is_same_v<T, bool>)
    TBlockArg(T number) : value_(static_cast<std::int64_t>(number)) {}
    TBlockArg(bool flag) : value_(std::int64_t{flag ? 1 : 0}) {}
    TBlockArg(char character) : value_(std::string(1, character)) {}
    TBlockArg(const char* text) : value_(std::string(text)) {}
    TBlockArg(std::string text) : value_(std::move(text)) {}
    TBlockArg(std::string_view text) : value_(std::string(text)) {}

    bool IsNumber() const { return std::holds_alternative<std::int64_t>(value_); }
    std::int64_t Number() const;     // a text reads as its decimal value, or 0
    std::string Text() const;        // a number reads as its decimal text
    // A text argument's text where it lies; null for a number.
    const std::string* StoredText() const { return std::get_if<std::string>(&value_); }

private:
    std::variant<std::int64_t, std::string> value_;
};
using TBlockArgs = std::vector<TBlockArg>;

// Block values in format order; joined with kValueSeparator where a single text is wanted.
using TBlockValues = std::vector<std::string>;

// The value at index as a whole number from low to high; nothing when it is
// missing, no number or out of range.
std::optional<std::int64_t> NumberValueInRange(const TBlockValues& values, std::size_t index,
                                               std::int64_t low, std::int64_t high);

// Replaces every character below 32 except CR by "?", so that texts never
// contain the field or value separators.
std::string SanitizeText(std::string_view text);

// printf-style formatting of a display format with %d, %x (upper case) and %s,
// honouring width and precision ("%4.4d", "%2.2x"). String arguments are
// sanitized. A missing argument formats as 0 or an empty text.
std::string FormatDisplayText(std::string_view format, const TBlockArgs& args);

struct TParsedValues {
    bool ok = false;
    TBlockValues values; // values gathered before a failure are kept
};

// Reads the values of text against format. When the format has a name and an
// info part but the text has no field separator, the info text is taken as
// empty (a record stores name + 0 + info only when info is non-empty).
TParsedValues ParseBlockValues(std::string_view format, std::string_view text);
// Whether ParseBlockValues would succeed, without gathering the values.
bool BlockValuesFit(std::string_view format, std::string_view text);
// ParseBlockValues with the values joined by the value separator as they are
// read (JoinBlockValues of its values), without a string for each.
bool ParseJoinedBlockValues(std::string_view format, std::string_view text, std::string& joined);

struct TFormattedValues {
    bool ok = false;
    std::string text;
};

// The inverse of ParseBlockValues: every value inserted as written.
TFormattedValues FormatBlockValues(const TBlockValues& values, std::string_view format);

// FormatBlockValues on values joined by the value separator. An empty text is
// no value at all for a format without specifiers, else one empty value.
TFormattedValues FormatJoinedBlockValues(std::string_view joined, std::string_view format);

std::string JoinBlockValues(const TBlockValues& values);
// An empty text is one empty value.
TBlockValues SplitBlockValues(std::string_view joined);
