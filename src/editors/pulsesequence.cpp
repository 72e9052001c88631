// SPDX-License-Identifier: GPL-3.0-or-later
// Pulse sequence texts as rows of value and repeat count, and back.

#include "editors/pulsesequence.h"

#include "editors/databasetable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

constexpr char kItemSeparator = ',';
constexpr char kRepeatMark = '*';
constexpr char kSymbolMark = '#';
constexpr std::string_view kJoin = ", ";
// Counts are read with at most this many digits, which int64 holds with room
// to spare for summing.
constexpr std::size_t kMaxCountDigits = 18;
// Sums of a run beyond this cannot fit kMaxPulseSequenceRows rows anyway.
constexpr std::int64_t kMaxRunSum =
    static_cast<std::int64_t>(kMaxPulseSequenceRows) * kMaxPulseRepeats;
// Progress is reported after this many items.
constexpr std::size_t kProgressItems = 4096;

// Only spaces are trimmed, not tabs; an all-blank text becomes empty.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// An empty text is not all digits, so empty fields always fail to read.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A value: an optional "#", then digits; nothing when negative or unreadable.
std::optional<std::int64_t> ReadValue(std::string_view text) {
    text = Trimmed(text);
    // The "#" is dropped together with blanks after it, so "# 12" reads as 12 while "#" alone
    // fails.
    if (!text.empty() && text.front() == kSymbolMark) text = Trimmed(text.substr(1));
    if (!AllDigits(text)) return std::nullopt;
    // Leading zeros go but one digit always stays: "007" becomes "7" and "000" becomes "0", so the
    // digit limit counts only significant digits.
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    text = text.substr(first);
    if (text.size() > static_cast<std::size_t>(kPulseValueDigits)) return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > kMaxPulseValue) return std::nullopt;
    return value;
}

// A repeat count: digits, positive.
std::optional<std::int64_t> ReadCount(std::string_view text) {
    text = Trimmed(text);
    if (!AllDigits(text)) return std::nullopt;
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    text = text.substr(first);
    // With zeros dropped, 18 digits stay below 10^18, well within int64; a count of 0 is refused
    // below.
    if (text.size() > kMaxCountDigits) return std::nullopt;
    std::int64_t count = 0;
    std::from_chars(text.data(), text.data() + text.size(), count);
    if (count <= 0) return std::nullopt;
    return count;
}

// Unlike ReadValue, nothing is trimmed or stripped: " 5" fails, and leading zeros count toward the
// 18 digits.
std::optional<std::int64_t> ReadNumber(std::string_view text) {
    if (!AllDigits(text) || text.size() > kMaxCountDigits) return std::nullopt;
    std::int64_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

struct TItem {
    std::int64_t value = 0;
    std::optional<std::int64_t> count; // none: the item had no "*"
};

// Examples: "12*3" gives value 12 and count 3; "12" gives no count; "12*" and "12*3*4" fail
// because the text after the first "*" is not a positive number.
std::optional<TItem> ReadItem(std::string_view item) {
    const std::size_t mark = item.find(kRepeatMark);
    TItem read;
    std::optional<std::int64_t> value = ReadValue(item.substr(0, mark));
    if (!value) return std::nullopt;
    read.value = *value;
    if (mark != std::string_view::npos) {
        read.count = ReadCount(item.substr(mark + 1));
        if (!read.count) return std::nullopt;
    }
    return read;
}

// Appends a run as rows of at most kMaxPulseRepeats each; false when the rows
// would be too many. A run of one item without a count keeps empty Repeats
// when emptyForSingle is set.
bool AppendRun(std::vector<TPulseRow>& rows, std::int64_t value, std::int64_t count,
               bool emptyForSingle) {
    // Rows needed, rounded up: a count of 2*kMaxPulseRepeats+1 needs three rows, two full and one
    // of 1. The check comes before any row is added, so a refused run leaves rows unchanged.
    const std::int64_t needed = (count + kMaxPulseRepeats - 1) / kMaxPulseRepeats;
    if (static_cast<std::int64_t>(rows.size()) + needed >
        static_cast<std::int64_t>(kMaxPulseSequenceRows))
        return false;
    const std::string valueText = std::to_string(value);
    if (emptyForSingle) {
        rows.push_back({valueText, {}});
        return true;
    }
    while (count > 0) {
        const std::int64_t part = std::min(count, kMaxPulseRepeats);
        rows.push_back({valueText, std::to_string(part)});
        count -= part;
    }
    return true;
}

std::string ValueItem(const std::string& value, bool symbolMode) {
    return symbolMode ? kSymbolMark + value : value;
}

} // namespace

// Each factory starts from the default options and changes only the fields it sets.
TPulseSequenceOptions TPulseSequenceOptions::PulseLevelItem() {
    TPulseSequenceOptions options;
    options.nonTzxWarning = true;
    return options;
}

TPulseSequenceOptions TPulseSequenceOptions::TzxPulseSequence() {
    TPulseSequenceOptions options;
    options.maximum = kPulseCountLimit - 1;
    options.compressOutput = false;
    return options;
}

TPulseSequenceOptions
TPulseSequenceOptions::GeneralizedPilotStream(std::vector<std::string> pilotSymbols) {
    TPulseSequenceOptions options;
    options.symbols = std::move(pilotSymbols);
    return options;
}

TPulseSequenceOptions
TPulseSequenceOptions::GeneralizedDataStream(std::vector<std::string> dataSymbols) {
    TPulseSequenceOptions options;
    options.symbols = std::move(dataSymbols);
    options.mergeRuns = false;
    options.compressOutput = false;
    return options;
}

TPulseTextRows PulseRowsOfText(std::string_view text, bool mergeRuns,
                               const std::function<void(std::size_t position)>& progress) {
    TPulseTextRows result;
    std::optional<std::int64_t> runValue;
    std::int64_t runCount = 0;
    // Writes the pending run, if any, and clears it; false when its rows do not fit.
    auto flushRun = [&] {
        if (!runValue) return true;
        const bool appended = AppendRun(result.rows, *runValue, runCount, false);
        runValue.reset();
        runCount = 0;
        return appended;
    };

    std::size_t position = 0;
    std::size_t items = 0;
    bool ok = true;
    // A trailing comma yields a last empty item at the text's end, which fails to read and is
    // skipped; an empty text yields no rows and leaves tooLong false.
    while (ok && position <= text.size() && !text.empty()) {
        std::size_t end = text.find(kItemSeparator, position);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(position, end - position);
        // The blank a writer puts after each comma.
        if (position > 0 && !item.empty() && item.front() == ' ') item.remove_prefix(1);
        // Unreadable items are skipped silently and do not break a run: with merging, "5, x, 5"
        // makes one run of 2.
        if (std::optional<TItem> read = ReadItem(item)) {
            const std::int64_t count = read->count.value_or(1);
            // Without merging each item gets its own rows: "5, 5*3, 7" gives (5, empty), (5, 3),
            // (7, empty) when the counts are within kMaxPulseRepeats.
            if (!mergeRuns) {
                ok = AppendRun(result.rows, read->value, count, !read->count);
            } else if (runValue && *runValue == read->value && runCount <= kMaxRunSum - count) {
                runCount += count;
            } else if (runValue && *runValue == read->value) {
                ok = false;
            } else {
                ok = flushRun();
                runValue = read->value;
                runCount = count;
            }
        }
        position = end + 1;
        if (progress && ++items % kProgressItems == 0) progress(std::min(position, text.size()));
    }
    if (ok) ok = flushRun();
    // Any failure discards every row, so a caller never sees a partial sequence.
    if (!ok) {
        result.rows.clear();
        result.tooLong = true;
    }
    return result;
}

// Items without "*" count 1 and unreadable items count 0; a trailing comma adds nothing because
// the loop stops at the text's end.
std::int64_t PulseSequenceTotal(std::string_view text) {
    std::int64_t total = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find(kItemSeparator, position);
        if (end == std::string_view::npos) end = text.size();
        if (std::optional<TItem> read = ReadItem(text.substr(position, end - position))) {
            const std::int64_t count = read->count.value_or(1);
            // Held below overflow; no real sequence comes near.
            total = count > INT64_MAX - total ? INT64_MAX : total + count;
        }
        position = end + 1;
    }
    return total;
}

std::string NormalisePulseCell(int column, std::string_view text) {
    const std::int64_t minimum = column == kPulseRepeatsColumn ? 1 : 0;
    const std::int64_t maximum = column == kPulseRepeatsColumn ? kMaxPulseRepeats : kMaxPulseValue;
    std::int64_t value = 0;
    bool anyDigit = false;
    // Non-digits are dropped, and a digit that would take the number past the maximum is skipped
    // while later digits are still tried, so "1a2" in the value column gives 12.
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        const std::int64_t next = value * 10 + (c - '0');
        if (next > maximum) continue;
        value = next;
        anyDigit = true;
    }
    if (!anyDigit) return {};
    // Only the repeats minimum can take effect here: "0" in the repeats column becomes 1.
    return std::to_string(std::clamp(value, minimum, maximum));
}

std::int64_t PulseRowValue(const TPulseRow& row) {
    std::optional<std::int64_t> value = ReadNumber(row.value);
    // -1 for an empty cell, any non-digit including blanks, or a value above kMaxPulseValue.
    return value && *value <= kMaxPulseValue ? *value : -1;
}

std::int64_t PulseRowRepeats(const TPulseRow& row) {
    // -1 for an empty or unreadable cell; 0 comes back as 0.
    return ReadNumber(row.repeats).value_or(-1);
}

TPulseSequenceStatus PulseSequenceStatus(const std::vector<TPulseRow>& rows,
                                         const TPulseSequenceOptions& options) {
    std::int64_t total = 0;
    for (const TPulseRow& row : rows) {
        // Summing stops once the limit is reached, and the text then shows ">" followed by the
        // limit minus one.
        if (total >= kPulseCountLimit) break;
        // Rows without a readable value are left out, and rows without readable repeats count
        // once.
        if (PulseRowValue(row) < 0) continue;
        const std::int64_t repeats = PulseRowRepeats(row);
        total += repeats < 0 ? 1 : repeats;
    }
    TPulseSequenceStatus status;
    std::string count;
    if (total >= kPulseCountLimit) {
        count = ">" + std::to_string(kPulseCountLimit - 1);
        if (options.nonTzxWarning) count += " (non-TZX!)";
    } else {
        count = std::to_string(total);
    }
    // Example: three rows totalling 10 pulses with no maximum give "3 lines, 10 pulses"; the line
    // count includes skipped rows.
    status.text = std::to_string(rows.size()) + " lines, " + count + " " +
                  (options.SymbolMode() ? "symbols" : "pulses");
    if (options.maximum > 0) {
        status.text += " (max=" + std::to_string(options.maximum) + ")";
        // overMaximum is only set when a maximum is given.
        status.overMaximum = total > options.maximum;
    }
    return status;
}

std::string PulseTextOfRows(const std::vector<TPulseRow>& rows, bool symbolMode,
                            bool compressOutput) {
    std::string text;
    auto append = [&text](const std::string& item) {
        if (!text.empty()) text += kJoin;
        text += item;
    };
    for (const TPulseRow& row : rows) {
        const std::int64_t value = PulseRowValue(row);
        if (value < 0) continue;
        const std::string item = ValueItem(std::to_string(value), symbolMode);
        const std::int64_t repeats = PulseRowRepeats(row);
        // Repeats of 0, 1 or an unreadable cell all write the item once.
        if (repeats < 2) {
            append(item);
        } else if (compressOutput) {
            // Value 12 with repeats 3 gives "12 *3", or "#12 *3" in symbol mode; without
            // compression the item is written three times, joined by ", ".
            append(item + " " + kRepeatMark + std::to_string(repeats));
        } else {
            for (std::int64_t i = 0; i < repeats; ++i)
                append(item);
        }
    }
    return text;
}

void ConfigurePulseTable(TDatabaseTable& table, bool symbolMode) {
    table.SetDatabaseColumns(symbolMode ? "Entry|Symbol|Repeats" : "Entry|Duration|Repeats");
    table.SetDeniedColumns("Entry");
    table.SetPrimaryKeyColumn("Entry");
    table.SetColumnTypes("Number|Number|Number");
    table.SetLookupColumns(symbolMode ? "Symbol" : "");
    table.SetAutoInitPrimaryKey(true);
}

void ShowPulseRows(TDatabaseTable& table, const std::vector<TPulseRow>& rows) {
    // The table always has at least one row, left blank when there are no rows; table rows count
    // from 1 and column 0 holds the entry number.
    const int count = std::max<int>(1, static_cast<int>(rows.size()));
    table.SetRecordCount(count);
    for (int row = 1; row <= count; ++row) {
        const std::size_t index = static_cast<std::size_t>(row - 1);
        const bool filled = index < rows.size();
        table.SetCell(0, row, std::to_string(row));
        table.SetCell(kPulseValueColumn, row,
                      filled ? NormalisePulseCell(kPulseValueColumn, rows[index].value) : "");
        table.SetCell(kPulseRepeatsColumn, row,
                      filled ? NormalisePulseCell(kPulseRepeatsColumn, rows[index].repeats) : "");
    }
}

std::vector<TPulseRow> PulseRowsOfTable(const TDatabaseTable& table) {
    std::vector<TPulseRow> rows;
    rows.reserve(static_cast<std::size_t>(table.GetRecordCount()));
    for (int row = 1; row <= table.GetRecordCount(); ++row)
        rows.push_back({table.Cell(kPulseValueColumn, row), table.Cell(kPulseRepeatsColumn, row)});
    return rows;
}

void NumberPulseRows(TDatabaseTable& table) {
    // Rewrites column 0 as 1..count so the numbers stay consecutive after rows are added or
    // removed.
    for (int row = 1; row <= table.GetRecordCount(); ++row)
        table.SetCell(0, row, std::to_string(row));
}

void ConfigureSymbolTable(TDatabaseTable& table, const std::vector<std::string>& symbols) {
    table.SetDatabaseColumns("ID|Value");
    table.SetPrimaryKeyColumn("ID");
    table.SetAutoInitPrimaryKey(false);
    // At least one row even with no symbols; symbol IDs count from 0 while table rows count from
    // 1, and the IDs are written here rather than by the table.
    table.SetRecordCount(std::max<int>(1, static_cast<int>(symbols.size())));
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        table.SetCell(0, row, std::to_string(i));
        table.SetCell(1, row, symbols[i]);
    }
}
