// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/databasetable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// TChange has the same field order as the OnCellValueChanged arguments. The defaulted == lets
// EXPECT_EQ compare a whole recorded event at once.
struct TChange {
    int column;
    std::string text;
    std::string columnName;
    int row;
    bool operator==(const TChange&) const = default;
};

// Records the events a table raises.
struct TEventLog {
    // One entry per cell change, in the order the table raised them.
    std::vector<TChange> changes;
    int modified = 0;
    int hasChanged = 0;
    int lines = 0;
    int marks = 0;
    // Each entry is "name@column,row", with the column before the row.
    std::vector<std::string> positions;

    // Attach replaces any handlers already set on the table. The lambdas capture this, so the log
    // must outlive every event the table raises.
    void Attach(TDatabaseTable& table) {
        table.OnCellValueChanged = [this](const TDatabaseTable&, int column,
                                          const std::string& text, const std::string& name,
                                          int row) {
            changes.push_back({column, text, name, row});
        };
        table.OnModified = [this](const TDatabaseTable&) { ++modified; };
        table.OnHasChanged = [this](const TDatabaseTable&) { ++hasChanged; };
        table.OnLinesChanged = [this](const TDatabaseTable&) { ++lines; };
        table.OnMarksChanged = [this](const TDatabaseTable&) { ++marks; };
        table.OnCellPositionChanged = [this](const TDatabaseTable&, const std::string& name,
                                             int row, int column) {
            positions.push_back(name + "@" + std::to_string(column) + "," + std::to_string(row));
        };
    }
};

// Row 0 of the table holds the headers and records start at row 1; Record copies every column of
// one row.
std::vector<std::string> Record(const TDatabaseTable& table, int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < table.ColumnCount(); ++column)
        cells.push_back(table.Cell(column, row));
    return cells;
}

TEST(DatabaseColumns, TypesListsAndHeadersAreNormalised) {
    TDatabaseTable table;
    table.SetDatabaseColumns("A|B");
    // Type names are matched without regard to case and stored in their own spelling; an unknown
    // name such as "x" becomes Text.
    table.SetColumnTypes("number|x");
    EXPECT_EQ(table.ColumnTypes(), "Number|Text");
    // The key column name is matched without regard to case and stored as the column spells it.
    // Setting it also switches that column's type to Number.
    table.SetPrimaryKeyColumn("b");
    EXPECT_EQ(table.PrimaryKeyColumn(), "B");
    EXPECT_EQ(table.ColumnTypes(), "Number|Number");
    table.SetPrimaryKeyColumn("nothing");
    EXPECT_EQ(table.PrimaryKeyColumn(), "");

    // Names that are not columns are dropped from the lookup list.
    table.SetLookupColumns("b|Z");
    EXPECT_EQ(table.LookupColumns(), "B");
    EXPECT_TRUE(table.IsLookupColumn(1));
    EXPECT_FALSE(table.IsLookupColumn(0));
    // "a" and "A" name the same column, so the duplicate disappears.
    table.SetDeniedColumns("a|A|b");
    EXPECT_EQ(table.DeniedColumns(), "A|B");

    // Redefining the columns keeps only the list entries that still match a column, which here
    // leaves both lists empty.
    table.SetDatabaseColumns("Name|Size|File");
    table.SetColumnTypes("TEXT|Number|file");
    EXPECT_EQ(table.ColumnType(2), TDatabaseColumnType::File);
    EXPECT_EQ(table.ColumnTypes(), "Text|Number|File");
    // The lists lose the names that are no longer columns.
    EXPECT_EQ(table.LookupColumns(), "");
    EXPECT_EQ(table.DeniedColumns(), "");
    EXPECT_EQ(table.HeaderText(1), "Size");
    // Headers past the column count are dropped, and missing ones become empty. Headers are also
    // the cells of row 0.
    table.SetColumnHeaders("Name:|Size:|File:|extra");
    EXPECT_EQ(table.ColumnHeaders(), "Name:|Size:|File:");
    table.SetColumnHeaders("Only");
    EXPECT_EQ(table.ColumnHeaders(), "Only||");
    EXPECT_EQ(table.Cell(0, 0), "Only");
    EXPECT_EQ(table.Cell(2, 0), "");
    EXPECT_EQ(table.ColumnIndex("size"), 1);
    EXPECT_EQ(table.ColumnIndex("Length"), -1);

    // Even an empty column list yields one column.
    TDatabaseTable none;
    none.SetDatabaseColumns("");
    EXPECT_EQ(none.ColumnCount(), 1);

    std::vector<std::string> columns = {"File format", "Extension"};
    std::string list;
    // AddToList accepts only names of the given columns, in any case. It stores the column's
    // spelling and appends in call order, so "Extension" stays first.
    EXPECT_TRUE(AddToList("extension", list, columns));
    EXPECT_FALSE(AddToList("EXTENSION", list, columns));
    EXPECT_FALSE(AddToList("Size", list, columns));
    EXPECT_TRUE(AddToList("file FORMAT", list, columns));
    EXPECT_EQ(list, "Extension|File format");
    EXPECT_TRUE(IsInList("FILE format", list));
    RemoveFromList("extension", list);
    EXPECT_EQ(list, "File format");
    // An empty name is never found, not even in an empty list.
    EXPECT_FALSE(IsInList("", ""));
}

TEST(DatabaseTable, ChangeFlagsAndLineEvents) {
    TDatabaseTable table;
    TEventLog log;
    log.Attach(table);
    table.SetDatabaseColumns("Entry|Duration|Repeats");
    // Defining columns sets both flags and raises one modified event and one lines event.
    EXPECT_TRUE(table.HasChanged());
    EXPECT_TRUE(table.Modified());
    EXPECT_EQ(log.modified, 1);
    EXPECT_EQ(log.lines, 1);
    table.SetHasChanged(true);
    EXPECT_EQ(log.modified, 1) << "Modified did not change";
    // OnHasChanged fires again even though the flag was already true, while OnModified fires only
    // when Modified actually changes.
    EXPECT_EQ(log.hasChanged, 2);
    table.SetHasChanged(false);
    // Clearing HasChanged leaves Modified set; the two flags are reset separately.
    EXPECT_TRUE(table.Modified());
    table.SetModified(false);
    EXPECT_EQ(log.modified, 2);
}

TEST(DatabaseTable, PulseTableKeepsOneKeyedRecord) {
    TDatabaseTable table;
    table.SetDatabaseColumns("Entry|Duration|Repeats");
    table.SetDeniedColumns("Entry");
    table.SetPrimaryKeyColumn("Entry");
    table.SetColumnTypes("Number|Number|Number");
    // With the key initialised automatically, a table never has fewer than one record, and that
    // record's key is "1".
    table.SetAutoInitPrimaryKey(true);
    EXPECT_EQ(table.GetRecordCount(), 1);
    EXPECT_EQ(Record(table, 1), (std::vector<std::string>{"1", "", ""}));

    // Deleting the only record leaves one record keyed "1".
    table.SetCell(1, 1, "855");
    table.SetCell(0, 1, "7");
    // Deleting the last record leaves a fresh record keyed "1", with the "855" and "7" gone.
    table.DeleteRecord(1);
    EXPECT_EQ(table.GetRecordCount(), 1);
    EXPECT_EQ(Record(table, 1), (std::vector<std::string>{"1", "", ""}));

    // An empty record is filled before a new one is added.
    EXPECT_EQ(table.AddRecordText("1|855|2"), 1);
    EXPECT_EQ(table.GetRecordCount(), 1);
    EXPECT_EQ(table.AddRecordText("2|1710|2|ignored"), 2);
    EXPECT_EQ(Record(table, 2), (std::vector<std::string>{"2", "1710", "2"}));
    // An explicit position inserts there and pushes later records down; missing fields stay empty
    // and the key text is stored as given.
    EXPECT_EQ(table.AddRecord("x|1", 1), 1);
    EXPECT_EQ(table.GetRecordCount(), 3);
    EXPECT_EQ(Record(table, 1), (std::vector<std::string>{"x", "1", ""}));
    EXPECT_EQ(Record(table, 2), (std::vector<std::string>{"1", "855", "2"}));
    // Names are matched without regard to case, and unknown ones skip their value. Position 99
    // lies past the end, so the record is appended as row 4.
    EXPECT_EQ(table.AddRecordByNames("repeats|NoSuch|Entry", "9|8|3", 99), 4);
    EXPECT_EQ(Record(table, 4), (std::vector<std::string>{"3", "", "9"}));

    // Indices beyond the records delete the first or the last.
    table.DeleteRecord(0);
    // Before these two deletions the keys were x, 1, 2, 3. Index 0 removes the first record and
    // index 100 removes the last, which leaves keys 1 and 2.
    EXPECT_EQ(table.Cell(0, 1), "1");
    table.DeleteRecord(100);
    EXPECT_EQ(table.GetRecordCount(), 2);
    EXPECT_EQ(table.Cell(0, 2), "2");

    // A record empty apart from its key is reused by position -1.
    table.SetCell(1, 1, "");
    table.SetCell(2, 1, "");
    // The second argument decides whether the key counts: row 1 holds only its key "1", so it is
    // empty when the key is ignored.
    EXPECT_TRUE(table.IsRecordEmpty(1, true));
    EXPECT_FALSE(table.IsRecordEmpty(1, false));
    // -1 reuses row 1 because it is empty apart from its key. Position 2 then inserts a new record
    // whose key stays empty, moving key "2" down to row 3.
    EXPECT_EQ(table.InsertRecord(-1), 1);
    EXPECT_EQ(table.InsertRecord(2), 2);
    EXPECT_EQ(table.GetRecordCount(), 3);
    EXPECT_TRUE(table.IsRecordEmpty(2, false));
    EXPECT_EQ(table.Cell(0, 3), "2");
    // Neither the header row nor a row past the last record ever counts as an empty record.
    EXPECT_FALSE(table.IsRecordEmpty(0, false));
    EXPECT_FALSE(table.IsRecordEmpty(4, false));

    // A count of zero leaves the three records in place. A count of 5 adds records, and RowCount
    // is one higher because of the header row.
    table.SetRecordCount(0);
    EXPECT_EQ(table.GetRecordCount(), 3);
    table.SetRecordCount(5);
    EXPECT_EQ(table.RowCount(), 6);
}

TEST(DatabaseTable, ReadOnlyTableChangesNothing) {
    TDatabaseTable table;
    table.SetDatabaseColumns("A|B");
    table.AddRecordText("a|b");
    table.SetReadOnlyDatabase(true);
    table.SetHasChanged(false);
    // In a read-only table every change path is refused: adding returns -1, and edits, deletions
    // and clearing leave the cells and HasChanged untouched.
    EXPECT_EQ(table.AddRecordText("c|d"), -1);
    EXPECT_EQ(table.AddRecordByNames("A", "c"), -1);
    table.DeleteRecord(1);
    table.ClearRecord(1);
    EXPECT_FALSE(table.BeginCellEdit(0, 1));
    table.EndCellEdit(0, 1, "changed");
    table.SelectCell(0, 1);
    table.SetAllowCellDeletion(true);
    EXPECT_FALSE(table.DeleteKeyPressed(false, false));
    EXPECT_EQ(Record(table, 1), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(table.GetRecordCount(), 1);
    EXPECT_FALSE(table.HasChanged());
}

TEST(DatabaseTable, EditingRulesAndDeniedCells) {
    TDatabaseTable table;
    TEventLog log;
    table.SetDatabaseColumns("File format|Extension|Application");
    table.SetDeniedColumns("File format");
    table.SetAllowCellDeletion(true);
    table.AddRecordText("Tapes|tap|fuse");
    log.Attach(table);

    // A denied cell refuses the editor and keeps its text.
    EXPECT_FALSE(table.CanEditCell(0, 1));
    EXPECT_FALSE(table.BeginCellEdit(0, 1));
    table.EndCellEdit(0, 1, "Disks");
    EXPECT_EQ(table.Cell(0, 1), "Tapes");
    EXPECT_TRUE(log.changes.empty());
    ASSERT_TRUE(table.SelectCell(0, 1));
    EXPECT_FALSE(table.DeleteKeyPressed(false, false));
    EXPECT_EQ(table.Cell(0, 1), "Tapes");

    // An editable cell reports a change only when its text changed.
    EXPECT_TRUE(table.BeginCellEdit(2, 1));
    table.EndCellEdit(2, 1, "fuse");
    EXPECT_TRUE(log.changes.empty());
    // With SetChangedOnEdited(true), ending an edit reports a change even when the text is the
    // same.
    table.SetChangedOnEdited(true);
    EXPECT_TRUE(table.BeginCellEdit(2, 1));
    table.EndCellEdit(2, 1, "fuse");
    EXPECT_EQ(log.changes.size(), 1u);
    table.SetChangedOnEdited(false);
    EXPECT_TRUE(table.BeginCellEdit(2, 1));
    table.EndCellEdit(2, 1, "fuse-sdl");
    EXPECT_EQ(log.changes.back(), (TChange{2, "fuse-sdl", "Application", 1}));

    // Delete empties an allowed cell, not with shift, an open editor or when not allowed.
    ASSERT_TRUE(table.SelectCell(1, 1));
    // Selecting a cell raises OnCellPositionChanged with the column name and position.
    EXPECT_EQ(log.positions.back(), "Extension@1,1");
    EXPECT_FALSE(table.DeleteKeyPressed(true, false));
    EXPECT_FALSE(table.DeleteKeyPressed(false, true));
    table.SetAllowCellDeletion(false);
    EXPECT_FALSE(table.DeleteKeyPressed(false, false));
    table.SetAllowCellDeletion(true);
    // Delete returns true only when it empties the cell, and it reports the emptied text as a
    // change.
    EXPECT_TRUE(table.DeleteKeyPressed(false, false));
    EXPECT_EQ(table.Cell(1, 1), "");
    EXPECT_EQ(log.changes.back(), (TChange{1, "", "Extension", 1}));

    // Clearing a record reports the current column when it had text.
    ASSERT_TRUE(table.SelectCell(2, 1));
    const std::size_t before = log.changes.size();
    // The record is emptied completely, including the denied "Tapes" and the already empty
    // Extension cell. Only the selected column, which held text, raises an event.
    table.ClearRecord(1);
    EXPECT_TRUE(table.IsRecordEmpty(1, false));
    ASSERT_EQ(log.changes.size(), before + 1);
    EXPECT_EQ(log.changes.back(), (TChange{2, "", "Application", 1}));

    // Selection fails on the header row, on column 3 of a three-column table and on row 2 past the
    // single record.
    EXPECT_FALSE(table.SelectCell(0, 0));
    EXPECT_FALSE(table.SelectCell(3, 1));
    EXPECT_FALSE(table.SelectCell(0, 2));
}

TEST(DatabaseTable, MarksByKey) {
    TDatabaseTable table;
    TEventLog log;
    table.SetDatabaseColumns("ID|Name");
    table.SetPrimaryKeyColumn("ID");
    table.AddRecordText("1|one");
    table.AddRecordText("12|twelve");
    table.AddRecordText("|no key");
    log.Attach(table);
    // Marks are stored as key texts, so a record with an empty key can never be marked.
    EXPECT_FALSE(table.IsRecordMarked(3)) << "no key, no mark";
    // Key "5" matches no record but is still kept in the mark list, as MarkedIds shows after "12"
    // is removed.
    table.SetMarkedIds("12|5");
    EXPECT_EQ(log.marks, 1);
    EXPECT_FALSE(table.IsRecordMarked(1));
    EXPECT_TRUE(table.IsRecordMarked(2));
    EXPECT_FALSE(table.IsRecordMarked(3));
    table.UnmarkRecord(2);
    EXPECT_EQ(table.MarkedIds(), "5");
    EXPECT_EQ(log.marks, 2);
    table.SetMarkedIds("1|12");
    // Deleting a record also drops its key from the marks.
    table.DeleteRecord(1);
    EXPECT_EQ(table.MarkedIds(), "12");

    TDatabaseTable keyless;
    keyless.SetDatabaseColumns("A");
    keyless.SetMarkedIds("");
    EXPECT_FALSE(keyless.IsRecordMarked(1));
}

TEST(DatabaseTable, ColumnWidths) {
    TDatabaseTable table;
    table.SetDatabaseColumns("A|B|C");
    // Each column starts 64 wide. A shorter list sets only the leading columns and leaves the rest
    // as they were.
    EXPECT_EQ(table.getcolumnwidths(), "64|64|64");
    table.setcolumnwidths("124|59");
    EXPECT_EQ(table.getcolumnwidths(), "124|59|64");

    table.SetDatabaseColumns("A|B|C|D");
    // Unreadable or negative entries keep the previous width (59 and 64), and entries past the
    // column count are ignored.
    table.setcolumnwidths("100|x|-5|70");
    EXPECT_EQ(table.getcolumnwidths(), "100|59|64|70");
    table.setcolumnwidths("1|2|3|4|5|6");
    EXPECT_EQ(table.getcolumnwidths(), "1|2|3|4");
    // A number too large to parse keeps the old width of 1, 4000000000 is clamped to 32767, 0 is
    // accepted, and an empty entry keeps 4.
    table.setcolumnwidths("99999999999999999999|0|4000000000|");
    EXPECT_EQ(table.getcolumnwidths(), "1|0|32767|4");
    table.SetColumnWidth(3, -3);
    // Unlike the list form, SetColumnWidth clamps a negative width to 0 instead of ignoring it.
    EXPECT_EQ(table.ColumnWidth(3), 0);
}

TEST(DatabaseTable, MovingColumnsAndRows) {
    TDatabaseTable table;
    TEventLog log;
    table.SetDatabaseColumns("ID|File format|Extension");
    table.SetColumnHeaders("Id:|Format:|Ext:");
    table.SetPrimaryKeyColumn("ID");
    table.SetColumnTypes("Number|Text|File");
    table.setcolumnwidths("10|20|30");
    table.AddRecordText("1|Tapes|tap");
    table.AddRecordText("2|Disks|dsk");
    table.SetHasChanged(false);
    log.Attach(table);

    // Moving a column carries its name, header, type, width and cells together, and the key column
    // index follows the moved "ID" to 1.
    table.MoveColumn(2, 0);
    EXPECT_EQ(table.DatabaseColumns(), "Extension|ID|File format");
    EXPECT_EQ(table.ColumnHeaders(), "Ext:|Id:|Format:");
    EXPECT_EQ(table.ColumnTypes(), "File|Number|Text");
    EXPECT_EQ(table.getcolumnwidths(), "30|10|20");
    EXPECT_EQ(Record(table, 2), (std::vector<std::string>{"dsk", "2", "Disks"}));
    EXPECT_TRUE(table.HasChanged());
    EXPECT_EQ(table.KeyColumnIndex(), 1);

    table.SetHasChanged(false);
    // Moving rows counts as a change only once SetSortingModifies(true) is set.
    table.MoveRow(2, 1);
    EXPECT_EQ(table.Cell(1, 1), "2");
    EXPECT_FALSE(table.HasChanged());
    table.SetSortingModifies(true);
    table.MoveRow(1, 2);
    EXPECT_EQ(table.Cell(1, 1), "1");
    EXPECT_TRUE(table.HasChanged());
}

TEST(DatabaseTable, WrappedLinesAndLongTexts) {
    TDatabaseTable table;
    table.SetDatabaseColumns("Parameter:|Value:");
    table.AddRecordText("description:|  first \r\nsecond\r third  ");
    // Without wrapping, the whole cell is one display line.
    EXPECT_EQ(table.CellDisplayLines(1, 1).size(), 1u);
    table.SetWrapText(true);
    // With wrapping, the text splits at "\r\n" and at a lone '\r', and each line loses its
    // surrounding spaces.
    EXPECT_EQ(table.CellDisplayLines(1, 1), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(table.CellDisplayLines(0, 1), (std::vector<std::string>{"description:"}));
    table.SetCell(1, 1, std::string(40000, 'x'));
    // Very long cell text is cut to kMaxDrawnCellLength characters for drawing.
    EXPECT_EQ(table.CellDisplayText(1, 1).size(), kMaxDrawnCellLength);
}

// A grid whose "File format" column holds keys of a hidden "ID|Value" table.
struct TLookupFixture {
    // Key 9 in the grid is missing from the source. The source values "ABC snapshots", "abacus
    // sheets" and "AB" share prefixes for the type-ahead tests.
    TDatabaseTable source;
    TDatabaseTable grid;
    TEventLog log;

    TLookupFixture() {
        source.SetDatabaseColumns("ID|Value");
        source.SetPrimaryKeyColumn("ID");
        for (const char* record :
             {"1|Tape files", "2|ABC snapshots", "3|Disk images", "4|abacus sheets", "5|AB"})
            source.AddRecordText(record);
        grid.SetDatabaseColumns("File format|Extension");
        grid.SetLookupColumns("File format");
        grid.AddRecordText("3|dsk");
        grid.AddRecordText("9|xyz");
        // The handler names the source's display column and table, only for "File format".
        grid.OnLookUpColumnChange = [this](const TDatabaseTable&, const std::string& name, int, int,
                                           std::string& display, const TDatabaseTable*& table) {
            if (name != "File format") return;
            display = "Value";
            table = &source;
        };
        grid.SetLookupListAttached(true);
        log.Attach(grid);
    }
};

TEST(DatabaseLookup, ShowsAndChoosesDisplayTexts) {
    TLookupFixture f;
    // Column names are matched without regard to case; an unknown key or column gives an empty
    // text.
    EXPECT_EQ(f.source.LookupValue("2", "value", false), "ABC snapshots");
    EXPECT_EQ(f.source.LookupValue("7", "Value", false), "");
    EXPECT_EQ(f.source.LookupValue("2", "Size", false), "");
    // The grid has no primary key column, so it cannot serve as a lookup source.
    EXPECT_EQ(f.grid.LookupValue("3", "Extension", false), "") << "no key column";

    EXPECT_TRUE(f.grid.LookupPossible(0, 1));
    EXPECT_FALSE(f.grid.LookupPossible(1, 1));
    // A lookup cell shows the source's value for its stored key, and a key missing from the source
    // shows as empty.
    EXPECT_EQ(f.grid.CellDisplayText(0, 1), "Disk images");
    EXPECT_EQ(f.grid.CellDisplayText(0, 2), "") << "unknown key";
    EXPECT_EQ(f.grid.CellDisplayText(1, 1), "dsk");
    EXPECT_FALSE(f.grid.CanEditCell(0, 1)) << "lookup cells change through the list";

    ASSERT_TRUE(f.grid.SelectCell(0, 1));
    EXPECT_TRUE(f.grid.LookupListVisible());
    // The list holds the source keys in record order, with display texts at the same indices. The
    // current key "3" is at index 2.
    EXPECT_EQ(f.grid.LookupItems(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(f.grid.LookupItemDisplayTexts()[1], "ABC snapshots");
    EXPECT_EQ(f.grid.LookupItemIndexOfCurrentCell(), 2);

    f.grid.LookupListChanged("3");
    EXPECT_TRUE(f.log.changes.empty()) << "same key";
    // Choosing another key writes the key, not its text, reports the change and sets HasChanged.
    f.grid.LookupListChanged("1");
    EXPECT_EQ(f.log.changes.back(), (TChange{0, "1", "File format", 1}));
    EXPECT_TRUE(f.grid.HasChanged());

    // The owner may forbid the list for a cell.
    f.grid.OnOwnerLookUpPossible = [](const TDatabaseTable&, int, bool& possible,
                                      const std::string& text, const std::string&, int) {
        if (text == "9") possible = false;
    };
    EXPECT_FALSE(f.grid.LookupPossible(0, 2));
    EXPECT_EQ(f.grid.CellDisplayText(0, 2), "9");

    // Denied, read-only or not a lookup column: no visible list.
    f.grid.SetDeniedColumns("File format");
    EXPECT_FALSE(f.grid.LookupListVisible());
    f.grid.SetDeniedColumns("");
    f.grid.SetReadOnlyDatabase(true);
    EXPECT_FALSE(f.grid.LookupListVisible());
    // In a read-only table a choice from the list writes nothing, so the cell keeps "1".
    f.grid.LookupListChanged("4");
    EXPECT_EQ(f.grid.Cell(0, 1), "1");
}

TEST(DatabaseLookup, TypeAhead) {
    TLookupFixture f;
    ASSERT_TRUE(f.grid.SelectCell(0, 1));
    // Typed characters form a prefix matched without regard to case against the display texts in
    // list order. "a" first hits "ABC snapshots" at index 1.
    EXPECT_EQ(f.grid.LookupTypeAheadKey('a').selectedItem, 1); // ABC snapshots
    TDatabaseTable::TTypeAheadResult result = f.grid.LookupTypeAheadKey('b');
    EXPECT_TRUE(result.consumed);
    EXPECT_EQ(result.selectedItem, 1);
    // "ab" still picks index 1 although "AB" at index 4 equals it, so the first match wins. The
    // kept text reads "AB" even though lowercase keys were typed.
    EXPECT_EQ(f.grid.TypeAheadText(), "AB");
    EXPECT_EQ(f.grid.LookupTypeAheadKey('a').selectedItem, 3); // abacus sheets
    // "abaz" matches nothing and gives -1, but the 'z' stays in the text: backspace returns to
    // "ABA" and index 3.
    EXPECT_EQ(f.grid.LookupTypeAheadKey('z').selectedItem, -1);
    EXPECT_EQ(f.grid.LookupTypeAheadKey(kBackspaceKey).selectedItem, 3);
    EXPECT_EQ(f.grid.TypeAheadText(), "ABA");
    // Enter and character 127 are not consumed, so they go to the grid's normal handling.
    EXPECT_FALSE(f.grid.LookupTypeAheadKey('\r').consumed);
    EXPECT_FALSE(f.grid.LookupTypeAheadKey(127).consumed);
    // Choosing another cell starts the typing afresh.
    ASSERT_TRUE(f.grid.SelectCell(0, 2));
    EXPECT_EQ(f.grid.TypeAheadText(), "");
    // After the reset, "d" picks "Disk images" at index 2.
    EXPECT_EQ(f.grid.LookupTypeAheadKey('d').selectedItem, 2);
    // No type-ahead where no lookup is possible.
    ASSERT_TRUE(f.grid.SelectCell(1, 1));
    // Column 1 is no lookup column, so typed keys are left alone.
    EXPECT_FALSE(f.grid.LookupTypeAheadKey('d').consumed);
}

TEST(DatabaseLookup, InvalidSourcesAndCircles) {
    TLookupFixture f;
    // Without the widget's list there is no lookup.
    f.grid.SetLookupListAttached(false);
    // With the list detached, the cell shows its raw key "3".
    EXPECT_FALSE(f.grid.LookupPossible(0, 1));
    EXPECT_EQ(f.grid.CellDisplayText(0, 1), "3");
    f.grid.SetLookupListAttached(true);

    // An empty source table (one record, nothing but its key) is no source.
    TDatabaseTable empty;
    empty.SetDatabaseColumns("ID|Value");
    empty.SetPrimaryKeyColumn("ID");
    empty.SetAutoInitPrimaryKey(true);
    // The replacement handler sends every lookup column to the empty table.
    f.grid.OnLookUpColumnChange = [&](const TDatabaseTable&, const std::string&, int, int,
                                      std::string& display, const TDatabaseTable*& table) {
        display = "Value";
        table = &empty;
    };
    // With no source, the list for the selected cell has no items.
    EXPECT_FALSE(f.grid.LookupSourceOf(0, 1).has_value());
    ASSERT_TRUE(f.grid.SelectCell(0, 1));
    EXPECT_TRUE(f.grid.LookupItems().empty());

    // Two tables whose display columns look each other up end after a few rounds.
    TDatabaseTable a, b;
    for (TDatabaseTable* t : {&a, &b}) {
        t->SetDatabaseColumns("ID|Value");
        t->SetPrimaryKeyColumn("ID");
        t->SetLookupColumns("Value");
        t->AddRecordText("1|1");
        t->SetLookupListAttached(true);
    }
    a.OnLookUpColumnChange = [&](const TDatabaseTable&, const std::string&, int, int,
                                 std::string& display, const TDatabaseTable*& table) {
        display = "Value";
        table = &b;
    };
    b.OnLookUpColumnChange = [&](const TDatabaseTable&, const std::string&, int, int,
                                 std::string& display, const TDatabaseTable*& table) {
        display = "Value";
        table = &a;
    };
    // a and b each find their display text by looking up the other table. The call still returns
    // "1" rather than recursing without end.
    EXPECT_EQ(a.LookupValue("1", "Value", true), "1");
}

} // namespace
