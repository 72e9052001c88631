// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The value descriptor of a composable block type: its value rows, each
// written as label ":" kind name, optionally followed by ":" and a default
// text and, for a TEXT row, by ":" and a maximum length; rows are separated
// by "|". Also the expansion of a repeat group into the rows the composer
// shows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every kind of value row by name, from the kind table.
enum TValueKind : int {
#define VALUE_KIND(identifier, name) vk##identifier,
#include "valuekindtable.inc"
#undef VALUE_KIND
    kValueKindCount
};

// The kind's name as descriptors write it ("ADR", "VAR#"); empty outside the table.
std::string_view ValueKindName(TValueKind kind);
// The kind of a name, compared exactly; nothing for an unknown name.
std::optional<TValueKind> ValueKindOfName(std::string_view name);

// The longest maximum length a TEXT row may give; a block's texts never get near it.
inline constexpr int kMaxValueTextLength = 65535;

struct TValueDescriptorRow {
    std::string label;
    TValueKind kind = vkText;
    std::optional<std::string> defaultText; // as the descriptor gives it
    int maxLength = 0;                      // 0: none given
};

struct TValueDescriptorParse {
    bool ok = false;
    std::vector<TValueDescriptorRow> rows;
    std::size_t failedRow = 0; // 0-based row that could not be read
    std::string message;       // why, when !ok
};

// An empty descriptor has no rows. A row without a label or kind, with an
// unknown kind, more than four parts, or a maximum length that is not a number
// 1..kMaxValueTextLength on a TEXT row fails the whole descriptor.
TValueDescriptorParse ParseValueDescriptor(std::string_view descriptor);

// The rows the composer shows for a descriptor whose last repeatGroup rows are
// repeated once per count (the row before them holds the count).
struct TValueRow {
    std::string caption; // label + ":" or, in a repeated row, label + " #" + n + ":"
    const TValueDescriptorRow* descriptor = nullptr;
    int entry = 0; // 1.. for a repeated row, 0 otherwise
};

// The index of the count row, or nothing without a repeat group or when the
// descriptor is too short to have one.
std::optional<std::size_t> CountRowIndex(const std::vector<TValueDescriptorRow>& rows,
                                         int repeatGroup);
// The largest count a count row of this kind takes (255 or 256; 0 for a kind
// that is no count).
int MaxRepeatCount(TValueKind countKind);
// The shown rows; count is held to 1..MaxRepeatCount of the count row's kind.
// The returned rows point into rows, which must outlive them.
std::vector<TValueRow> ExpandValueRows(const std::vector<TValueDescriptorRow>& rows,
                                       int repeatGroup, int count);
