// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/databasetable.h"

#include "model/textnumbers.h"

#include <algorithm>

namespace {

// Lookup chains deeper than this are cut off, so that tables whose lookups
// refer to each other in a circle cannot recurse without end.
constexpr int kMaxLookupDepth = 8;
// Written by ApplyAutoInitPrimaryKey into the key cell of a table whose only record is otherwise
// empty.
const std::string kInitialKey = "1";
// Splits a cell's display text into lines when wrapText_ is on.
constexpr char kLineSeparator = '\r';

// A static empty string lets ColumnName return a reference even for a column that does not exist,
// without pointing at a temporary.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

// Trimmed of blanks and control characters at both ends.
std::string TrimLine(std::string_view line) {
    // Every byte up to the space counts as blank, so a "\n" left at the start of a line after
    // splitting on "\r" is removed too.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    return std::string(line);
}

// std::rotate moves one element and keeps the order of the others: {a,b,c,d} from 1 to 3 gives
// {a,c,d,b}, from 3 to 1 gives {a,d,b,c}; out-of-range or equal indices change nothing.
template <typename T> void MoveElement(std::vector<T>& items, int from, int to) {
    if (from < 0 || to < 0 || static_cast<std::size_t>(from) >= items.size() ||
        static_cast<std::size_t>(to) >= items.size() || from == to)
        return;
    auto first = items.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

} // namespace

// The table starts with one unnamed column and one empty record; with no key column (-1) the
// single type normalises to "Text".
TDatabaseTable::TDatabaseTable() {
    columns_.assign(1, std::string());
    columnWidths_.assign(1, kDefaultDatabaseColumnWidth);
    rows_.assign(1, std::vector<std::string>(1));
    columnTypes_ = NormaliseColumnTypes({}, 1, -1);
}

// Configuration -------------------------------------------------------------

void TDatabaseTable::SetDatabaseColumns(std::string_view columns) {
    databaseColumns_ = std::string(columns);
    // Each record is resized to the new column count, so cells beyond it are dropped and new ones
    // start empty; currentColumn_ is then held to the last column.
    columns_ = SplitDatabaseList(columns);
    const std::size_t count = columns_.size();
    for (std::vector<std::string>& row : rows_)
        row.resize(count);
    columnWidths_.resize(count, kDefaultDatabaseColumnWidth);
    currentColumn_ = std::min(currentColumn_, ColumnCount() - 1);

    // Each setting is re-applied with its own stored text so it is normalised against the new
    // columns; the std::string copy keeps the setter's view from pointing into the member it
    // overwrites. SetPrimaryKeyColumn re-runs type normalisation, so the key column's "Number"
    // follows the rechecked key.
    SetColumnHeaders(std::string(columnHeaders_));
    SetColumnTypes(std::string(columnTypes_));
    SetLookupColumns(std::string(lookupColumns_));
    SetButtonColumns(std::string(buttonColumns_));
    SetDeniedColumns(std::string(deniedColumns_));
    SetOwnerDrawColumns(std::string(ownerDrawColumns_));
    SetWrapText(wrapText_);
    SetAlwaysPerformLookUp(alwaysPerformLookUp_);
    SetPrimaryKeyColumn(std::string(primaryKeyColumn_));
    SetSortColumns(std::string(sortColumns_));
    SetHasChanged(true);
    Notify(TDatabaseTableChange::Layout);
    Notify(TDatabaseTableChange::ColumnWidths);
    RaiseLinesChanged();
}

const std::string& TDatabaseTable::ColumnName(int column) const {
    return IsColumn(column) ? columns_[static_cast<std::size_t>(column)] : EmptyText();
}

int TDatabaseTable::ColumnIndex(std::string_view name) const {
    return DatabaseColumnIndex(columns_, name);
}

void TDatabaseTable::SetColumnHeaders(std::string_view headers) {
    columnHeaders_ = NormaliseColumnHeaders(headers, ColumnCount());
    Notify(TDatabaseTableChange::Layout);
}

void TDatabaseTable::SetColumnTypes(std::string_view types) {
    // The key column is forced to "Number" whatever types says.
    columnTypes_ = NormaliseColumnTypes(types, ColumnCount(), KeyColumnIndex());
    Notify(TDatabaseTableChange::Cells);
}

// The stored text is split on each call; a column beyond the stored types reads as Text.
TDatabaseColumnType TDatabaseTable::ColumnType(int column) const {
    std::vector<std::string> types = SplitDatabaseList(columnTypes_);
    if (!IsColumn(column) || static_cast<std::size_t>(column) >= types.size())
        return TDatabaseColumnType::Text;
    return ColumnTypeOfName(types[static_cast<std::size_t>(column)]);
}

void TDatabaseTable::SetLookupColumns(std::string_view names) {
    lookupColumns_ = NormaliseColumnList(names, columns_);
    Notify(TDatabaseTableChange::Controls);
}

void TDatabaseTable::SetButtonColumns(std::string_view names) {
    buttonColumns_ = NormaliseColumnList(names, columns_);
    Notify(TDatabaseTableChange::Controls);
}

void TDatabaseTable::SetDeniedColumns(std::string_view names) {
    deniedColumns_ = NormaliseColumnList(names, columns_);
    Notify(TDatabaseTableChange::Controls);
}

void TDatabaseTable::SetOwnerDrawColumns(std::string_view names) {
    ownerDrawColumns_ = NormaliseColumnList(names, columns_);
    Notify(TDatabaseTableChange::Cells);
}

void TDatabaseTable::SetSortColumns(std::string_view names) {
    sortColumns_ = NormaliseColumnList(names, columns_);
}

bool TDatabaseTable::IsLookupColumn(int column) const {
    // With alwaysPerformLookUp_ every existing column is a lookup column, whatever lookupColumns_
    // holds.
    return IsColumn(column) &&
           (alwaysPerformLookUp_ || IsInList(ColumnName(column), lookupColumns_));
}

bool TDatabaseTable::IsButtonColumn(int column) const {
    return IsColumn(column) && IsInList(ColumnName(column), buttonColumns_);
}

bool TDatabaseTable::IsDeniedColumn(int column) const {
    return IsColumn(column) && IsInList(ColumnName(column), deniedColumns_);
}

bool TDatabaseTable::IsOwnerDrawColumn(int column) const {
    return IsColumn(column) && IsInList(ColumnName(column), ownerDrawColumns_);
}

// An unknown name clears the key; a known one is stored in the column's own spelling. The former
// key column keeps its stored "Number", since type normalisation reuses the stored text.
void TDatabaseTable::SetPrimaryKeyColumn(std::string_view name) {
    int column = ColumnIndex(name);
    primaryKeyColumn_ = column < 0 ? std::string() : ColumnName(column);
    SetColumnTypes(std::string(columnTypes_));
}

void TDatabaseTable::SetAutoInitPrimaryKey(bool on) {
    autoInitPrimaryKey_ = on;
    ApplyAutoInitPrimaryKey();
}

void TDatabaseTable::ApplyAutoInitPrimaryKey() {
    const int key = KeyColumnIndex();
    // Only a table with exactly one record, empty apart from the key, gets the key "1"; any value
    // already in its key cell is overwritten.
    if (!autoInitPrimaryKey_ || key < 0 || GetRecordCount() != 1 || !IsRecordEmpty(1, true)) return;
    rows_[0][static_cast<std::size_t>(key)] = kInitialKey;
    Notify(TDatabaseTableChange::Cells);
}

void TDatabaseTable::SetReadOnlyDatabase(bool on) {
    readOnlyDatabase_ = on;
    Notify(TDatabaseTableChange::Controls);
}

void TDatabaseTable::SetWrapText(bool on) {
    wrapText_ = on;
    Notify(TDatabaseTableChange::Cells);
}

void TDatabaseTable::SetAlwaysPerformLookUp(bool on) {
    alwaysPerformLookUp_ = on;
    Notify(TDatabaseTableChange::Controls);
}

void TDatabaseTable::SetShortenFileNames(bool on) {
    shortenFileNames_ = on;
    Notify(TDatabaseTableChange::Cells);
}

void TDatabaseTable::SetModified(bool on) {
    // OnModified fires only when the flag really changes.
    if (modified_ == on) return;
    modified_ = on;
    if (OnModified) OnModified(*this);
}

void TDatabaseTable::SetHasChanged(bool on) {
    // OnHasChanged fires on every call; true also sets modified, while false leaves modified as it
    // is.
    hasChanged_ = on;
    if (on) SetModified(true);
    if (OnHasChanged) OnHasChanged(*this);
}

// Marks ---------------------------------------------------------------------

void TDatabaseTable::SetMarkedIds(std::string_view ids) {
    // The ids are stored as given, without normalisation against the records.
    markedIds_ = std::string(ids);
    Notify(TDatabaseTableChange::Cells);
    Notify(TDatabaseTableChange::Controls);
    if (OnMarksChanged) OnMarksChanged(*this);
}

bool TDatabaseTable::IsRecordMarked(int row) const {
    // A record without a key is never marked; otherwise an empty key would
    // match the empty mark list.
    std::string key = KeyOfRow(row);
    if (key.empty()) return false;
    // Wrapping both in separators matches whole ids only: with marks "12|3", key "2" searches
    // "|2|" in "|12|3|" and fails, while key "3" matches.
    std::string marks = kDatabaseListSeparator + markedIds_ + kDatabaseListSeparator;
    return marks.find(kDatabaseListSeparator + key + kDatabaseListSeparator) != std::string::npos;
}

void TDatabaseTable::UnmarkRecord(int row) {
    std::string key = KeyOfRow(row);
    // Every entry equal to the key is removed; SetMarkedIds, with its notifications and callback,
    // runs only when the list really changed.
    if (key.empty() || markedIds_.empty()) return;
    std::vector<std::string> kept;
    for (std::string& id : SplitDatabaseList(markedIds_))
        if (id != key) kept.push_back(std::move(id));
    std::string marks = JoinDatabaseList(kept);
    if (marks != markedIds_) SetMarkedIds(marks);
}

// Cells ---------------------------------------------------------------------

std::string TDatabaseTable::Cell(int column, int row) const {
    // Row 0 is the header row; records are 1-based, so record row r is rows_[r - 1].
    if (row == 0) return HeaderText(column);
    if (!IsColumn(column) || !IsRecordRow(row)) return {};
    return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)];
}

void TDatabaseTable::SetCell(int column, int row, std::string text) {
    // Sets the text and notifies the view only; it neither sets has-changed nor raises a value
    // change.
    if (!IsColumn(column) || !IsRecordRow(row)) return;
    rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)] = std::move(text);
    Notify(TDatabaseTableChange::Cells);
}

std::string TDatabaseTable::HeaderText(int column) const {
    if (!IsColumn(column)) return {};
    // With no headers set the column names are shown; otherwise the header at the column's
    // position, or empty when there is none.
    if (columnHeaders_.empty()) return ColumnName(column);
    std::vector<std::string> headers = SplitDatabaseList(columnHeaders_);
    return static_cast<std::size_t>(column) < headers.size()
               ? headers[static_cast<std::size_t>(column)]
               : std::string();
}

std::string TDatabaseTable::KeyOfRow(int row) const {
    const int key = KeyColumnIndex();
    // Empty when the table has no key column.
    return key < 0 ? std::string() : Cell(key, row);
}

std::string TDatabaseTable::LookupValue(std::string_view key, std::string_view displayColumn,
                                        bool recursive) const {
    return LookupValueAtDepth(key, displayColumn, recursive, 0);
}

std::string TDatabaseTable::LookupValueAtDepth(std::string_view key, std::string_view displayColumn,
                                               bool recursive, int depth) const {
    // Returns the shown column of the first record whose key cell equals key. If that column is
    // itself a lookup column, its value is translated again through the source table the owner
    // names for it (asked with currentRow_), until kMaxLookupDepth, where the raw value is
    // returned.
    const int keyColumn = KeyColumnIndex();
    const int shown = ColumnIndex(displayColumn);
    // An empty key returns empty so a blank cell never matches a record whose key cell is blank.
    if (keyColumn < 0 || shown < 0 || key.empty()) return {};
    for (const std::vector<std::string>& record : rows_) {
        if (record[static_cast<std::size_t>(keyColumn)] != key) continue;
        std::string value = record[static_cast<std::size_t>(shown)];
        if (recursive && depth < kMaxLookupDepth && IsLookupColumn(shown)) {
            if (std::optional<TDatabaseLookupSource> source = LookupSourceOf(shown, currentRow_))
                return source->table->LookupValueAtDepth(value, source->displayColumn, recursive,
                                                         depth + 1);
        }
        return value;
    }
    return {};
}

// Records -------------------------------------------------------------------

void TDatabaseTable::SetRecordCount(int count) {
    // A count of 0 or less is ignored, so the table keeps at least one record; new records get one
    // empty cell per column and currentRow_ is held to the new count.
    if (count <= 0) return;
    rows_.resize(static_cast<std::size_t>(count), std::vector<std::string>(columns_.size()));
    currentRow_ = std::min(currentRow_, count);
    Notify(TDatabaseTableChange::Layout);
}

bool TDatabaseTable::IsRecordEmpty(int row, bool ignoreKey) const {
    // A row that is no record counts as not empty; ignoreKey skips the key column, so a record
    // holding only its key counts as empty.
    if (!IsRecordRow(row)) return false;
    const int key = ignoreKey ? KeyColumnIndex() : -1;
    const std::vector<std::string>& record = rows_[static_cast<std::size_t>(row - 1)];
    for (int column = 0; column < ColumnCount(); ++column)
        if (column != key && !record[static_cast<std::size_t>(column)].empty()) return false;
    return true;
}

void TDatabaseTable::ClearRecord(int row) {
    if (readOnlyDatabase_ || !IsRecordRow(row)) return;
    std::vector<std::string>& record = rows_[static_cast<std::size_t>(row - 1)];
    // Taken before clearing, so a value change is raised only when the current column's cell had
    // text; the text reported is read after ApplyAutoInitPrimaryKey, which may have written "1"
    // into it.
    const bool hadText =
        IsColumn(currentColumn_) && !record[static_cast<std::size_t>(currentColumn_)].empty();
    for (std::string& cell : record)
        cell.clear();
    ApplyAutoInitPrimaryKey();
    SetHasChanged(true);
    Notify(TDatabaseTableChange::Cells);
    if (hadText) RaiseCellValueChanged(currentColumn_, row, Cell(currentColumn_, row));
    Notify(TDatabaseTableChange::Controls);
}

int TDatabaseTable::InsertRecord(int position) {
    // A negative position reuses the first record that is empty apart from its key. A position
    // from 1 to the count inserts before that record (position 2 of 3 makes the old 2 and 3 into 3
    // and 4); 0 or past the end appends.
    if (position < 0) {
        for (int row = 1; row <= GetRecordCount(); ++row)
            if (IsRecordEmpty(row, true)) return row;
    }
    const std::vector<std::string> empty(columns_.size());
    if (position >= 1 && position <= GetRecordCount()) {
        rows_.insert(rows_.begin() + (position - 1), empty);
        Notify(TDatabaseTableChange::Layout);
        return position;
    }
    rows_.push_back(empty);
    Notify(TDatabaseTableChange::Layout);
    return GetRecordCount();
}

int TDatabaseTable::AddRecord(std::string_view text, int position) {
    if (readOnlyDatabase_) return -1;
    const int row = InsertRecord(position);
    // Parts beyond the columns are dropped; columns without a part keep their text, which matters
    // when an empty record with a key was reused.
    std::vector<std::string> parts = SplitDatabaseList(text);
    std::vector<std::string>& record = rows_[static_cast<std::size_t>(row - 1)];
    for (std::size_t i = 0; i < parts.size() && i < record.size(); ++i)
        record[i] = std::move(parts[i]);
    Notify(TDatabaseTableChange::Cells);
    SetHasChanged(true);
    RaiseLinesChanged();
    return row;
}

int TDatabaseTable::AddRecordByNames(std::string_view names, std::string_view values,
                                     int position) {
    if (readOnlyDatabase_) return -1;
    // Names that are no column are skipped; a name without a value part sets its cell to empty.
    const int row = InsertRecord(position);
    std::vector<std::string> nameParts = SplitDatabaseList(names);
    std::vector<std::string> valueParts = SplitDatabaseList(values);
    std::vector<std::string>& record = rows_[static_cast<std::size_t>(row - 1)];
    for (std::size_t i = 0; i < nameParts.size(); ++i) {
        const int column = ColumnIndex(nameParts[i]);
        if (column >= 0)
            record[static_cast<std::size_t>(column)] = i < valueParts.size() ? valueParts[i] : "";
    }
    Notify(TDatabaseTableChange::Cells);
    RaiseLinesChanged();
    return row;
}

void TDatabaseTable::DeleteRecord(int index) {
    if (readOnlyDatabase_) return;
    // The index is clamped, so 0 deletes record 1 and a too large index the last; the record is
    // unmarked before erasing because its key is read from the row.
    if (GetRecordCount() > 1) {
        index = std::clamp(index, 1, GetRecordCount());
        UnmarkRecord(index);
        rows_.erase(rows_.begin() + (index - 1));
        currentRow_ = std::min(currentRow_, GetRecordCount());
    } else {
        // The last record stays, emptied; its marks go with its old key.
        UnmarkRecord(1);
        for (std::string& cell : rows_[0])
            cell.clear();
        ApplyAutoInitPrimaryKey();
    }
    SetHasChanged(true);
    Notify(TDatabaseTableChange::Layout);
    Notify(TDatabaseTableChange::Controls);
    RaiseLinesChanged();
}

void TDatabaseTable::MoveColumn(int from, int to) {
    // Cells, widths, names, types and headers are moved together so each stays at its column;
    // SetDatabaseColumns with the reordered names then re-normalises the other lists and notifies.
    if (!IsColumn(from) || !IsColumn(to) || from == to) return;
    for (std::vector<std::string>& record : rows_)
        MoveElement(record, from, to);
    MoveElement(columnWidths_, from, to);
    MoveElement(columns_, from, to);
    std::vector<std::string> types = SplitDatabaseList(columnTypes_);
    MoveElement(types, from, to);
    columnTypes_ = JoinDatabaseList(types);
    if (!columnHeaders_.empty()) {
        std::vector<std::string> headers = SplitDatabaseList(columnHeaders_);
        MoveElement(headers, from, to);
        columnHeaders_ = JoinDatabaseList(headers);
    }
    // The current column follows only when it was the moved one; other columns shifted by the move
    // keep their old index.
    if (currentColumn_ == from) currentColumn_ = to;
    SetDatabaseColumns(JoinDatabaseList(columns_));
}

void TDatabaseTable::MoveRow(int fromRow, int toRow) {
    if (!IsRecordRow(fromRow) || !IsRecordRow(toRow) || fromRow == toRow) return;
    // Only the record order changes; has-changed is set only when sortingModifies_ is on.
    MoveElement(rows_, fromRow - 1, toRow - 1);
    Notify(TDatabaseTableChange::Cells);
    if (sortingModifies_) SetHasChanged(true);
}

void TDatabaseTable::setcolumnwidths(std::string_view text) {
    // Parts that fail to read and positions beyond the columns keep their widths.
    ApplyColumnWidthsText(text, columnWidths_);
    Notify(TDatabaseTableChange::ColumnWidths);
}

int TDatabaseTable::ColumnWidth(int column) const {
    return IsColumn(column) ? columnWidths_[static_cast<std::size_t>(column)] : 0;
}

void TDatabaseTable::SetColumnWidth(int column, int width) {
    if (IsColumn(column))
        columnWidths_[static_cast<std::size_t>(column)] =
            std::clamp(width, 0, kMaxDatabaseColumnWidth);
}

// The current cell and its drop-down list --------------------------------------

bool TDatabaseTable::SelectCell(int column, int row) {
    // An invalid cell returns false and leaves position and lookup list unchanged.
    if (!IsColumn(column) || !IsRecordRow(row)) return false;
    currentColumn_ = column;
    currentRow_ = row;
    if (OnCellPositionChanged) OnCellPositionChanged(*this, ColumnName(column), row, column);
    // Runs after the position is stored, since it reads currentColumn_ and currentRow_.
    PrepareLookupList();
    Notify(TDatabaseTableChange::Controls);
    return true;
}

void TDatabaseTable::SetLookupListAttached(bool attached) {
    lookupListAttached_ = attached;
    // Detaching drops the prepared items and source.
    if (!attached) {
        lookupItems_.clear();
        lookupSource_.reset();
    }
}

bool TDatabaseTable::LookupPossible(int column, int row) const {
    // Without an attached list or an OnLookUpColumnChange handler no lookup is possible; otherwise
    // the owner's OnOwnerLookUpPossible may change the answer through the reference it gets.
    if (!lookupListAttached_ || !OnLookUpColumnChange) return false;
    bool possible = IsLookupColumn(column);
    if (OnOwnerLookUpPossible)
        OnOwnerLookUpPossible(*this, column, possible, Cell(column, row), ColumnName(column), row);
    return possible;
}

std::optional<TDatabaseLookupSource> TDatabaseTable::LookupSourceOf(int column, int row) const {
    if (!OnLookUpColumnChange) return std::nullopt;
    TDatabaseLookupSource source;
    // The handler fills in the display column and source table; none is used when either is
    // missing or the source holds only one record that is empty apart from its key.
    OnLookUpColumnChange(*this, ColumnName(column), row, column, source.displayColumn,
                         source.table);
    if (source.table == nullptr || source.displayColumn.empty()) return std::nullopt;
    if (source.table->GetRecordCount() == 1 && source.table->IsRecordEmpty(1, true))
        return std::nullopt;
    return source;
}

std::string TDatabaseTable::CellDisplayText(int column, int row) const {
    std::string text = Cell(column, row);
    // Row 0 is never looked up; for records the stored key is replaced by the source's display
    // value, and the result is cut to kMaxDrawnCellLength.
    if (row >= 1 && LookupPossible(column, row))
        if (std::optional<TDatabaseLookupSource> source = LookupSourceOf(column, row))
            text = source->table->LookupValue(text, source->displayColumn, true);
    if (text.size() > kMaxDrawnCellLength) text.resize(kMaxDrawnCellLength);
    return text;
}

std::vector<std::string> TDatabaseTable::CellDisplayLines(int column, int row) const {
    std::string text = CellDisplayText(column, row);
    // One line when wrapping is off or the text has no "\r"; otherwise one trimmed line per
    // "\r"-separated part.
    if (!wrapText_ || text.find(kLineSeparator) == std::string::npos) return {text};
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(kLineSeparator, start);
        lines.push_back(TrimLine(std::string_view(text).substr(
            start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

void TDatabaseTable::PrepareLookupList() {
    // Everything is cleared first, so no earlier list survives a cell without a lookup.
    typeAhead_.Clear();
    lookupItems_.clear();
    lookupSource_.reset();
    if (!LookupPossible(currentColumn_, currentRow_)) return;
    lookupSource_ = LookupSourceOf(currentColumn_, currentRow_);
    if (!lookupSource_) return;
    const TDatabaseTable& source = *lookupSource_->table;
    const int key = source.KeyColumnIndex();
    if (key < 0) return;
    // The items are the key values of every source record, in record order.
    for (int row = 1; row <= source.GetRecordCount(); ++row)
        lookupItems_.push_back(source.Cell(key, row));
}

std::vector<std::string> TDatabaseTable::LookupItemDisplayTexts() const {
    // The texts keep the order of lookupItems_, so an index picked from them selects the key at
    // the same index.
    if (!lookupSource_) return lookupItems_;
    std::vector<std::string> texts;
    for (const std::string& key : lookupItems_)
        texts.push_back(lookupSource_->table->LookupValue(key, lookupSource_->displayColumn, true));
    return texts;
}

int TDatabaseTable::LookupItemIndexOfCurrentCell() const {
    const std::string text = Cell(currentColumn_, currentRow_);
    // Matched by exact stored text, so -1 when the cell holds no key of the list.
    auto found = std::find(lookupItems_.begin(), lookupItems_.end(), text);
    return found == lookupItems_.end() ? -1 : static_cast<int>(found - lookupItems_.begin());
}

bool TDatabaseTable::LookupListVisible() const {
    return lookupListAttached_ && IsRecordRow(currentRow_) && IsLookupColumn(currentColumn_) &&
           !IsDeniedColumn(currentColumn_) && !readOnlyDatabase_;
}

bool TDatabaseTable::ButtonVisible(bool editorOpen) const {
    return !editorOpen && IsRecordRow(currentRow_) && IsButtonColumn(currentColumn_) &&
           !readOnlyDatabase_;
}

void TDatabaseTable::LookupListChanged(const std::string& key) {
    // The chosen key is stored as the cell's text; a value change is raised when it differs from
    // the previous text or changedOnEdited_ is on.
    if (readOnlyDatabase_ || !IsColumn(currentColumn_) || !IsRecordRow(currentRow_)) return;
    std::string& cell =
        rows_[static_cast<std::size_t>(currentRow_ - 1)][static_cast<std::size_t>(currentColumn_)];
    const std::string previous = cell;
    cell = key;
    Notify(TDatabaseTableChange::Cells);
    SetHasChanged(true);
    if (changedOnEdited_ || key != previous)
        RaiseCellValueChanged(currentColumn_, currentRow_, key);
}

TDatabaseTable::TTypeAheadResult TDatabaseTable::LookupTypeAheadKey(int keyCode) {
    TTypeAheadResult result;
    // The key counts as consumed only when a lookup is possible and typeAhead_.Key accepts it;
    // selectedItem is what typeAhead_.Find gives for the lookup items' display texts.
    if (!LookupPossible(currentColumn_, currentRow_) || !typeAhead_.Key(keyCode)) return result;
    result.consumed = true;
    result.selectedItem = typeAhead_.Find(LookupItemDisplayTexts());
    return result;
}

// In-place editing ----------------------------------------------------------

bool TDatabaseTable::CanEditCell(int column, int row) const {
    // Lookup columns are refused here, since their value comes from the drop-down list.
    return IsColumn(column) && IsRecordRow(row) && !readOnlyDatabase_ && !IsDeniedColumn(column) &&
           !IsLookupColumn(column);
}

bool TDatabaseTable::BeginCellEdit(int column, int row) {
    // The text at the start is kept so EndCellEdit can restore it if the edit is refused.
    editColumn_ = column;
    editRow_ = row;
    editText_ = Cell(column, row);
    editRefused_ = !CanEditCell(column, row);
    return !editRefused_;
}

void TDatabaseTable::EndCellEdit(int column, int row, const std::string& text) {
    if (!IsColumn(column) || !IsRecordRow(row)) return;
    // Without a matching BeginCellEdit the cell's own text is the one replaced.
    if (column != editColumn_ || row != editRow_) {
        editText_ = Cell(column, row);
        editRefused_ = !CanEditCell(column, row);
    }
    // Reset to -1 so a later EndCellEdit without BeginCellEdit re-reads the cell; a refused edit
    // writes back the kept text and raises nothing.
    editColumn_ = editRow_ = -1;
    std::string& cell = rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)];
    if (editRefused_) {
        editRefused_ = false;
        cell = editText_;
        Notify(TDatabaseTableChange::Cells);
        return;
    }
    cell = text;
    Notify(TDatabaseTableChange::Cells);
    SetHasChanged(true);
    // A value change is raised when the text differs from the one at the start of the edit, or
    // always with changedOnEdited_.
    if (changedOnEdited_ || text != editText_) RaiseCellValueChanged(column, row, text);
    Notify(TDatabaseTableChange::Controls);
}

bool TDatabaseTable::DeleteKeyPressed(bool shiftKeys, bool editorOpen) {
    // Returns true only when the current cell was cleared; shift keys, an open editor, a denied
    // column or a read-only table leave it to the caller.
    if (shiftKeys || !allowCellDeletion_ || readOnlyDatabase_ || editorOpen ||
        !IsColumn(currentColumn_) || !IsRecordRow(currentRow_) || IsDeniedColumn(currentColumn_))
        return false;
    std::string& cell =
        rows_[static_cast<std::size_t>(currentRow_ - 1)][static_cast<std::size_t>(currentColumn_)];
    const bool hadText = !cell.empty();
    cell.clear();
    SetHasChanged(true);
    // Clearing the key cell of a sole empty record lets it be refilled with "1", and that text is
    // what the value change reports.
    ApplyAutoInitPrimaryKey();
    Notify(TDatabaseTableChange::Cells);
    if (hadText)
        RaiseCellValueChanged(currentColumn_, currentRow_, Cell(currentColumn_, currentRow_));
    Notify(TDatabaseTableChange::Controls);
    return true;
}

// Notifications -------------------------------------------------------------

void TDatabaseTable::RaiseCellValueChanged(int column, int row, const std::string& text) {
    if (OnCellValueChanged) OnCellValueChanged(*this, column, text, ColumnName(column), row);
}

void TDatabaseTable::RaiseLinesChanged() {
    if (OnLinesChanged) OnLinesChanged(*this);
}

void TDatabaseTable::Notify(TDatabaseTableChange change) {
    // Without a view the change is not passed on.
    if (view_) view_->TableChanged(change);
}
