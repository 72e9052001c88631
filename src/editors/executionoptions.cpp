// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/executionoptions.h"

#include <algorithm>
#include <cctype>

namespace {

// Upper-cases byte by byte; each char goes through unsigned char first, because std::toupper is
// undefined for negative values other than EOF, which bytes above 0x7F would give where char is
// signed.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An empty folder stays empty, so the preview path is then just the test file's name; any other
// folder gets one trailing "/" unless it has one, e.g. "prog" becomes "prog/" and "prog/" stays as
// it is.
std::string FolderWithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The part names of the placeholders of one group, in menu order.
struct TPlaceholderLabel {
    const char* label;
    const char* part;
};
// The menu builder joins each of these parts with a source prefix and a form name. None of the
// labels holds a "[", so the first "[" in a caption is always the start of its placeholder.
constexpr TPlaceholderLabel kPlaceholderLabels[] = {
    {"Pure &file name", "File"},
    {"&Directory", "Dir"},
    // Folders here end with "/", so the caption says so.
    {"&Path (dir+'/')", "Path"},
    {"F&ull file path (path+file)", "FilePath"},
};

} // namespace

const std::vector<TPlaceholderMenuSection>& PlaceholderMenu() {
    // Built once, on the first call, and shared by every later call: 2 sources times 2 forms times
    // 4 labels give 16 items, e.g. "[AppShortFile]" or "[DestLongFilePath]".
    static const std::vector<TPlaceholderMenuSection> menu = [] {
        std::vector<TPlaceholderMenuSection> sections;
        struct TSource {
            const char* caption;
            const char* prefix;
        };
        const TSource sources[] = {{"&Associated application value", "App"},
                                   {"&Destination file value", "Dest"}};
        struct TForm {
            const char* caption;
            const char* name;
        };
        const TForm forms[] = {{"&Short (DOS) format", "Short"},
                               {"&Long (Windows) format", "Long"}};
        for (const TSource& source : sources) {
            TPlaceholderMenuSection section{source.caption, {}};
            for (const TForm& form : forms) {
                TPlaceholderMenuGroup group{form.caption, {}};
                for (const TPlaceholderLabel& label : kPlaceholderLabels) {
                    std::string placeholder =
                        std::string("[") + source.prefix + form.name + label.part + "]";
                    // E.g. "Pure &file name [AppShortFile]"; the call below cuts it back to
                    // "[AppShortFile]", so each item's inserted text is always its own
                    // placeholder.
                    std::string caption = std::string(label.label) + " " + placeholder;
                    group.items.push_back({caption, InsertedTextOfCaption(caption)});
                }
                section.groups.push_back(std::move(group));
            }
            sections.push_back(std::move(section));
        }
        return sections;
    }();
    return menu;
}

std::string InsertedTextOfCaption(const std::string& caption) {
    std::size_t bracket = caption.find('[');
    return bracket == std::string::npos ? std::string() : caption.substr(bracket);
}

// Caches by file name. An empty answer is stored as well, so a lookup that finds nothing is not
// asked again. Only this call is remembered; LinkTarget and Start are passed straight through.
std::string TRememberingRunServices::AssociatedApplication(const std::string& file) {
    auto found = associations_.find(file);
    if (found != associations_.end()) return found->second;
    std::string program = services_.AssociatedApplication(file);
    associations_.emplace(file, program);
    return program;
}

std::string TRememberingRunServices::LinkTarget(const std::string& file) {
    return services_.LinkTarget(file);
}

bool TRememberingRunServices::Start(const TRunCommand& command) {
    return services_.Start(command);
}

TExecutionOptions::TExecutionOptions(TDatabaseTable& grid, TApplicationsTable& applications,
                                     TRunServices& services, std::string programFolder)
    : grid_(grid), applications_(applications), services_(services),
      programFolder_(FolderWithSlash(std::move(programFolder))) {
    // Replacing an empty table guarantees row 1, the standard row, before the grid is filled.
    if (applications_.rows.empty()) applications_ = InitialApplicationsTable();
    FillFormats();

    grid_.SetDatabaseColumns(kApplicationsColumns);
    grid_.SetColumnHeaders(kApplicationsColumns);
    grid_.SetLookupColumns("File format");
    grid_.SetButtonColumns("Application|Start directory");
    grid_.SetAllowCellDeletion(true);
    grid_.SetUtf8Texts(true);
    grid_.setcolumnwidths(kApplicationsColumnWidths);

    // The default only moves the grid's cell; a window may replace it so that its view follows.
    SelectCell = [this](int column, int row) { grid_.SelectCell(column, row); };
    grid_.OnLookUpColumnChange = [this](const TDatabaseTable&, const std::string&, int row, int,
                                        std::string& displayColumn, const TDatabaseTable*& source) {
        displayColumn = "File format";
        // Rows up to 1 look up among all formats, including the standard one; special rows offer
        // only choices_, which leaves out the first format.
        source = row <= 1 ? &formats_ : &choices_;
    };
    grid_.OnCellValueChanged = [this](const TDatabaseTable&, int column, const std::string&,
                                      const std::string&,
                                      int row) { CellValueChanged(column, row); };
    grid_.OnCellPositionChanged = [this](const TDatabaseTable&, const std::string&, int row, int) {
        CellPositionChanged(row);
    };
    grid_.OnLinesChanged = [this](const TDatabaseTable&) {
        // Line changes made by Reload or AppendRow are ignored here; those methods copy the rows
        // themselves once they are done.
        if (!filling_) TakeRows();
    };
    Reload();
}

// Both tables get the same three columns and key. formats_ holds every format, while choices_
// starts from the second entry. Rows are 1-based, so n formats fill rows 1 to n.
void TExecutionOptions::FillFormats() {
    for (TDatabaseTable* table : {&formats_, &choices_}) {
        table->SetDatabaseColumns(kFormatsColumns);
        table->SetColumnTypes("Number|Text|Text");
        table->SetPrimaryKeyColumn("ID");
    }
    const std::vector<TSpectrumFormatRow>& formats = SpectrumFormatsTable();
    auto fill = [](TDatabaseTable& table, auto first, auto last) {
        table.SetRecordCount(static_cast<int>(last - first));
        int row = 1;
        for (auto format = first; format != last; ++format, ++row) {
            table.SetCell(0, row, format->id);
            table.SetCell(1, row, format->fileFormat);
            table.SetCell(2, row, format->extension);
        }
    };
    fill(formats_, formats.begin(), formats.end());
    fill(choices_, formats.begin() + 1, formats.end());
}

void TExecutionOptions::Reload() {
    // While filling_ is set, the grid's change handlers do nothing, so the program's table is not
    // rebuilt from a half-filled grid.
    filling_ = true;
    const int rows = static_cast<int>(applications_.rows.size());
    // Shrinking goes through deletion, which keeps the current cell inside.
    while (grid_.GetRecordCount() > rows)
        grid_.DeleteRecord(grid_.GetRecordCount());
    grid_.SetRecordCount(rows);
    for (int row = 1; row <= rows; ++row) {
        const TApplicationRow& source = applications_.rows[static_cast<std::size_t>(row - 1)];
        // Row 1 always shows the standard format with no extension, whatever the stored row says.
        grid_.SetCell(kFileFormatColumn, row, row == 1 ? kStandardFormatId : source.fileFormat);
        grid_.SetCell(kExtensionColumn, row, row == 1 ? "" : source.extension);
        grid_.SetCell(kApplicationColumn, row, source.application);
        grid_.SetCell(kParametersColumn, row, source.parameters);
        grid_.SetCell(kStartDirectoryColumn, row, source.startDirectory);
    }
    // Loading is not a user edit, so the grid is marked unmodified afterwards.
    grid_.SetModified(false);
    filling_ = false;
    UpdateDeniedColumns(grid_.CurrentRow());
    RefreshPreview();
}

// The program's table follows the grid after every change.
void TExecutionOptions::TakeRows() {
    // The whole table is rebuilt from the grid rather than patched, so row order and deletions
    // carry over in one step.
    TApplicationsTable table;
    for (int row = 1; row <= grid_.GetRecordCount(); ++row) {
        TApplicationRow record{
            grid_.Cell(kFileFormatColumn, row), grid_.Cell(kExtensionColumn, row),
            grid_.Cell(kApplicationColumn, row), grid_.Cell(kParametersColumn, row),
            grid_.Cell(kStartDirectoryColumn, row)};
        if (row == 1) {
            record.fileFormat = kStandardFormatId;
            record.extension.clear();
        }
        table.rows.push_back(std::move(record));
    }
    // An emptied grid yields the initial table, so the program's table is never left without rows.
    if (table.rows.empty()) table = InitialApplicationsTable();
    applications_ = std::move(table);
}

void TExecutionOptions::CellValueChanged(int column, int row) {
    if (filling_) return;
    // Choosing a format fills in its extension. A format whose lookup gives no extension keeps the
    // one already typed.
    if (row >= 2 && column == kFileFormatColumn) {
        std::string id = grid_.Cell(kFileFormatColumn, row);
        // A cleared format cell stands for an extension of the user's own.
        if (id.empty()) {
            id = kUserDefinedFormatId;
            grid_.SetCell(kFileFormatColumn, row, id);
        }
        std::string extension = formats_.LookupValue(id, "Extension", false);
        if (!extension.empty()) grid_.SetCell(kExtensionColumn, row, extension);
    }
    if (row >= 2 && column == kExtensionColumn) {
        // Typed extensions are stored upper-case, e.g. "z80" becomes "Z80".
        std::string extension = Upper(grid_.Cell(kExtensionColumn, row));
        grid_.SetCell(kExtensionColumn, row, extension);
        // atoi gives 0 for "0" and for text that does not start with a digit, so such ids stay. A
        // positive id is replaced by the format that the new extension belongs to.
        int id = std::atoi(grid_.Cell(kFileFormatColumn, row).c_str());
        if (id > 0) grid_.SetCell(kFileFormatColumn, row, FormatIdOfExtension(extension));
    }
    TakeRows();
    // Denied columns describe the current row, so an edit elsewhere does not change them.
    if (row == grid_.CurrentRow()) UpdateDeniedColumns(row);
    RefreshPreview();
}

void TExecutionOptions::CellPositionChanged(int row) {
    UpdateDeniedColumns(row);
    RefreshPreview();
}

// The standard row keeps its format and has no extension; a special row's
// extension is typed only for a user-defined format.
void TExecutionOptions::UpdateDeniedColumns(int row) {
    std::string denied;
    if (row <= 1)
        denied = "File format|Extension";
    else if (grid_.Cell(kFileFormatColumn, row) != kUserDefinedFormatId)
        denied = "Extension";
    // The columns are set only when they differ, so unchanged rows cause no grid update.
    if (grid_.DeniedColumns() != denied) grid_.SetDeniedColumns(denied);
}

void TExecutionOptions::AppendRow(const TApplicationRow& row) {
    // Cells are set with the handlers muted; TakeRows then reads the finished row in one pass.
    filling_ = true;
    const int record = grid_.InsertRecord(grid_.GetRecordCount() + 1);
    grid_.SetCell(kFileFormatColumn, record, row.fileFormat);
    grid_.SetCell(kExtensionColumn, record, row.extension);
    grid_.SetCell(kApplicationColumn, record, row.application);
    grid_.SetCell(kParametersColumn, record, row.parameters);
    grid_.SetCell(kStartDirectoryColumn, record, row.startDirectory);
    grid_.SetHasChanged(true);
    filling_ = false;
    TakeRows();
    // The current column is clamped to 0, so a negative current column still gives a valid cell in
    // the new record.
    SelectCell(std::max(grid_.CurrentColumn(), 0), record);
    UpdateDeniedColumns(grid_.CurrentRow());
    RefreshPreview();
}

void TExecutionOptions::AddRecord() {
    // A new row starts as a user-defined format with no extension and takes its command cells from
    // the standard row 1.
    AppendRow({kUserDefinedFormatId, "", grid_.Cell(kApplicationColumn, 1),
               grid_.Cell(kParametersColumn, 1), grid_.Cell(kStartDirectoryColumn, 1)});
}

void TExecutionOptions::CopyRecord() {
    const int row = grid_.CurrentRow();
    // Only the command cells of the current row are copied; the copy gets a user-defined format
    // and an empty extension, since copying the format would give two rows for one format.
    AppendRow({kUserDefinedFormatId, "", grid_.Cell(kApplicationColumn, row),
               grid_.Cell(kParametersColumn, row), grid_.Cell(kStartDirectoryColumn, row)});
}

bool TExecutionOptions::CanDelete() const {
    // Row 1 can never be deleted, and the current row must be an existing record.
    return grid_.CurrentRow() >= 2 && grid_.CurrentRow() <= grid_.GetRecordCount();
}

void TExecutionOptions::DeleteRecord() {
    if (!CanDelete()) return;
    // The position is saved before deletion. Afterwards the same column is selected and the row is
    // clamped to the new count, e.g. deleting row 5 of 5 selects row 4.
    const int row = grid_.CurrentRow();
    const int column = grid_.CurrentColumn();
    grid_.DeleteRecord(row);
    TakeRows();
    SelectCell(column, std::min(row, grid_.GetRecordCount()));
    UpdateDeniedColumns(grid_.CurrentRow());
    RefreshPreview();
}

bool TExecutionOptions::TakesPlaceholders(int column) {
    return column == kApplicationColumn || column == kParametersColumn ||
           column == kStartDirectoryColumn;
}

std::string TExecutionOptions::StandardValue(int column) const {
    // A non-empty cell of row 1 wins; otherwise each placeholder column has its own default, and
    // any other column gives "".
    std::string value = grid_.Cell(column, 1);
    if (!value.empty()) return value;
    switch (column) {
    case kApplicationColumn:
        return kDefaultStandardApplication;
    case kParametersColumn:
        return kDefaultStandardParameters;
    case kStartDirectoryColumn:
        return kDefaultStandardStartDirectory;
    default:
        return "";
    }
}

void TExecutionOptions::ReplaceCell(int column, int row, const std::string& text) {
    // Denied cells are left alone. The begin/end pair runs the grid's usual edit handling, so
    // CellValueChanged fires as it does for typing.
    if (!grid_.CanEditCell(column, row)) return;
    grid_.BeginCellEdit(column, row);
    grid_.EndCellEdit(column, row, text);
}

std::string TExecutionOptions::PreviewFileName(int row) const {
    // Outside rows 1 to the record count there is no file, which makes Preview return "".
    if (row < 1 || row > grid_.GetRecordCount()) return "";
    std::string extension =
        row == 1 ? std::string(kStandardPreviewExtension) : grid_.Cell(kExtensionColumn, row);
    // E.g. folder "/opt/prog/" gives "/opt/prog/testfile.tzx" for row 1 and
    // "/opt/prog/testfile.Z80" for a row with extension "Z80".
    return programFolder_ + kPreviewFileStem + extension;
}

std::string TExecutionOptions::Preview() const {
    std::string file = PreviewFileName(grid_.CurrentRow());
    if (file.empty()) return "";
    // The command comes from the program's table, not the grid; TakeRows keeps the two equal after
    // each change. services_ is mutable because the cache fills even in this const method.
    return PreviewRunCommand(file, applications_, services_);
}

void TExecutionOptions::RefreshPreview() {
    // Without a listener the preview is not worked out at all.
    if (OnPreviewChanged) OnPreviewChanged(Preview());
}
