// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/databasecolumns.h"

#include "model/textnumbers.h"

#include <algorithm>

namespace {

// Sizes are compared first, so the upper-cased copies are built only for names of equal length;
// "Id" and "ID" match, "Id" and "IDs" do not.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && AsciiUpperCase(a) == AsciiUpperCase(b);
}

// A width: decimal digits only, short enough to read without overflow.
std::optional<int> ParseWidth(std::string_view text) {
    // Eighteen decimal digits stay below the 64-bit limit, so a part such as
    // "99999999999999999999" (20 digits) is rejected outright instead of overflowing in
    // ParseDecimal.
    constexpr std::size_t kMaxDigits = 18; // still fits a 64-bit number
    text = TrimBlanks(text);
    if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
    // Digits only, so a sign is refused as well: "-5" or "+5" leaves the width unchanged instead
    // of being read.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::optional<std::int64_t> value = ParseDecimal(text);
    if (!value) return std::nullopt;
    // The value is held to kMaxDatabaseColumnWidth before narrowing to int, so "40000" gives 32767
    // and the cast cannot lose bits.
    return static_cast<int>(std::min<std::int64_t>(*value, kMaxDatabaseColumnWidth));
}

} // namespace

// Each separator ends one part, so "a||b" gives "a", "", "b", "a|" gives "a", "", and an empty
// text gives one empty part.
std::vector<std::string> SplitDatabaseList(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(kDatabaseListSeparator, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Reverses SplitDatabaseList for parts without a separator; a part that itself holds "|" reads
// back as two parts.
std::string JoinDatabaseList(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += kDatabaseListSeparator;
        text += parts[i];
    }
    return text;
}

// The first match wins, so with duplicate names in columns the lowest index is returned.
int DatabaseColumnIndex(const std::vector<std::string>& columns, std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (SameName(columns[i], name)) return static_cast<int>(i);
    return -1;
}

// The empty check is needed because splitting "" yields one empty part, which would make an empty
// name count as listed.
bool IsInList(std::string_view name, std::string_view list) {
    if (list.empty()) return false;
    for (const std::string& entry : SplitDatabaseList(list))
        if (SameName(entry, name)) return true;
    return false;
}

// The spelling from columns is appended, not the given one: adding "id" with columns {"ID"}
// appends "ID"; an unknown or already listed name leaves list untouched.
bool AddToList(std::string_view name, std::string& list, const std::vector<std::string>& columns) {
    int column = DatabaseColumnIndex(columns, name);
    if (column < 0 || IsInList(name, list)) return false;
    if (!list.empty()) list += kDatabaseListSeparator;
    list += columns[static_cast<std::size_t>(column)];
    return true;
}

// An empty list returns early, since splitting it would give one empty part and joining that would
// still give ""; removing the only entry also leaves "".
void RemoveFromList(std::string_view name, std::string& list) {
    if (list.empty()) return;
    std::vector<std::string> kept;
    for (std::string& entry : SplitDatabaseList(list))
        if (!SameName(entry, name)) kept.push_back(std::move(entry));
    list = JoinDatabaseList(kept);
}

// Rebuilding through AddToList drops unknown names and later duplicates and rewrites case:
// "name|x|NAME" with columns {"Name"} gives "Name".
std::string NormaliseColumnList(std::string_view list, const std::vector<std::string>& columns) {
    std::string normalised;
    if (list.empty()) return normalised;
    for (const std::string& entry : SplitDatabaseList(list))
        AddToList(entry, normalised, columns);
    return normalised;
}

TDatabaseColumnType ColumnTypeOfName(std::string_view name) {
    std::string upper = AsciiUpperCase(name);
    if (upper == "NUMBER") return TDatabaseColumnType::Number;
    if (upper == "FILE") return TDatabaseColumnType::File;
    return TDatabaseColumnType::Text;
}

std::string_view ColumnTypeName(TDatabaseColumnType type) {
    switch (type) {
    case TDatabaseColumnType::Number:
        return "Number";
    case TDatabaseColumnType::File:
        return "File";
    case TDatabaseColumnType::Text:
        break;
    }
    return "Text";
}

// Example: types "text|file", columnCount 3, keyColumn 0 gives "Number|File|Text": column 0 is the
// key, column 1 reads "file", column 2 has no given part.
std::string NormaliseColumnTypes(std::string_view types, int columnCount, int keyColumn) {
    std::vector<std::string> given = SplitDatabaseList(types);
    std::vector<std::string> result;
    for (int column = 0; column < columnCount; ++column) {
        TDatabaseColumnType type = TDatabaseColumnType::Number;
        if (column != keyColumn)
            type = static_cast<std::size_t>(column) < given.size()
                       ? ColumnTypeOfName(given[static_cast<std::size_t>(column)])
                       : TDatabaseColumnType::Text;
        result.emplace_back(ColumnTypeName(type));
    }
    return JoinDatabaseList(result);
}

// resize pads with empty parts or cuts: "A|B" with 3 columns gives "A|B|"; a negative count gives
// no parts and so "".
std::string NormaliseColumnHeaders(std::string_view headers, int columnCount) {
    if (headers.empty()) return {};
    std::vector<std::string> parts = SplitDatabaseList(headers);
    parts.resize(static_cast<std::size_t>(std::max(columnCount, 0)));
    return JoinDatabaseList(parts);
}

std::string ColumnWidthsText(const std::vector<int>& widths) {
    std::vector<std::string> parts;
    for (int width : widths)
        parts.push_back(DecimalText(width));
    return JoinDatabaseList(parts);
}

// Only positions present in both the text and widths are touched, and a part that fails ParseWidth
// keeps its width: "50|x|-3" on three widths changes only the first.
void ApplyColumnWidthsText(std::string_view text, std::vector<int>& widths) {
    std::vector<std::string> parts = SplitDatabaseList(text);
    for (std::size_t i = 0; i < parts.size() && i < widths.size(); ++i)
        if (std::optional<int> width = ParseWidth(parts[i])) widths[i] = *width;
}
