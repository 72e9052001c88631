// SPDX-License-Identifier: GPL-3.0-or-later
// The editable table is configured and filled from texts that come from the
// settings (stored column widths, external-program records) and from other
// dialogs; and value descriptors are read the same way. Any text, split into
// a few fields, must leave the table consistent and never crash.

#include "editors/databasetable.h"
#include "editors/valuedescriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The input's fields, separated by byte 0.
std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += static_cast<char>(data[i]);
    }
    fields.resize(std::max<std::size_t>(fields.size(), 8));
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> field = Fields(data, size);
    ParseValueDescriptor(field[0]);

    TDatabaseTable source;
    source.SetDatabaseColumns("ID|Value");
    source.SetPrimaryKeyColumn("ID");
    source.AddRecordText(field[1]);

    TDatabaseTable table;
    table.SetDatabaseColumns(field[2]);
    table.SetPrimaryKeyColumn(field[3]);
    table.SetLookupColumns(field[3]);
    table.SetDeniedColumns(field[4]);
    table.SetColumnTypes(field[4]);
    table.SetColumnHeaders(field[5]);
    table.SetAutoInitPrimaryKey(true);
    table.SetWrapText(true);
    table.SetAllowCellDeletion(true);
    table.SetLookupListAttached(true);
    table.OnLookUpColumnChange = [&](const TDatabaseTable&, const std::string&, int, int,
                                     std::string& display, const TDatabaseTable*& lookup) {
        display = "Value";
        lookup = &source;
    };
    table.setcolumnwidths(field[6]);
    table.getcolumnwidths();
    table.AddRecordText(field[7]);
    table.AddRecordByNames(field[5], field[7], 1);
    table.SetMarkedIds(field[1]);
    for (int row = 0; row <= table.GetRecordCount() + 1; ++row)
        for (int column = -1; column <= table.ColumnCount(); ++column) {
            table.CellDisplayLines(column, row);
            table.IsRecordMarked(row);
            if (table.SelectCell(column, row)) {
                for (std::size_t i = 0; i < field[7].size() && i < 16; ++i)
                    table.LookupTypeAheadKey(static_cast<unsigned char>(field[7][i]));
                table.LookupListChanged(field[1]);
                table.DeleteKeyPressed(false, false);
                table.BeginCellEdit(column, row);
                table.EndCellEdit(column, row, field[0]);
            }
        }
    table.MoveColumn(0, table.ColumnCount() - 1);
    table.MoveRow(1, table.GetRecordCount());
    table.UnmarkRecord(1);
    table.DeleteRecord(static_cast<int>(size % 4) - 1);
    table.DeleteRecord(1);
    return 0;
}
