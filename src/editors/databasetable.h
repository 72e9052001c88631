// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editable table control without its window: records of named columns,
// configured by "|"-separated name lists; lookup columns whose cells hold a
// key of another table and show that table's display column; button, denied
// and owner-drawn columns; a primary key that identifies records for lookups
// and marking; the record operations, the in-place editing rules and the
// events. The widget (ui/controls/databasegrid.h) draws it and forwards input.
//
// Row 0 holds the column headers; records are the rows 1..GetRecordCount().

#include "editors/databasecolumns.h"
#include "editors/lookuptypeahead.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TDatabaseTable;

// Where a lookup cell's key is looked up, and which column of that table it shows.
struct TDatabaseLookupSource {
    const TDatabaseTable* table = nullptr;
    std::string displayColumn;
};

// What the widget showing the table must refresh; apart from the owner's events.
enum class TDatabaseTableChange {
    Layout,       // columns, headers, types or the number of records
    Cells,        // cell texts or marks
    ColumnWidths, // column widths
    Controls,     // the drop-down list and the button need placing again
};
class TDatabaseTableView {
  public:
    virtual ~TDatabaseTableView() = default;
    virtual void TableChanged(TDatabaseTableChange change) = 0;
};

inline constexpr int kDefaultDatabaseColumnWidth = 64;
// Cells are drawn with at most this many characters.
inline constexpr std::size_t kMaxDrawnCellLength = 32767;

class TDatabaseTable {
  public:
    TDatabaseTable();
    TDatabaseTable(const TDatabaseTable&) = delete;
    TDatabaseTable& operator=(const TDatabaseTable&) = delete;

    // Events; each gets the table as its sender.
    std::function<void(const TDatabaseTable& sender, const std::string& columnName, int row,
                       int column)>
        OnCellPositionChanged;
    std::function<void(const TDatabaseTable& sender, int column, const std::string& newText,
                       const std::string& columnName, int row)>
        OnCellValueChanged;
    // Names the table and its display column that a lookup cell's key refers to.
    std::function<void(const TDatabaseTable& sender, const std::string& columnName, int row,
                       int column, std::string& displayColumnName, const TDatabaseTable*& source)>
        OnLookUpColumnChange;
    std::function<void(const TDatabaseTable& sender, int column, bool& possible,
                       const std::string& cellText, const std::string& columnName, int row)>
        OnOwnerLookUpPossible;
    std::function<void(const TDatabaseTable& sender)> OnModified;
    std::function<void(const TDatabaseTable& sender)> OnHasChanged;
    std::function<void(const TDatabaseTable& sender)> OnMarksChanged;
    std::function<void(const TDatabaseTable& sender)> OnLinesChanged;

    void SetView(TDatabaseTableView* view) { view_ = view; }

    // Configuration.
    const std::string& DatabaseColumns() const { return databaseColumns_; }
    void SetDatabaseColumns(std::string_view columns);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& ColumnName(int column) const; // empty outside the columns
    int ColumnIndex(std::string_view name) const;

    const std::string& ColumnHeaders() const { return columnHeaders_; }
    void SetColumnHeaders(std::string_view headers);
    const std::string& ColumnTypes() const { return columnTypes_; }
    void SetColumnTypes(std::string_view types);
    TDatabaseColumnType ColumnType(int column) const;

    const std::string& LookupColumns() const { return lookupColumns_; }
    void SetLookupColumns(std::string_view names);
    const std::string& ButtonColumns() const { return buttonColumns_; }
    void SetButtonColumns(std::string_view names);
    const std::string& DeniedColumns() const { return deniedColumns_; }
    void SetDeniedColumns(std::string_view names);
    const std::string& OwnerDrawColumns() const { return ownerDrawColumns_; }
    void SetOwnerDrawColumns(std::string_view names);
    const std::string& SortColumns() const { return sortColumns_; }
    void SetSortColumns(std::string_view names);
    // With AlwaysPerformLookUp every column counts as a lookup column.
    bool IsLookupColumn(int column) const;
    bool IsButtonColumn(int column) const;
    bool IsDeniedColumn(int column) const;
    bool IsOwnerDrawColumn(int column) const;

    const std::string& PrimaryKeyColumn() const { return primaryKeyColumn_; }
    void SetPrimaryKeyColumn(std::string_view name);
    int KeyColumnIndex() const { return ColumnIndex(primaryKeyColumn_); }
    bool AutoInitPrimaryKey() const { return autoInitPrimaryKey_; }
    void SetAutoInitPrimaryKey(bool on);

    bool ReadOnlyDatabase() const { return readOnlyDatabase_; }
    void SetReadOnlyDatabase(bool on);
    bool AllowCellDeletion() const { return allowCellDeletion_; }
    void SetAllowCellDeletion(bool on) { allowCellDeletion_ = on; }
    bool WrapText() const { return wrapText_; }
    void SetWrapText(bool on);
    bool AlwaysPerformLookUp() const { return alwaysPerformLookUp_; }
    void SetAlwaysPerformLookUp(bool on);
    bool ShortenFileNames() const { return shortenFileNames_; }
    void SetShortenFileNames(bool on);
    bool SortingModifies() const { return sortingModifies_; }
    void SetSortingModifies(bool on) { sortingModifies_ = on; }
    bool ChangedOnEdited() const { return changedOnEdited_; }
    void SetChangedOnEdited(bool on) { changedOnEdited_ = on; }
    // Texts are UTF-8 (file names, command lines) rather than the
    // single-byte texts of the Spectrum's own values.
    bool Utf8Texts() const { return utf8Texts_; }
    void SetUtf8Texts(bool on) { utf8Texts_ = on; }

    // Change flags: HasChanged also sets Modified.
    bool Modified() const { return modified_; }
    void SetModified(bool on);
    bool HasChanged() const { return hasChanged_; }
    void SetHasChanged(bool on);

    // Marked records, by their key values.
    const std::string& MarkedIds() const { return markedIds_; }
    void SetMarkedIds(std::string_view ids);
    bool IsRecordMarked(int row) const;
    void UnmarkRecord(int row);

    // Cells. Row 0 gives the header texts.
    int RowCount() const { return static_cast<int>(rows_.size()) + 1; }
    std::string Cell(int column, int row) const; // empty outside the table
    // As the owner fills the table: no change flags, no events.
    void SetCell(int column, int row, std::string text);
    std::string HeaderText(int column) const;
    // The display column's cell of the record whose key cell equals key; empty
    // without such a record, column or key column. With recursive set and the
    // display column itself a lookup column, the value is looked up again in
    // that column's source.
    std::string LookupValue(std::string_view key, std::string_view displayColumn,
                            bool recursive) const;

    // Records.
    int GetRecordCount() const { return static_cast<int>(rows_.size()); }
    void SetRecordCount(int count); // ignored unless count > 0
    bool IsRecordEmpty(int row, bool ignoreKey) const;
    void ClearRecord(int row);
    int InsertRecord(int position);
    int AddRecord(std::string_view text, int position); // -1 when read-only
    int AddRecordText(std::string_view text) { return AddRecord(text, -1); }
    int AddRecordByNames(std::string_view names, std::string_view values, int position);
    int AddRecordByNames(std::string_view names, std::string_view values) {
        return AddRecordByNames(names, values, -1);
    }
    void DeleteRecord(int index);
    // A column dragged from one place to another takes its name, type, header
    // and width along.
    void MoveColumn(int from, int to);
    void MoveRow(int fromRow, int toRow);

    // Column widths, as "|"-separated numbers for storing a table's layout.
    std::string getcolumnwidths() const { return ColumnWidthsText(columnWidths_); }
    void setcolumnwidths(std::string_view text);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width); // a width the user dragged

    // The current cell.
    bool SelectCell(int column, int row);
    int CurrentColumn() const { return currentColumn_; }
    int CurrentRow() const { return currentRow_; }

    // Lookups. The drop-down list is offered only when the widget has one.
    void SetLookupListAttached(bool attached);
    bool LookupPossible(int column, int row) const;
    std::optional<TDatabaseLookupSource> LookupSourceOf(int column, int row) const;
    // The text a cell shows: the looked-up display text of a lookup cell, else
    // its own text; at most kMaxDrawnCellLength characters.
    std::string CellDisplayText(int column, int row) const;
    // The lines a cell shows with WrapText on: its CR-separated lines, trimmed.
    std::vector<std::string> CellDisplayLines(int column, int row) const;

    // The drop-down list of the current cell: its items are the keys of the
    // source table, shown as their display texts.
    void PrepareLookupList();
    const std::vector<std::string>& LookupItems() const { return lookupItems_; }
    std::vector<std::string> LookupItemDisplayTexts() const;
    int LookupItemIndexOfCurrentCell() const; // -1 when no item equals its text
    bool LookupListVisible() const;
    bool ButtonVisible(bool editorOpen) const;
    // An item was chosen in the list.
    void LookupListChanged(const std::string& key);
    struct TTypeAheadResult {
        bool consumed = false;
        int selectedItem = -1;
    };
    TTypeAheadResult LookupTypeAheadKey(int keyCode);
    const std::string& TypeAheadText() const { return typeAhead_.Typed(); }

    // In-place editing.
    bool CanEditCell(int column, int row) const;
    // The editor asks for the cell's text: remembers it; false when editing is
    // refused (read-only table, denied or lookup column).
    bool BeginCellEdit(int column, int row);
    // The editor delivers its text.
    void EndCellEdit(int column, int row, const std::string& text);
    // The Delete key without shift keys; returns whether it was consumed.
    bool DeleteKeyPressed(bool shiftKeys, bool editorOpen);

  private:
    bool IsRecordRow(int row) const { return row >= 1 && row <= GetRecordCount(); }
    bool IsColumn(int column) const { return column >= 0 && column < ColumnCount(); }
    std::string KeyOfRow(int row) const;
    void ApplyAutoInitPrimaryKey();
    void RaiseCellValueChanged(int column, int row, const std::string& text);
    void RaiseLinesChanged();
    void Notify(TDatabaseTableChange change);
    std::string LookupValueAtDepth(std::string_view key, std::string_view displayColumn,
                                   bool recursive, int depth) const;

    std::string databaseColumns_;
    std::vector<std::string> columns_;
    std::string columnHeaders_;
    std::string columnTypes_;
    std::string lookupColumns_;
    std::string buttonColumns_;
    std::string deniedColumns_;
    std::string ownerDrawColumns_;
    std::string sortColumns_;
    std::string primaryKeyColumn_;
    bool autoInitPrimaryKey_ = false;
    bool readOnlyDatabase_ = false;
    bool allowCellDeletion_ = false;
    bool wrapText_ = false;
    bool alwaysPerformLookUp_ = false;
    bool shortenFileNames_ = false;
    bool utf8Texts_ = false;
    bool sortingModifies_ = false;
    bool changedOnEdited_ = false;
    bool modified_ = false;
    bool hasChanged_ = false;
    std::string markedIds_;

    std::vector<std::vector<std::string>> rows_; // records; row r is rows_[r - 1]
    std::vector<int> columnWidths_;
    int currentColumn_ = 0;
    int currentRow_ = 1;

    bool lookupListAttached_ = false;
    std::vector<std::string> lookupItems_;
    std::optional<TDatabaseLookupSource> lookupSource_;
    TLookupTypeAhead typeAhead_;

    std::string editText_;
    int editColumn_ = -1;
    int editRow_ = -1;
    bool editRefused_ = false;

    TDatabaseTableView* view_ = nullptr;
};
