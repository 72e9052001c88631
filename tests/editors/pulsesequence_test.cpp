// SPDX-License-Identifier: GPL-3.0-or-later
// The pulse sequence editor's texts and rows: opening merges equal pulses into
// runs (long runs continue in further rows), the cells hold numbers in their
// ranges, the status line counts pulses against the maximum, and the rows
// come back as the composer's texts.

#include "editors/pulsesequence.h"

#include "editors/databasetable.h"

#include <gtest/gtest.h>

namespace {

// Lets a braced list of rows stand where a vector is needed, as in the case table and in
// EXPECT_EQ.
std::vector<TPulseRow> Rows(std::initializer_list<TPulseRow> rows) {
    return rows;
}

TEST(PulseSequenceText, OpensAsRowsAndComesBackAsTheComposersTexts) {
    struct TCase {
        const char* text;
        bool mergeRuns;
        std::vector<TPulseRow> rows;
        bool compressOutput;
        const char* result;
    };
    // With merging, equal neighbouring pulses join into one row whose Repeats is their total (855
    // *2 and 855 give 855 with 3); compressed output writes counts as *n, and uncompressed output
    // writes each pulse out; a leading # is dropped on reading, and 2147483648, one past the
    // largest int, is left out.
    const TCase cases[] = {
        {"2168, 2168, 667", true, Rows({{"2168", "2"}, {"667", "1"}}), true, "2168 *2, 667"},
        {"2168, 2168, 667", true, Rows({{"2168", "2"}, {"667", "1"}}), false, "2168, 2168, 667"},
        {"2168 *3, 667", true, Rows({{"2168", "3"}, {"667", "1"}}), true, "2168 *3, 667"},
        {"855 *2, 855, 1710 *2", true, Rows({{"855", "3"}, {"1710", "2"}}), true,
         "855 *3, 1710 *2"},
        // Negative, unreadable and count-less-than-one items are left out.
        {"-5, 100, x, 100 *0, 100 *, #7, 200", true, Rows({{"100", "1"}, {"7", "1"}, {"200", "1"}}),
         true, "100, 7, 200"},
        {"#0 *8063, #1", true, Rows({{"0", "8063"}, {"1", "1"}}), true, "0 *8063, 1"},
        // Without merging each item is one row, its Repeats empty.
        {"#0, #1, #1, #0", false, Rows({{"0", ""}, {"1", ""}, {"1", ""}, {"0", ""}}), false,
         "0, 1, 1, 0"},
        {"", true, {}, true, ""},
        {"2147483647, 2147483648", true, Rows({{"2147483647", "1"}}), true, "2147483647"},
    };
    // No case here is large enough to set tooLong, so each must open, and its rows must write back
    // as the expected text.
    for (const TCase& c : cases) {
        TPulseTextRows opened = PulseRowsOfText(c.text, c.mergeRuns);
        EXPECT_FALSE(opened.tooLong) << c.text;
        EXPECT_EQ(opened.rows, c.rows) << c.text;
        EXPECT_EQ(PulseTextOfRows(opened.rows, false, c.compressOutput), c.result) << c.text;
    }
}

TEST(PulseSequenceText, SymbolStreamsKeepTheirHashMarks) {
    // In symbol mode each value gets its # back; without compression, a row of 2 repeated 3 times
    // is written as three separate items.
    TPulseTextRows pilot = PulseRowsOfText("#0 *8063, #1", true);
    EXPECT_EQ(PulseTextOfRows(pilot.rows, true, true), "#0 *8063, #1");
    TPulseTextRows data = PulseRowsOfText("#0, #1, #1, #0", false);
    EXPECT_EQ(PulseTextOfRows(data.rows, true, false), "#0, #1, #1, #0");
    EXPECT_EQ(PulseTextOfRows(Rows({{"2", "3"}}), true, false), "#2, #2, #2");
}

TEST(PulseSequenceText, RowsWithoutAValueAreLeftOutOfTheResult) {
    // Rows with an empty value are dropped; an empty or unreadable Repeats counts once, so 667 and
    // 1000 are each written a single time.
    EXPECT_EQ(PulseTextOfRows(Rows({{"", "5"}, {"667", ""}, {"", ""}, {"1000", "x"}}), false, true),
              "667, 1000");
}

TEST(PulseSequenceText, LongRunsContinueInFurtherRowsSoNoPulseIsLost) {
    // 40000 + 40000 + 1 pulses of one length: more than one row may hold.
    TPulseTextRows merged = PulseRowsOfText("500 *40000, 500 *40000, 500", true);
    // A row holds at most 65535, so the 80001 pulses become 65535 + 14466.
    EXPECT_EQ(merged.rows, Rows({{"500", "65535"}, {"500", "14466"}}));
    // A count far beyond 32 bits.
    TPulseTextRows huge = PulseRowsOfText("7 *200000", true);
    // 200000 splits into three full rows of 65535 and 3395 left over.
    EXPECT_EQ(huge.rows, Rows({{"7", "65535"}, {"7", "65535"}, {"7", "65535"}, {"7", "3395"}}));
    // Without merging, an item with its own count is split the same way.
    TPulseTextRows single = PulseRowsOfText("#3 *70000", false);
    // 70000 becomes 65535 + 4465 even though this item was not merged with others.
    EXPECT_EQ(single.rows, Rows({{"3", "65535"}, {"3", "4465"}}));
    // Written back, every pulse is there.
    EXPECT_EQ(PulseTextOfRows(merged.rows, false, true), "500 *65535, 500 *14466");
    std::int64_t total = 0;
    for (const TPulseRow& row : huge.rows)
        total += PulseRowRepeats(row);
    EXPECT_EQ(total, 200000);
}

TEST(PulseSequenceText, ATextOfTooManyRowsIsNotOpened) {
    // A count near 10^18 would need more rows than are allowed, so the text is refused with
    // tooLong set and no rows returned.
    TPulseTextRows tooLong = PulseRowsOfText("1 *999999999999999999", true);
    EXPECT_TRUE(tooLong.tooLong);
    EXPECT_TRUE(tooLong.rows.empty());
    // Summed runs that would overflow are caught the same way.
    TPulseTextRows summed =
        PulseRowsOfText("1 *999999999999999999, 1 *999999999999999999, 1 *999999999999999999, "
                        "1 *999999999999999999, 1 *999999999999999999, 1 *999999999999999999, "
                        "1 *999999999999999999, 1 *999999999999999999, 1 *999999999999999999, "
                        "1 *999999999999999999",
                        true);
    // Ten counts near 10^18 add up past the largest 64-bit value, so the sum must be caught as too
    // long rather than allowed to wrap.
    EXPECT_TRUE(summed.tooLong);
}

TEST(PulseSequenceText, TotalCountsEveryReadablePulse) {
    EXPECT_EQ(PulseSequenceTotal(""), 0);
    // 8063 + 1 gives 8064; below, the negative, unreadable and zero-count items add nothing,
    // leaving only 200000.
    EXPECT_EQ(PulseSequenceTotal("#0 *8063, #1"), 8064);
    EXPECT_EQ(PulseSequenceTotal("2168, 2168, 667"), 3);
    EXPECT_EQ(PulseSequenceTotal("-1, x, 5 *0, 7 *200000"), 200000);
    // The total agrees with the rows the editor opens.
    const char* text = "500 *40000, 500 *40000, 500, #3, 3 *2";
    std::int64_t rows = 0;
    for (const TPulseRow& row : PulseRowsOfText(text, true).rows)
        rows += PulseRowRepeats(row);
    // Summing the Repeats of the opened rows must give the same total, so the status count agrees
    // with what the editor shows.
    EXPECT_EQ(PulseSequenceTotal(text), rows);
}

TEST(PulseSequenceText, ProgressFollowsThePositionInTheText) {
    std::string text;
    // Values alternate between 1710 and 855, so no two neighbours merge and 10000 rows come out;
    // the trailing comma leaves one empty item, which is skipped.
    for (int i = 0; i < 10000; ++i)
        text += std::to_string(i % 2 ? 855 : 1710) + ", ";
    std::vector<std::size_t> positions;
    TPulseTextRows rows =
        PulseRowsOfText(text, true, [&](std::size_t position) { positions.push_back(position); });
    EXPECT_EQ(rows.rows.size(), 10000u);
    ASSERT_FALSE(positions.empty());
    // The reported positions must never go backwards and never pass the end of the text.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_LE(positions.back(), text.size());
}

TEST(PulseSequenceCells, DigitsAreKeptInTheColumnsRange) {
    struct TCase {
        int column;
        const char* typed;
        const char* kept;
    };
    // Repeats keeps 1 to 65535: a digit that would pass the maximum is cut off (70000 to 7000,
    // 65536 to 6553), 0 becomes 1 and non-digits are dropped; Value keeps 0 to 2147483647, drops
    // the minus sign and leading zeros, and cuts 99999999999 to nine digits.
    const TCase cases[] = {
        {kPulseRepeatsColumn, "70000", "7000"},
        {kPulseRepeatsColumn, "0", "1"},
        {kPulseRepeatsColumn, "65535", "65535"},
        {kPulseRepeatsColumn, "65536", "6553"},
        {kPulseRepeatsColumn, "", ""},
        {kPulseRepeatsColumn, "abc", ""},
        {kPulseRepeatsColumn, "1a2", "12"},
        {kPulseValueColumn, "0", "0"},
        {kPulseValueColumn, "-12", "12"},
        {kPulseValueColumn, "2147483647", "2147483647"},
        {kPulseValueColumn, "2147483648", "214748364"},
        {kPulseValueColumn, "99999999999", "999999999"},
        {kPulseValueColumn, "007", "7"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NormalisePulseCell(c.column, c.typed), c.kept) << c.column << " " << c.typed;
}

TEST(PulseSequenceStatus, CountsPulsesAgainstTheMaximum) {
    TPulseSequenceOptions tzx = TPulseSequenceOptions::TzxPulseSequence();
    TPulseSequenceOptions free = TPulseSequenceOptions::PulseLevelItem();
    TPulseSequenceOptions stream = TPulseSequenceOptions::GeneralizedPilotStream({"a", "b"});

    // Rows without a value do not count; empty Repeats count once.
    const auto few = Rows({{"2168", "2"}, {"667", ""}, {"", "50"}});
    // Lines count every row, but pulses skip the valueless row: 2 + 1 from the empty Repeats gives
    // 3.
    EXPECT_EQ(PulseSequenceStatus(few, tzx).text, "3 lines, 3 pulses (max=255)");
    EXPECT_FALSE(PulseSequenceStatus(few, tzx).overMaximum);
    EXPECT_EQ(PulseSequenceStatus(few, free).text, "3 lines, 3 pulses");
    // Symbol streams count symbols instead of pulses and show no maximum.
    EXPECT_EQ(PulseSequenceStatus(few, stream).text, "3 lines, 3 symbols");

    const auto many = Rows({{"2168", "200"}, {"667", "100"}});
    // Once 300 pulses pass 255, the text shows >255 instead of the count; only a preset with a
    // maximum sets overMaximum, while the free preset shows the non-TZX warning instead.
    TPulseSequenceStatus over = PulseSequenceStatus(many, tzx);
    EXPECT_EQ(over.text, "2 lines, >255 pulses (max=255)");
    EXPECT_TRUE(over.overMaximum);
    TPulseSequenceStatus unlimited = PulseSequenceStatus(many, free);
    EXPECT_EQ(unlimited.text, "2 lines, >255 (non-TZX!) pulses");
    EXPECT_FALSE(unlimited.overMaximum);

    const auto exactly = Rows({{"1", "255"}});
    EXPECT_FALSE(PulseSequenceStatus(exactly, tzx).overMaximum);
    EXPECT_EQ(PulseSequenceStatus(exactly, tzx).text, "1 lines, 255 pulses (max=255)");
    // Exactly 255 is allowed, but one more row with empty Repeats adds 1, which makes 256 and goes
    // over.
    EXPECT_TRUE(PulseSequenceStatus(Rows({{"1", "255"}, {"2", ""}}), tzx).overMaximum);
}

TEST(PulseSequenceOptions, TheComposersFourFields) {
    TPulseSequenceOptions item = TPulseSequenceOptions::PulseLevelItem();
    // A maximum of 0 goes with the status line that shows no maximum and never reports
    // overMaximum.
    EXPECT_EQ(item.maximum, 0);
    EXPECT_FALSE(item.SymbolMode());
    EXPECT_TRUE(item.nonTzxWarning && item.mergeRuns && item.compressOutput);
    TPulseSequenceOptions tzx = TPulseSequenceOptions::TzxPulseSequence();
    EXPECT_EQ(tzx.maximum, 255);
    EXPECT_TRUE(!tzx.nonTzxWarning && tzx.mergeRuns && !tzx.compressOutput);
    TPulseSequenceOptions pilot = TPulseSequenceOptions::GeneralizedPilotStream({"x"});
    EXPECT_TRUE(pilot.SymbolMode() && pilot.mergeRuns && pilot.compressOutput);
    TPulseSequenceOptions data = TPulseSequenceOptions::GeneralizedDataStream({"x", "y"});
    EXPECT_TRUE(data.SymbolMode() && !data.mergeRuns && !data.compressOutput);
    EXPECT_EQ(data.symbols->size(), 2u);
}

TEST(PulseSequenceTable, RowsGoIntoTheTableAndBack) {
    TDatabaseTable table;
    ConfigurePulseTable(table, false);
    // Without symbols the three columns are Number columns, and Entry is both the primary key and
    // the denied column.
    EXPECT_EQ(table.DatabaseColumns(), "Entry|Duration|Repeats");
    EXPECT_EQ(table.DeniedColumns(), "Entry");
    EXPECT_EQ(table.PrimaryKeyColumn(), "Entry");
    EXPECT_EQ(table.ColumnTypes(), "Number|Number|Number");
    // Cell takes the column first and then the record; records count from 1, and column 0 holds
    // the Entry number.
    EXPECT_EQ(table.Cell(0, 1), "1") << "the first record starts numbered";

    const auto rows = Rows({{"2168", "2"}, {"667", "1"}, {"", ""}});
    // The valueless third row is kept as a record numbered 3, and PulseRowsOfTable returns all
    // three rows unchanged.
    ShowPulseRows(table, rows);
    ASSERT_EQ(table.GetRecordCount(), 3);
    EXPECT_EQ(table.Cell(0, 3), "3");
    EXPECT_EQ(PulseRowsOfTable(table), rows);
    table.DeleteRecord(1);
    // After record 1 is deleted, renumbering gives the remaining first record, now 667, the number
    // 1 again.
    NumberPulseRows(table);
    EXPECT_EQ(table.Cell(0, 1), "1");
    EXPECT_EQ(table.Cell(1, 1), "667");

    // An empty sequence leaves one empty, numbered record.
    ShowPulseRows(table, {});
    // Showing an empty sequence still leaves one record, numbered 1, with its other cells empty.
    ASSERT_EQ(table.GetRecordCount(), 1);
    EXPECT_EQ(table.Cell(0, 1), "1");
    EXPECT_TRUE(table.IsRecordEmpty(1, true));

    ConfigurePulseTable(table, true);
    // In symbol mode Duration becomes Symbol, which is looked up instead of typed as a number.
    EXPECT_EQ(table.DatabaseColumns(), "Entry|Symbol|Repeats");
    EXPECT_EQ(table.LookupColumns(), "Symbol");
}

TEST(PulseSequenceTable, SymbolsAreLookedUpByTheirNumber) {
    TDatabaseTable symbols;
    // Symbol IDs count from 0 in list order, so ID 1 finds the second text, and an absent ID 2
    // gives an empty string.
    ConfigureSymbolTable(symbols, {"#0: Pol.:Opposite as current; Pulses:2168",
                                   "#1: Pol.:Opposite as current; Pulses:667, 735"});
    EXPECT_EQ(symbols.DatabaseColumns(), "ID|Value");
    EXPECT_EQ(symbols.LookupValue("1", "Value", false),
              "#1: Pol.:Opposite as current; Pulses:667, 735");
    EXPECT_EQ(symbols.LookupValue("2", "Value", false), "");

    TDatabaseTable table;
    ConfigurePulseTable(table, true);
    table.SetLookupListAttached(true);
    // The handler names the column to display and the table to look it up in, so the cell for
    // symbol 1 shows that symbol's full text.
    table.OnLookUpColumnChange = [&](const TDatabaseTable&, const std::string&, int, int,
                                     std::string& display, const TDatabaseTable*& source) {
        display = "Value";
        source = &symbols;
    };
    ShowPulseRows(table, Rows({{"1", "3"}}));
    EXPECT_EQ(table.CellDisplayText(kPulseValueColumn, 1),
              "#1: Pol.:Opposite as current; Pulses:667, 735");
}

} // namespace
