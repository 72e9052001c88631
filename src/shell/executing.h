// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running the current file in another program, as a rule an emulator: the
// table that maps file extensions to a program, its parameters and start
// folder; the placeholders those texts may hold; the table kept in settings;
// and the run flow. The program is always started with an argument list,
// never through a shell, so no file name can change what the command does.

#include "shell/settingsstore.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TPrompt;
class TDocument;

// One row of the association table. Row 0 of a table is the standard row.
struct TApplicationRow {
    std::string fileFormat; // ID of the format list row; "0" on the standard row
    std::string extension;  // upper case, without the dot; empty on the standard row
    std::string application;
    std::string parameters;
    std::string startDirectory;

    bool operator==(const TApplicationRow&) const = default;
};

struct TApplicationsTable {
    std::vector<TApplicationRow> rows; // never empty: rows[0] is the standard row
};

inline constexpr const char* kStandardFormatId = "0";
inline constexpr const char* kUserDefinedFormatId = "1";
inline constexpr int kFirstFileFormatId = 2;

inline constexpr const char* kDefaultStandardApplication = "[AppLongFilePath]";
inline constexpr const char* kDefaultStandardParameters = "[DestShortFilePath]";
inline constexpr const char* kDefaultStandardStartDirectory = "[AppLongDir]";

// The texts of the standard row when nothing was ever saved.
TApplicationsTable InitialApplicationsTable();

// One row of the list of choices for the File format column.
struct TSpectrumFormatRow {
    std::string id;
    std::string fileFormat;
    std::string extension;
};
// "0" standard, "1" user-defined, then one row per extension of every file type.
const std::vector<TSpectrumFormatRow>& SpectrumFormatsTable();
// The ID of the format row holding the extension (never "0" or "1"), or "1".
std::string FormatIdOfExtension(std::string_view extension);

// The sixteen placeholders, in table order.
const std::vector<std::string>& PlaceholderNames();

// Placeholder values for one program and one file. Linux has no short paths:
// the short forms are the long forms. Folders ("Path") end with "/".
struct TPlaceholderValues {
    std::string associatedApplication; // empty when the file has none
    std::string destinationFile;
};
// Replaces every placeholder, whatever its case, in one left-to-right pass;
// inserted values are never searched again.
std::string ExpandPlaceholders(std::string_view text, const TPlaceholderValues& values);

// Splits a parameters text into arguments at blanks; double quotes group
// blanks into one argument ("" inside quotes stands for one quote).
struct TTemplateArgument {
    std::string text;
    bool quoted = false; // kept even when it expands to empty text
};
std::vector<TTemplateArgument> SplitParameterTemplate(std::string_view parameters);

// What the system provides: the program associated with a file, the target
// of a symbolic link, and starting a program. Tests give a fake.
struct TRunCommand {
    std::string application;
    std::vector<std::string> arguments;
    std::string startDirectory;
    bool ok = false; // at least one of the three is non-empty
};
class TRunServices {
  public:
    virtual ~TRunServices() = default;
    // The program the desktop opens the file with; empty when there is none.
    virtual std::string AssociatedApplication(const std::string& file) = 0;
    // The file a symbolic link points to; empty when the file is no link.
    virtual std::string LinkTarget(const std::string& file) = 0;
    // Starts the program; false when it could not be started.
    virtual bool Start(const TRunCommand& command) = 0;
};
// The services of a bare system: no associations, links read from the file
// system, and nothing can be started.
class TFileSystemRunServices : public TRunServices {
  public:
    std::string AssociatedApplication(const std::string& file) override;
    std::string LinkTarget(const std::string& file) override;
    bool Start(const TRunCommand& command) override;
};

// Finds the row for the file (a link is replaced by its target first) and
// expands its texts. fileName receives the file actually run.
TRunCommand ResolveRunCommand(std::string& fileName, const TApplicationsTable& table,
                              TRunServices& services);
// Application and arguments joined by blanks, arguments holding blanks or
// quotes quoted; empty when the row gives nothing.
std::string PreviewRunCommand(const std::string& fileName, const TApplicationsTable& table,
                              TRunServices& services);

// Settings keys (the store is the "Applications" settings of the program).
inline constexpr const char* kStandardApplicationKey = "Standard application";
inline constexpr const char* kStandardParametersKey = "Standard parameters";
inline constexpr const char* kStandardStartDirectoryKey = "Standard start directory";
inline constexpr const char* kSpecialExtensionsKey = "Special extensions";

// Reads the table; a store without any value leaves the table as it is.
void LoadAssociations(const SettingsStore& store, TApplicationsTable& table);
void SaveAssociations(SettingsStore& store, const TApplicationsTable& table);

inline constexpr const char* kErrorRunningFile = "Error running destination file!";
inline constexpr const char* kOpenApplicationsQuestion = "Open the Applications page now?";

// The emulator a file goes to when neither the table nor the desktop names a
// program, looked for on PATH under these names each time a file is run, so
// that one installed later is found.
inline constexpr const char* kDefaultEmulatorPrograms[] = {"fuse", "fuse-gtk", "fuse-sdl"};
// Whether that emulator opens the file: Debian's fuse reads its tapes,
// snapshots, microdrive cartridges, screens, and the disk images of the +3,
// the Beta 128 (TR-DOS) and the +D/DISCiPLE interfaces.
bool DefaultEmulatorOpens(std::string_view fileName);

// What to do when no program is set for the file's extension:
// "No program is set to run .tap files. Choose one in Options > Applications."
std::string NoProgramMessage(std::string_view fileName);

// The handler of the Run file action. True when the program was started.
// Without a program for the file, the message says where to choose one;
// with showApplications it also offers to open that page, and calls it on Yes.
bool RunCurrentFile(TDocument& document, const TApplicationsTable& table, TRunServices& services,
                    TPrompt& prompt, const std::function<void()>& showApplications = {});

// The program a desktop entry's Exec line starts: its first word, with the
// field codes (%f, %U, ...) of the line dropped; empty when there is none.
std::string ProgramOfDesktopEntry(std::string_view desktopEntryText);
