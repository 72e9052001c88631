// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pulse sequence editor without its window. A pulse list text ("2168 *3,
// 667") or a generalized-data symbol stream ("#0 *8063, #1") becomes a table
// of rows, each a value (a pulse duration or a symbol number) with a repeat
// count, and the rows become a text again. The editor's table has the
// columns "Entry|Duration|Repeats" or, for symbols, "Entry|Symbol|Repeats"
// with the symbols given by the caller as a drop-down list.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TDatabaseTable;

inline constexpr int kPulseValueColumn = 1;
inline constexpr int kPulseRepeatsColumn = 2;
inline constexpr std::int64_t kMaxPulseValue = 2147483647;
inline constexpr std::int64_t kMaxPulseRepeats = 65535;
inline constexpr int kPulseValueDigits = 10;
inline constexpr int kPulseRepeatsDigits = 5;
// The status line counts pulses only up to here: enough to tell whether a
// sequence fits a TZX pulse sequence block.
inline constexpr int kPulseCountLimit = 256;
// More rows than this are not opened in the editor: the text is left as it is.
inline constexpr std::size_t kMaxPulseSequenceRows = 1000000;

inline constexpr std::string_view kPulseSequenceCaption = "Pulse sequence editor...";
inline constexpr std::string_view kEvaluatingPulseStringCaption = "Evaluating pulse string...";
inline constexpr std::string_view kPulseStringTooLongMessage =
    "The pulse string has too many entries to be edited as a table!";

// How the editor is opened.
struct TPulseSequenceOptions {
    int maximum = 0; // the most pulses the sequence may hold; 0: no maximum
    // The symbols a symbol stream chooses from (their texts, ID 0, 1, ...);
    // none for a pulse list.
    std::optional<std::vector<std::string>> symbols;
    bool nonTzxWarning = false; // the count above 255 is marked "(non-TZX!)"
    bool mergeRuns = true;      // equal neighbours become one row with a count
    bool compressOutput = true; // a row with a count becomes "value *count"

    bool SymbolMode() const { return symbols.has_value(); }

    // The datablock composer's fields.
    static TPulseSequenceOptions PulseLevelItem();   // pulse sequence of a pulse-level item
    static TPulseSequenceOptions TzxPulseSequence(); // one pulse per entry, at most 255
    static TPulseSequenceOptions GeneralizedPilotStream(std::vector<std::string> pilotSymbols);
    static TPulseSequenceOptions GeneralizedDataStream(std::vector<std::string> dataSymbols);
};

// One row as its two cell texts; an empty text is an empty cell.
struct TPulseRow {
    std::string value;
    std::string repeats;
    bool operator==(const TPulseRow&) const = default;
};

struct TPulseTextRows {
    std::vector<TPulseRow> rows;
    bool tooLong = false; // more than kMaxPulseSequenceRows rows; rows is empty then
};

// The rows of a text, split at commas. With mergeRuns, equal neighbouring
// values are summed into one row; a run above kMaxPulseRepeats continues in
// further rows, so no pulse is lost. Items whose value is negative or
// unreadable, or whose count is not positive, are left out. progress, when
// given, hears the position reached in the text.
TPulseTextRows PulseRowsOfText(std::string_view text, bool mergeRuns,
                               const std::function<void(std::size_t position)>& progress = {});

// How many pulses (or symbols) a text stands for: the sum of the counts of its
// readable items, as the rows of PulseRowsOfText hold them; for summaries such
// as "{%d total symbols}".
std::int64_t PulseSequenceTotal(std::string_view text);

// A cell's text as the editor keeps it: only digits, taken left to right, a
// digit that would leave the column's range dropped, then held to the range
// (0..2147483647 for the value, 1..65535 for the repeats). Empty stays empty.
std::string NormalisePulseCell(int column, std::string_view text);

// The value of a row, -1 when its cell is empty or not a number.
std::int64_t PulseRowValue(const TPulseRow& row);
// The repeats of a row, -1 when its cell is empty or not a number.
std::int64_t PulseRowRepeats(const TPulseRow& row);

struct TPulseSequenceStatus {
    std::string text;
    bool overMaximum = false; // shown in red and bold; OK is not allowed
};
TPulseSequenceStatus PulseSequenceStatus(const std::vector<TPulseRow>& rows,
                                         const TPulseSequenceOptions& options);

// The text of the rows: rows without a value are left out.
std::string PulseTextOfRows(const std::vector<TPulseRow>& rows, bool symbolMode,
                            bool compressOutput);

// The editor's table: its columns and their settings for the mode, the rows
// shown in it, and the rows read back.
void ConfigurePulseTable(TDatabaseTable& table, bool symbolMode);
void ShowPulseRows(TDatabaseTable& table, const std::vector<TPulseRow>& rows);
std::vector<TPulseRow> PulseRowsOfTable(const TDatabaseTable& table);
// Renumbers the Entry column 1, 2, ...
void NumberPulseRows(TDatabaseTable& table);
// The lookup source of the Symbol column: "ID|Value" records of the symbols.
void ConfigureSymbolTable(TDatabaseTable& table, const std::vector<std::string>& symbols);
