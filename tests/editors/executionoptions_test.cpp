// SPDX-License-Identifier: GPL-3.0-or-later
// The Applications page without its window: the table it shows, the editing
// rules of format and extension, the row actions, the placeholder menu, the
// preview and the table as stored and read back.

#include "editors/executionoptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fake desktop records every file it is asked about and always answers with the same program,
// so previews expand [AppLongFilePath] predictably. It never starts anything.
class TFakeRunServices : public TRunServices {
  public:
    std::string AssociatedApplication(const std::string& file) override {
        asked.push_back(file);
        return association;
    }
    std::string LinkTarget(const std::string&) override { return ""; }
    bool Start(const TRunCommand&) override { return false; }
    std::string association = "/usr/bin/fuse";
    std::vector<std::string> asked;
};

struct Page {
    TDatabaseTable grid;
    TApplicationsTable applications = InitialApplicationsTable();
    TFakeRunServices services;
    // "/opt/tapeloom" is the folder where the preview's test files are placed, for example
    // /opt/tapeloom/testfile.tzx.
    TExecutionOptions options{grid, applications, services, "/opt/tapeloom"};
    std::vector<std::string> previews;
    Page() {
        // The format column's drop-down works only while the lookup list is attached.
        grid.SetLookupListAttached(true);
        // Every preview the page announces is collected, so tests can check the latest one and how
        // often it changed.
        options.OnPreviewChanged = [this](const std::string& text) { previews.push_back(text); };
    }
    // The File format drop-down of the current row picks the format with this extension.
    void ChooseFormat(const std::string& extension) {
        grid.SelectCell(kFileFormatColumn, grid.CurrentRow());
        // This simulates a pick in the drop-down: the format cell must be selected first so the
        // change lands in it.
        grid.LookupListChanged(FormatIdOfExtension(extension));
    }
    void Type(int column, const std::string& text) {
        grid.SelectCell(column, grid.CurrentRow());
        // The assertion stops the test when the cell cannot be edited, for example the extension
        // of the standard row.
        ASSERT_TRUE(grid.BeginCellEdit(column, grid.CurrentRow()));
        grid.EndCellEdit(column, grid.CurrentRow(), text);
    }
};

TEST(ExecutionOptions, ShowsTheTableWithTheStandardRowFixed) {
    Page page;
    EXPECT_EQ(page.grid.DatabaseColumns(), kApplicationsColumns);
    EXPECT_EQ(page.grid.getcolumnwidths(), kApplicationsColumnWidths);
    ASSERT_EQ(page.grid.GetRecordCount(), 1);
    // Grid rows are 1-based, and row 1 is the standard row with format "0".
    EXPECT_EQ(page.grid.Cell(kFileFormatColumn, 1), "0");
    EXPECT_EQ(page.grid.Cell(kApplicationColumn, 1), "[AppLongPath][AppLongFile]");
    page.grid.SelectCell(kFileFormatColumn, 1);
    EXPECT_FALSE(page.grid.CanEditCell(kExtensionColumn, 1));
    EXPECT_FALSE(page.grid.LookupListVisible());
    EXPECT_EQ(page.grid.CellDisplayText(kFileFormatColumn, 1), "standard (all files)");
    // Delete neither removes row 1 nor clears its format.
    EXPECT_FALSE(page.options.CanDelete());
    // DeleteRecord leaves the standard row alone.
    page.options.DeleteRecord();
    // The Delete key is not handled on the standard row's format cell, so it returns false and the
    // format stays.
    EXPECT_FALSE(page.grid.DeleteKeyPressed(false, false));
    EXPECT_EQ(page.grid.GetRecordCount(), 1);
    EXPECT_EQ(page.grid.Cell(kFileFormatColumn, 1), "0");
    // The format list: standard, user-defined, then one row per extension.
    const TDatabaseTable& formats = page.options.FormatsTable();
    // Column 1 of the format table holds the display names: row 1 is standard and row 2 is
    // user-defined.
    EXPECT_EQ(formats.Cell(1, 1), "standard (all files)");
    EXPECT_EQ(formats.Cell(1, 2), "user-defined");
    EXPECT_EQ(formats.LookupValue(FormatIdOfExtension("tzx"), "Extension", false), "TZX");
}

TEST(ExecutionOptions, AddCopyAndDeleteRows) {
    Page page;
    page.Type(kParametersColumn, "-m 48 [DestLongFilePath]");
    // A new row is user-defined (format "1") with an empty extension. It starts with the standard
    // row's application, parameters and start directory, including the parameters just typed.
    page.options.AddRecord();
    ASSERT_EQ(page.grid.GetRecordCount(), 2);
    EXPECT_EQ(page.grid.CurrentRow(), 2);
    EXPECT_EQ(page.applications.rows[1],
              (TApplicationRow{"1", "", "[AppLongPath][AppLongFile]", "-m 48 [DestLongFilePath]",
                               "[AppLongDir]"}));
    EXPECT_TRUE(page.grid.CanEditCell(kExtensionColumn, 2)); // user-defined: typed
    page.Type(kApplicationColumn, "/usr/bin/xspect");
    // Copying duplicates the current row, format included, appends it as row 3 and makes it
    // current.
    page.options.CopyRecord();
    ASSERT_EQ(page.applications.rows.size(), 3u);
    EXPECT_EQ(page.applications.rows[2].application, "/usr/bin/xspect");
    EXPECT_EQ(page.applications.rows[2].fileFormat, "1");
    EXPECT_EQ(page.grid.CurrentRow(), 3);

    page.grid.SelectCell(kApplicationColumn, 2);
    ASSERT_TRUE(page.options.CanDelete());
    // Grid row n is stored in rows[n − 1], so removing row 2 moves the copied row into index 1.
    page.options.DeleteRecord();
    ASSERT_EQ(page.applications.rows.size(), 2u);
    EXPECT_EQ(page.applications.rows[1].application, "/usr/bin/xspect");
}

TEST(ExecutionOptions, FormatAndExtensionFollowEachOther) {
    Page page;
    page.options.AddRecord();
    // Choosing a format fills in its extension and locks it.
    page.ChooseFormat("z80");
    // The format's extension is stored in upper case in both the grid and the table.
    EXPECT_EQ(page.grid.Cell(kExtensionColumn, 2), "Z80");
    EXPECT_EQ(page.applications.rows[1].extension, "Z80");
    EXPECT_FALSE(page.grid.CanEditCell(kExtensionColumn, 2));
    // Back to user-defined: the extension stays and may be typed again.
    page.grid.SelectCell(kFileFormatColumn, 2);
    // Choosing user-defined keeps the extension but unlocks it.
    page.grid.LookupListChanged(kUserDefinedFormatId);
    EXPECT_EQ(page.grid.Cell(kExtensionColumn, 2), "Z80");
    EXPECT_TRUE(page.grid.CanEditCell(kExtensionColumn, 2));
    // A typed extension is kept in upper case and finds its format.
    page.Type(kExtensionColumn, "tap");
    EXPECT_EQ(page.grid.Cell(kExtensionColumn, 2), "TAP");
    // A typed extension is looked up, and the row takes that extension's format.
    EXPECT_EQ(page.grid.Cell(kFileFormatColumn, 2), FormatIdOfExtension("TAP"));
    EXPECT_NE(page.grid.Cell(kFileFormatColumn, 2), kUserDefinedFormatId);
    // An extension no format has stays user-defined.
    page.grid.SelectCell(kFileFormatColumn, 2);
    page.grid.LookupListChanged(kUserDefinedFormatId);
    page.Type(kExtensionColumn, "xyz");
    // An extension that no format has leaves the row user-defined, but the extension is still
    // stored in upper case.
    EXPECT_EQ(page.grid.Cell(kFileFormatColumn, 2), kUserDefinedFormatId);
    EXPECT_EQ(page.applications.rows[1].extension, "XYZ");
    // A special row chooses among the formats without the standard one.
    page.grid.SelectCell(kFileFormatColumn, 2);
    // On a row other than the standard one, the drop-down starts at user-defined, so the standard
    // format is never offered.
    page.grid.PrepareLookupList();
    ASSERT_FALSE(page.grid.LookupItems().empty());
    EXPECT_EQ(page.grid.LookupItems().front(), kUserDefinedFormatId);
    // Clearing the format cell makes the row user-defined again.
    page.ChooseFormat("tzx");
    page.grid.SelectCell(kFileFormatColumn, 2);
    // Unlike on the standard row, Delete is handled here and resets the format.
    EXPECT_TRUE(page.grid.DeleteKeyPressed(false, false));
    EXPECT_EQ(page.grid.Cell(kFileFormatColumn, 2), kUserDefinedFormatId);
}

TEST(ExecutionOptions, PlaceholderMenu) {
    // The menu has two sections (application and destination), each with a short and a long group.
    const auto& menu = PlaceholderMenu();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].caption, "&Associated application value");
    EXPECT_EQ(menu[1].caption, "&Destination file value");
    std::vector<std::string> inserted;
    for (const auto& section : menu) {
        ASSERT_EQ(section.groups.size(), 2u);
        EXPECT_EQ(section.groups[0].caption, "&Short (DOS) format");
        EXPECT_EQ(section.groups[1].caption, "&Long (Windows) format");
        for (const auto& group : section.groups)
            for (const auto& item : group.items)
                inserted.push_back(item.text);
    }
    EXPECT_EQ(menu[0].groups[0].items[0].caption, "Pure &file name [AppShortFile]");
    // Every placeholder once, in the order of the placeholder table.
    EXPECT_EQ(inserted, PlaceholderNames());
    // The inserted text is the bracketed placeholder taken from the caption.
    EXPECT_EQ(InsertedTextOfCaption("F&ull file path (path+file) [DestLongFilePath]"),
              "[DestLongFilePath]");
    // The standard-value entry inserts no placeholder text.
    EXPECT_EQ(InsertedTextOfCaption(kStandardValueCaption), "");
}

TEST(ExecutionOptions, StandardValueAndReplacingACell) {
    Page page;
    page.options.AddRecord();
    // This is the standard row's initial parameters value.
    EXPECT_EQ(page.options.StandardValue(kParametersColumn), "[DestShortPath][DestShortFile]");
    // Clearing all three cells of the standard row makes StandardValue fall back to each column's
    // built-in default.
    page.grid.SelectCell(kParametersColumn, 1);
    page.grid.DeleteKeyPressed(false, false);
    page.grid.SelectCell(kApplicationColumn, 1);
    page.grid.DeleteKeyPressed(false, false);
    page.grid.SelectCell(kStartDirectoryColumn, 1);
    page.grid.DeleteKeyPressed(false, false);
    // Empty standard cells give the column's default.
    EXPECT_EQ(page.options.StandardValue(kApplicationColumn), kDefaultStandardApplication);
    EXPECT_EQ(page.options.StandardValue(kParametersColumn), kDefaultStandardParameters);
    EXPECT_EQ(page.options.StandardValue(kStartDirectoryColumn), kDefaultStandardStartDirectory);
    EXPECT_TRUE(TExecutionOptions::TakesPlaceholders(kParametersColumn));
    EXPECT_FALSE(TExecutionOptions::TakesPlaceholders(kExtensionColumn));
    // Grid row 2 maps to rows[1]. Replacing the cell also marks the grid as changed.
    page.options.ReplaceCell(kParametersColumn, 2, "[DestLongFilePath]");
    EXPECT_EQ(page.applications.rows[1].parameters, "[DestLongFilePath]");
    EXPECT_TRUE(page.grid.HasChanged());
}

TEST(ExecutionOptions, PreviewOfTheCurrentRow) {
    Page page;
    page.Type(kApplicationColumn, "[AppLongFilePath]");
    page.Type(kParametersColumn, "--tape [DestLongFilePath]");
    // [AppLongFilePath] becomes the fake association, and [DestLongFilePath] becomes the base
    // folder plus testfile.tzx, the file used for the standard row.
    EXPECT_EQ(page.options.Preview(), "/usr/bin/fuse --tape /opt/tapeloom/testfile.tzx");
    ASSERT_FALSE(page.previews.empty());
    // The last preview announced matches the one the page computes now.
    EXPECT_EQ(page.previews.back(), page.options.Preview());
    page.options.AddRecord();
    page.ChooseFormat("sna");
    page.Type(kParametersColumn, "--snapshot \"[DestLongFilePath]\"");
    // The test file's extension follows the row's format, SNA, in upper case.
    EXPECT_EQ(page.options.PreviewFileName(2), "/opt/tapeloom/testfile.SNA");
    // The quotes typed around the placeholder do not appear in the preview.
    EXPECT_EQ(page.previews.back(), "/usr/bin/fuse --snapshot /opt/tapeloom/testfile.SNA");
    // With no program at all the row gives nothing to show.
    page.Type(kApplicationColumn, "");
    page.Type(kParametersColumn, "");
    page.Type(kStartDirectoryColumn, "");
    // With the application, parameters and start directory all empty, the announced preview is
    // empty.
    EXPECT_EQ(page.previews.back(), "");
    // The desktop is asked once per test file however often the preview changes.
    std::size_t asked = page.services.asked.size();
    page.grid.SelectCell(kApplicationColumn, 1);
    page.grid.SelectCell(kApplicationColumn, 2);
    page.grid.SelectCell(kApplicationColumn, 1);
    // Switching between rows asks the desktop nothing new, so the associations found earlier are
    // reused.
    EXPECT_EQ(page.services.asked.size(), asked);
}

TEST(ExecutionOptions, TheEditedTableIsStoredAndReadBack) {
    Page page;
    page.Type(kApplicationColumn, "/usr/bin/fuse");
    page.options.AddRecord();
    page.ChooseFormat("tzx");
    page.Type(kParametersColumn, "--tape [DestLongFilePath]");
    page.options.AddRecord();
    page.Type(kExtensionColumn, "rom");
    page.Type(kApplicationColumn, "/usr/bin/xspect");
    page.Type(kStartDirectoryColumn, "/tmp");
    page.options.AddRecord();
    // This row is deleted right away, so it must not appear in the stored table.
    page.Type(kExtensionColumn, "gone");
    page.options.DeleteRecord();

    TMemorySettingsStore store;
    SaveAssociations(store, page.applications);
    // Only the special rows' extensions are stored, in row order and separated by semicolons; the
    // standard row has none.
    EXPECT_EQ(store.Read(kSpecialExtensionsKey), "TZX;ROM");
    TApplicationsTable readBack = InitialApplicationsTable();
    // Reading back into a fresh initial table must rebuild every row unchanged.
    LoadAssociations(store, readBack);
    EXPECT_EQ(readBack.rows, page.applications.rows);

    // Shown again, the page holds what it stored.
    Page again;
    again.applications = readBack;
    // Reload rebuilds the grid from the replaced table, so grid rows 2 and 3 show the stored TZX
    // and ROM rows.
    again.options.Reload();
    ASSERT_EQ(again.grid.GetRecordCount(), 3);
    EXPECT_EQ(again.grid.Cell(kFileFormatColumn, 2), FormatIdOfExtension("TZX"));
    EXPECT_EQ(again.grid.Cell(kStartDirectoryColumn, 3), "/tmp");
}

} // namespace
