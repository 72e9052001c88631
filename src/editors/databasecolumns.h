// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "|"-separated name lists that configure the editable table control:
// its column names, column types, headers and the lists of special columns,
// and the column width text that stores a table's layout. Names are compared
// without regard to case.

#include <string>
#include <string_view>
#include <vector>

inline constexpr char kDatabaseListSeparator = '|';

enum class TDatabaseColumnType { Text, Number, File };

// The parts of a "|"-separated text; an empty text has one empty part.
std::vector<std::string> SplitDatabaseList(std::string_view text);
std::string JoinDatabaseList(const std::vector<std::string>& parts);

// The 0-based position of name in the column names, -1 if absent.
int DatabaseColumnIndex(const std::vector<std::string>& columns, std::string_view name);
// Whether name is one of the names of list.
bool IsInList(std::string_view name, std::string_view list);
// Adds the column's name, written as in columns, when it is a column and not
// yet listed; returns whether it was added.
bool AddToList(std::string_view name, std::string& list, const std::vector<std::string>& columns);
// Removes every entry equal to name.
void RemoveFromList(std::string_view name, std::string& list);

// Keeps, in the given order, only the names that are columns, each written as
// in columns.
std::string NormaliseColumnList(std::string_view list, const std::vector<std::string>& columns);
// One type per column: the key column (keyColumn, -1 for none) is "Number";
// the others take the type at their position, "text", "number" or "file" in
// any case, anything else "Text".
std::string NormaliseColumnTypes(std::string_view types, int columnCount, int keyColumn);
TDatabaseColumnType ColumnTypeOfName(std::string_view name);
std::string_view ColumnTypeName(TDatabaseColumnType type);
// Empty stays empty (the headers are the column names); otherwise the first
// columnCount parts, missing ones empty.
std::string NormaliseColumnHeaders(std::string_view headers, int columnCount);

// Column widths are stored as "|"-separated decimal numbers. Widths beyond
// kMaxDatabaseColumnWidth are held to it, so a damaged setting cannot make the
// table unusably wide.
inline constexpr int kMaxDatabaseColumnWidth = 32767;
std::string ColumnWidthsText(const std::vector<int>& widths);
// Part i sets widths[i] when it reads as a number of 0 or more; other parts and
// parts beyond the columns are ignored.
void ApplyColumnWidthsText(std::string_view text, std::vector<int>& widths);
