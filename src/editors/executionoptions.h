// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Applications page of the Options dialog without its window: the
// association table shown in an editable table, the list of file formats its
// first column chooses from, the editing rules that keep format and extension
// in step, the Add/Copy/Delete actions, the placeholder texts offered for
// insertion, and the preview of the command the current row gives.
//
// The page edits the program's own table in place: every change counts for
// the next run at once, whether the dialog ends with OK or Cancel.

#include "editors/databasetable.h"
#include "shell/executing.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Columns of the association table, in order.
inline constexpr int kFileFormatColumn = 0;
inline constexpr int kExtensionColumn = 1;
inline constexpr int kApplicationColumn = 2;
inline constexpr int kParametersColumn = 3;
inline constexpr int kStartDirectoryColumn = 4;
inline constexpr const char* kApplicationsColumns =
    "File format|Extension|Application|Parameters|Start directory";
inline constexpr const char* kApplicationsColumnWidths = "124|59|152|149|104";
inline constexpr const char* kFormatsColumns = "ID|File format|Extension";

// The file the preview resolves: the standard row previews a TZX file, a
// special row a file of its own extension.
inline constexpr const char* kPreviewFileStem = "testfile.";
inline constexpr const char* kStandardPreviewExtension = "tzx";

// One entry of the insert-placeholder menu.
struct TPlaceholderMenuItem {
    std::string caption; // with its "&" accelerator
    std::string text;    // what choosing it inserts: the caption from its first "["
};
struct TPlaceholderMenuGroup {
    std::string caption;
    std::vector<TPlaceholderMenuItem> items;
};
struct TPlaceholderMenuSection {
    std::string caption;                       // the associated application or the destination file
    std::vector<TPlaceholderMenuGroup> groups; // short form, long form
};
inline constexpr const char* kStandardValueCaption = "&Standard value";
const std::vector<TPlaceholderMenuSection>& PlaceholderMenu();
// The text a menu caption inserts: from its first "[" to its end; empty without one.
std::string InsertedTextOfCaption(const std::string& caption);

// Asking the desktop for a file's program can take a moment; the preview asks
// for the same few test files again and again.
class TRememberingRunServices : public TRunServices {
  public:
    explicit TRememberingRunServices(TRunServices& services) : services_(services) {}
    std::string AssociatedApplication(const std::string& file) override;
    std::string LinkTarget(const std::string& file) override;
    bool Start(const TRunCommand& command) override;

  private:
    TRunServices& services_;
    std::map<std::string, std::string> associations_;
};

class TExecutionOptions {
  public:
    // grid: the table the page shows (its configuration is set here);
    // applications: the program's table, changed in place; programFolder: where
    // the preview's test file is thought to lie.
    TExecutionOptions(TDatabaseTable& grid, TApplicationsTable& applications,
                      TRunServices& services, std::string programFolder);
    TExecutionOptions(const TExecutionOptions&) = delete;
    TExecutionOptions& operator=(const TExecutionOptions&) = delete;

    // The choices of the File format column: "ID|File format|Extension".
    const TDatabaseTable& FormatsTable() const { return formats_; }

    // Shows the program's table again (after it was loaded anew).
    void Reload();

    // Moves the current cell; the window sets this so that its view follows.
    std::function<void(int column, int row)> SelectCell;
    // The preview text changed.
    std::function<void(const std::string& preview)> OnPreviewChanged;

    // Toolbar actions. Add and Copy append a row and make it current.
    void AddRecord();
    void CopyRecord();
    bool CanDelete() const;
    void DeleteRecord();

    // Whether the placeholder menu belongs to cells of the column.
    static bool TakesPlaceholders(int column);
    // What "&Standard value" inserts in the column: the standard row's cell,
    // or the default text of the column when that cell is empty.
    std::string StandardValue(int column) const;
    // Replaces the cell's content as an edit by the user would.
    void ReplaceCell(int column, int row, const std::string& text);

    // The command the current row gives for its test file; empty when no
    // data row is current.
    std::string Preview() const;
    std::string PreviewFileName(int row) const;

  private:
    void FillFormats();
    void CellValueChanged(int column, int row);
    void CellPositionChanged(int row);
    void UpdateDeniedColumns(int row);
    void TakeRows();
    void RefreshPreview();
    void AppendRow(const TApplicationRow& row);

    TDatabaseTable& grid_;
    TApplicationsTable& applications_;
    mutable TRememberingRunServices services_;
    std::string programFolder_;
    // Every format, for showing a cell; the choices of a special row leave
    // out the standard row's "0", which belongs to row 1 only.
    TDatabaseTable formats_;
    TDatabaseTable choices_;
    bool filling_ = false;
};
