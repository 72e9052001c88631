// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/valuedescriptor.h"

#include "model/textnumbers.h"

#include <algorithm>
#include <array>

namespace {

// Both this table and TValueKind are built from the same kind table in the same order, so a kind's
// value is its index here.
constexpr std::array<std::string_view, kValueKindCount> kValueKindNames = {
#define VALUE_KIND(identifier, name) name,
#include "valuekindtable.inc"
#undef VALUE_KIND
};

constexpr char kRowSeparator = '|';
constexpr char kPartSeparator = ':';
constexpr std::size_t kMaxRowParts = 4; // label, kind, default, maximum length
constexpr int kMaxCount255 = 255;
constexpr int kMaxCount256 = 256;

// Empty parts are kept: "a||b" gives three parts and a trailing separator gives a trailing empty
// part. The result always has at least one part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// A maximum length: 1..kMaxValueTextLength written in at most a few digits,
// so an endless digit run is refused before it is read.
std::optional<int> ParseMaxLength(std::string_view text) {
    constexpr std::size_t kMaxDigits = 5;
    // The length test comes first, so a long digit run is refused without being read.
    if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::optional<std::int64_t> value = ParseDecimal(text);
    if (!value || *value < 1 || *value > kMaxValueTextLength) return std::nullopt;
    return static_cast<int>(*value);
}

// A failed parse has ok false and no rows, so rows read before the failing one are discarded.
TValueDescriptorParse Failure(std::size_t row, std::string message) {
    TValueDescriptorParse parse;
    parse.failedRow = row;
    parse.message = std::move(message);
    return parse;
}

} // namespace

std::string_view ValueKindName(TValueKind kind) {
    if (kind < 0 || kind >= kValueKindCount) return {};
    return kValueKindNames[static_cast<std::size_t>(kind)];
}

std::optional<TValueKind> ValueKindOfName(std::string_view name) {
    // Exact, case-sensitive linear search; if a name appeared twice, the first kind would win.
    auto found = std::find(kValueKindNames.begin(), kValueKindNames.end(), name);
    if (found == kValueKindNames.end()) return std::nullopt;
    return static_cast<TValueKind>(found - kValueKindNames.begin());
}

TValueDescriptorParse ParseValueDescriptor(std::string_view descriptor) {
    TValueDescriptorParse parse;
    // A descriptor of just "|" is not empty: it splits into two empty rows and fails at row 0.
    if (descriptor.empty()) {
        parse.ok = true;
        return parse;
    }
    std::vector<std::string_view> rows = Split(descriptor, kRowSeparator);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        std::vector<std::string_view> parts = Split(rows[index], kPartSeparator);
        // A default that contains ':' adds parts. "Name:TEXT:a:b" reads "b" as a maximum length
        // and fails, and a fifth part fails here.
        if (parts.size() < 2 || parts.size() > kMaxRowParts)
            return Failure(index, "a row needs a label and a kind, at most a default and a length");
        if (parts[0].empty()) return Failure(index, "a row without a label");
        std::optional<TValueKind> kind = ValueKindOfName(parts[1]);
        if (!kind) return Failure(index, "unknown kind \"" + std::string(parts[1]) + "\"");
        TValueDescriptorRow row;
        row.label = std::string(parts[0]);
        row.kind = *kind;
        // A present but empty default ("X:ADR:") gives an empty string, unlike a row with no
        // default at all.
        if (parts.size() >= 3) row.defaultText = std::string(parts[2]);
        if (parts.size() == kMaxRowParts) {
            if (*kind != vkText) return Failure(index, "only a TEXT row has a maximum length");
            std::optional<int> length = ParseMaxLength(parts[3]);
            if (!length) return Failure(index, "a maximum length must be a number 1..65535");
            row.maxLength = *length;
        }
        parse.rows.push_back(std::move(row));
    }
    parse.ok = true;
    return parse;
}

std::optional<std::size_t> CountRowIndex(const std::vector<TValueDescriptorRow>& rows,
                                         int repeatGroup) {
    // At least one row must stand before the group to hold the count. With 5 rows and repeatGroup
    // 2 the count row is index 2, and rows 3 and 4 repeat; repeatGroup 5 gives nothing.
    if (repeatGroup <= 0 || static_cast<std::size_t>(repeatGroup) >= rows.size())
        return std::nullopt;
    return rows.size() - static_cast<std::size_t>(repeatGroup) - 1;
}

int MaxRepeatCount(TValueKind countKind) {
    switch (countKind) {
    case vkSequence255:
        return kMaxCount255;
    case vkSequence256:
        return kMaxCount256;
    default:
        return 0;
    }
}

std::vector<TValueRow> ExpandValueRows(const std::vector<TValueDescriptorRow>& rows,
                                       int repeatGroup, int count) {
    std::vector<TValueRow> shown;
    std::optional<std::size_t> countRow = CountRowIndex(rows, repeatGroup);
    if (!countRow) {
        for (const TValueDescriptorRow& row : rows)
            shown.push_back({row.label + kPartSeparator, &row, 0});
        return shown;
    }
    // A count row of a kind that is no count gives 0, raised to 1, so the group is shown once.
    const int maxCount = std::max(1, MaxRepeatCount(rows[*countRow].kind));
    count = std::clamp(count, 1, maxCount);
    for (std::size_t index = 0; index <= *countRow; ++index)
        shown.push_back({rows[index].label + kPartSeparator, &rows[index], 0});
    // Entries form the outer loop, so each entry's rows stay together: "A #1:", "B #1:", "A #2:",
    // "B #2:".
    for (int entry = 1; entry <= count; ++entry)
        for (std::size_t index = *countRow + 1; index < rows.size(); ++index)
            shown.push_back({rows[index].label + " #" + DecimalText(entry) + kPartSeparator,
                             &rows[index], entry});
    return shown;
}
