// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/executing.h"

#include "model/filetypes.h"
#include "model/userprompt.h"
#include "shell/documentflows.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace {

// Upper-cases ASCII letters one at a time. The cast to unsigned char keeps std::toupper defined
// for bytes above 127. It is used for case-insensitive comparison and for the extensions in the
// formats table.
std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Compares the sizes first, so texts of different length are never copied and upper-cased.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Upper(a) == Upper(b);
}

// Looks for the dot only in the part after the last "/", so "dir.x/file" has no extension. Only
// the last dot counts: "a.tar.gz" gives "gz", ".rc" gives "rc" and "name." gives an empty text.
std::string ExtensionWithoutDot(std::string_view fileName) {
    std::size_t slash = fileName.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    std::size_t dot = base.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(base.substr(dot + 1));
}

// Returns the text after the last "/", or the whole path when it has no slash.
std::string NamePart(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part without a trailing "/"; the root keeps its "/".
std::string DirPart(const std::string& path) {
    // Keeps everything before the last slash and trims any further trailing slashes, so "/a/b"
    // gives "/a", "a//b" gives "a" and "/b" gives "/". A name without any slash gives an empty
    // folder.
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    std::string dir = path.substr(0, slash);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir.empty() ? "/" : dir;
}

// The folder with one "/" at its end; empty stays empty.
std::string PathPart(const std::string& path) {
    // The trailing-slash loop also empties the root: "/b" gives "/" from DirPart and then an empty
    // string. The check below then puts the single "/" back, because the path did contain a slash.
    std::string dir = DirPart(path);
    while (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    if (dir.empty() && path.find('/') == std::string::npos) return "";
    return dir + "/";
}

// Which piece of a path a placeholder expands to: ppPath is the folder ending in "/", ppFilePath
// the whole path.
enum TPlaceholderPart { ppFile, ppDir, ppPath, ppFilePath };

// An empty path gives an empty text for every part. So placeholders whose path has no value simply
// vanish from the expanded text.
std::string PartOf(const std::string& path, TPlaceholderPart part) {
    if (path.empty()) return "";
    switch (part) {
    case ppFile:
        return NamePart(path);
    case ppDir:
        return DirPart(path);
    case ppPath:
        return PathPart(path);
    case ppFilePath:
        return path;
    }
    return "";
}

// ofApplication chooses which value feeds the placeholder: the associated application's path, or
// the file being run.
struct TPlaceholder {
    const char* name;
    bool ofApplication;
    TPlaceholderPart part;
};

// In table order; the short forms equal the long forms on Linux.
constexpr TPlaceholder kPlaceholders[] = {
    {"[AppShortFile]", true, ppFile},   {"[AppShortDir]", true, ppDir},
    {"[AppShortPath]", true, ppPath},   {"[AppShortFilePath]", true, ppFilePath},
    {"[AppLongFile]", true, ppFile},    {"[AppLongDir]", true, ppDir},
    {"[AppLongPath]", true, ppPath},    {"[AppLongFilePath]", true, ppFilePath},
    {"[DestShortFile]", false, ppFile}, {"[DestShortDir]", false, ppDir},
    {"[DestShortPath]", false, ppPath}, {"[DestShortFilePath]", false, ppFilePath},
    {"[DestLongFile]", false, ppFile},  {"[DestLongDir]", false, ppDir},
    {"[DestLongPath]", false, ppPath},  {"[DestLongFilePath]", false, ppFilePath},
};

// Settings keys for a special extension are the upper-cased extension plus one of these, as in
// "TAP application".
const char* const kApplicationSuffix = " application";
const char* const kParametersSuffix = " parameters";
const char* const kStartDirectorySuffix = " start directory";

// For these extensions ResolveRunCommand builds no arguments at all, whatever the row's parameters
// say.
bool ParametersAreIgnored(const std::string& extension) {
    return EqualNoCase(extension, "com") || EqualNoCase(extension, "exe");
}

// The extensions fuse opens by name, and blk, tsx and tapw, tapes it knows by
// their content. Its other kinds (UDI, FDI, TD0, Opus and Didaktik disks,
// RZX recordings) are no files of ours.
constexpr const char* kDefaultEmulatorExtensions[] = {
    "tap", "blk", "tzx", "tsx", "tapw", "pzx", "csw", "wav",     // tapes
    "z80", "slt", "sna", "szx", "sp",                           // snapshots
    "mdr", "scr", "mlt",                                        // cartridges, screens
    "dsk", "trd", "scl", "mgt", "img",                          // disk images
};

} // namespace

// The single standard row has an empty extension. Its program is the associated application's full
// path (folder with "/" plus name), its one parameter is the file to run, and it starts in the
// application's folder.
TApplicationsTable InitialApplicationsTable() {
    TApplicationsTable table;
    table.rows.push_back({kStandardFormatId, "", "[AppLongPath][AppLongFile]",
                          "[DestShortPath][DestShortFile]", "[AppLongDir]"});
    return table;
}

// Built once on first use. Two fixed rows come first, then one row per extension of every file
// type. Their ids count up from kFirstFileFormatId, and each description is cut at its first "("
// (kept whole when it has none).
const std::vector<TSpectrumFormatRow>& SpectrumFormatsTable() {
    static const std::vector<TSpectrumFormatRow> table = [] {
        std::vector<TSpectrumFormatRow> rows;
        rows.push_back({kStandardFormatId, "standard (all files)", "*.*"});
        rows.push_back({kUserDefinedFormatId, "user-defined", ""});
        int id = kFirstFileFormatId;
        for (TFileTypeId type : AllFileTypes()) {
            const TFileTypeEntry& entry = FileTypeEntry(type);
            std::string description = entry.description;
            description = description.substr(0, description.find('('));
            for (const std::string& extension : entry.extensions) {
                std::string upper = Upper(extension);
                rows.push_back({std::to_string(id++), description + " (*." + upper + ")", upper});
            }
        }
        return rows;
    }();
    return table;
}

// Scans from index kFirstFileFormatId, and the first row whose extension matches
// case-insensitively gives the id. An extension no file type knows maps to the user-defined
// format.
std::string FormatIdOfExtension(std::string_view extension) {
    const auto& formats = SpectrumFormatsTable();
    for (std::size_t i = kFirstFileFormatId; i < formats.size(); ++i)
        if (EqualNoCase(formats[i].extension, extension)) return formats[i].id;
    return kUserDefinedFormatId;
}

// The placeholder names in kPlaceholders order, built once on first call.
const std::vector<std::string>& PlaceholderNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const TPlaceholder& placeholder : kPlaceholders)
            result.push_back(placeholder.name);
        return result;
    }();
    return names;
}

// Copies text character by character, except that at each "[" every placeholder name is tried
// case-insensitively. A substr running past the end is clamped, so a short tail simply fails to
// match. The inserted value is not scanned again. For example, "[destlongfile]" with
// destinationFile "/x/game.tap" gives "game.tap".
std::string ExpandPlaceholders(std::string_view text, const TPlaceholderValues& values) {
    std::string result;
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        if (text[at] == '[') {
            for (const TPlaceholder& placeholder : kPlaceholders) {
                std::string_view name = placeholder.name;
                if (EqualNoCase(text.substr(at, name.size()), name)) {
                    const std::string& path = placeholder.ofApplication
                                                  ? values.associatedApplication
                                                  : values.destinationFile;
                    result += PartOf(path, placeholder.part);
                    at += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) result += text[at++];
    }
    return result;
}

// Splits on whitespace. Double quotes group words and are dropped, and inside quotes a doubled
// quote gives one literal quote. For example, -a "x y" "" gives "-a", then "x y" and "" (both
// marked quoted). Quotes mid-word join: ab"c d"e gives "abc de".
std::vector<TTemplateArgument> SplitParameterTemplate(std::string_view parameters) {
    std::vector<TTemplateArgument> arguments;
    std::size_t at = 0;
    while (at < parameters.size()) {
        while (at < parameters.size() && std::isspace(static_cast<unsigned char>(parameters[at])))
            ++at;
        if (at >= parameters.size()) break;
        TTemplateArgument argument;
        bool inQuotes = false;
        while (at < parameters.size()) {
            char c = parameters[at];
            if (c == '"') {
                // Outside quotes a doubled quote just toggles the state twice and adds nothing.
                if (inQuotes && at + 1 < parameters.size() && parameters[at + 1] == '"') {
                    argument.text += '"';
                    at += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                // Set even for an empty pair of quotes, so ResolveRunCommand keeps that empty
                // argument.
                argument.quoted = true;
                ++at;
                continue;
            }
            if (!inQuotes && std::isspace(static_cast<unsigned char>(c))) break;
            argument.text += c;
            ++at;
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

// These services know no associated application, so the [App...] placeholders expand to nothing
// with them.
std::string TFileSystemRunServices::AssociatedApplication(const std::string&) {
    return "";
}

// Only a symbolic link gives a result. canonical follows the whole chain to an absolute path, and
// any error gives an empty text, so the caller keeps the name it had.
std::string TFileSystemRunServices::LinkTarget(const std::string& file) {
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error)) return "";
    std::filesystem::path target = std::filesystem::canonical(file, error);
    return error ? "" : target.string();
}

// These services start nothing, so RunCurrentFile reports kErrorRunningFile with them.
bool TFileSystemRunServices::Start(const TRunCommand&) {
    return false;
}

// fileName is changed in place to a link's target, so the extension and the [Dest...] placeholders
// use the real file. The caller then sees the resolved name too.
TRunCommand ResolveRunCommand(std::string& fileName, const TApplicationsTable& table,
                              TRunServices& services) {
    TRunCommand command;
    if (table.rows.empty()) return command;
    std::string target = services.LinkTarget(fileName);
    if (!target.empty()) fileName = target;
    std::string extension = ExtensionWithoutDot(fileName);

    // The first row is the fallback and its extension is never compared. Among the other rows, the
    // first one matching the extension case-insensitively wins.
    const TApplicationRow* row = &table.rows.front();
    for (std::size_t i = 1; i < table.rows.size(); ++i) {
        if (EqualNoCase(table.rows[i].extension, extension)) {
            row = &table.rows[i];
            break;
        }
    }
    TPlaceholderValues values{services.AssociatedApplication(fileName), fileName};
    command.application = ExpandPlaceholders(row->application, values);
    if (!ParametersAreIgnored(extension)) {
        for (const TTemplateArgument& argument : SplitParameterTemplate(row->parameters)) {
            std::string expanded = ExpandPlaceholders(argument.text, values);
            // An unquoted placeholder without a value vanishes, like an empty
            // shell variable.
            if (!expanded.empty() || argument.quoted) command.arguments.push_back(expanded);
        }
    }
    command.startDirectory = ExpandPlaceholders(row->startDirectory, values);
    // ok when any of the three expanded parts is not empty. RunCurrentFile further requires a
    // program.
    command.ok = !command.application.empty() || !command.arguments.empty() ||
                 !command.startDirectory.empty();
    return command;
}

namespace {
// Leaves a non-empty argument without space, tab or quote as it is. Otherwise it wraps it in
// quotes and doubles the inner quotes, the rule SplitParameterTemplate undoes: a"b gives "a""b",
// and an empty argument gives "".
std::string QuotedForPreview(const std::string& argument) {
    bool plain = !argument.empty() && argument.find_first_of(" \t\"") == std::string::npos;
    if (plain) return argument;
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
} // namespace

// Works on a copy, so resolving a link does not change the caller's name. The start directory is
// not part of the preview.
std::string PreviewRunCommand(const std::string& fileName, const TApplicationsTable& table,
                              TRunServices& services) {
    std::string name = fileName;
    TRunCommand command = ResolveRunCommand(name, table, services);
    if (!command.ok) return "";
    std::string text = QuotedForPreview(command.application);
    for (const std::string& argument : command.arguments)
        text += " " + QuotedForPreview(argument);
    return text;
}

void LoadAssociations(const SettingsStore& store, TApplicationsTable& table) {
    auto standardApplication = store.Read(kStandardApplicationKey);
    auto standardParameters = store.Read(kStandardParametersKey);
    auto standardStartDirectory = store.Read(kStandardStartDirectoryKey);
    auto specialExtensions = store.Read(kSpecialExtensionsKey);
    // Only when none of the four keys exists is the table left as it is. Once any of them is
    // stored, the missing standard texts take their defaults.
    if (!standardApplication && !standardParameters && !standardStartDirectory &&
        !specialExtensions)
        return; // nothing was ever saved: the initial texts stay
    if (table.rows.empty()) table = InitialApplicationsTable();
    // Drops every special row and keeps only the standard one, which is then rewritten from the
    // store.
    table.rows.resize(1);
    TApplicationRow& standard = table.rows.front();
    standard.fileFormat = kStandardFormatId;
    standard.extension.clear();
    standard.application = standardApplication.value_or(kDefaultStandardApplication);
    standard.parameters = standardParameters.value_or(kDefaultStandardParameters);
    standard.startDirectory = standardStartDirectory.value_or(kDefaultStandardStartDirectory);

    std::string list = specialExtensions.value_or("");
    std::size_t start = 0;
    // Splits on ";", and each piece becomes an upper-cased row with its three keys read (missing
    // ones stay empty). For example, "tap;z80" gives rows TAP and Z80. start ends at one past the
    // size after the last piece, and an empty list adds no rows.
    while (!list.empty() && start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string extension = Upper(list.substr(start, end - start));
        TApplicationRow row;
        row.fileFormat = FormatIdOfExtension(extension);
        row.extension = extension;
        row.application = store.Read(extension + kApplicationSuffix).value_or("");
        row.parameters = store.Read(extension + kParametersSuffix).value_or("");
        row.startDirectory = store.Read(extension + kStartDirectorySuffix).value_or("");
        table.rows.push_back(std::move(row));
        start = end + 1;
    }
}

// Mirrors LoadAssociations: the standard texts under their own keys, then the special extensions
// joined by ";" in row order, each with its three keys. Keys of extensions no longer listed stay
// in the store, but Load reads only the listed ones.
void SaveAssociations(SettingsStore& store, const TApplicationsTable& table) {
    if (table.rows.empty()) return;
    const TApplicationRow& standard = table.rows.front();
    store.Write(kStandardApplicationKey, standard.application);
    store.Write(kStandardParametersKey, standard.parameters);
    store.Write(kStandardStartDirectoryKey, standard.startDirectory);
    std::string list;
    for (std::size_t i = 1; i < table.rows.size(); ++i) {
        const TApplicationRow& row = table.rows[i];
        if (i > 1) list += ";";
        list += row.extension;
        store.Write(row.extension + kApplicationSuffix, row.application);
        store.Write(row.extension + kParametersSuffix, row.parameters);
        store.Write(row.extension + kStartDirectorySuffix, row.startDirectory);
    }
    store.Write(kSpecialExtensionsKey, list);
}

// Decided by the extension alone, case-insensitively; the file's content is not looked at.
bool DefaultEmulatorOpens(std::string_view fileName) {
    std::string extension = ExtensionWithoutDot(fileName);
    return std::any_of(std::begin(kDefaultEmulatorExtensions), std::end(kDefaultEmulatorExtensions),
                       [&](const char* known) { return EqualNoCase(extension, known); });
}

std::string NoProgramMessage(std::string_view fileName) {
    std::string extension = ExtensionWithoutDot(fileName);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string files = extension.empty() ? "files without an extension" : "." + extension + " files";
    return "No program is set to run " + files + ". Choose one in Options > Applications.";
}

bool RunCurrentFile(TDocument& document, const TApplicationsTable& table, TRunServices& services,
                    TPrompt& prompt, const std::function<void()>& showApplications) {
    // Purpose 0 asks about saving before running, so the program sees the current contents of the
    // file on disk.
    if (!document.ConfirmSaveChanges(0)) return false;
    std::string fileName = document.Name().FileName();
    // A document with no file name has nothing to run, and this returns without a message.
    if (fileName.empty()) return false;
    TRunCommand command = ResolveRunCommand(fileName, table, services);
    // Parameters or a folder alone start nothing: without a program the user
    // learns where to choose one, not that an empty command failed.
    if (command.application.empty()) {
        std::string message = NoProgramMessage(fileName);
        // Without a way to show the Applications options there is only the message. Otherwise a
        // Yes/No question opens them on Yes.
        if (!showApplications) {
            prompt.ShowMessage(message);
        } else if (prompt.Ask(message + "\r\n" + kOpenApplicationsQuestion,
                              TPromptButtons::YesNo) == TPromptAnswer::Yes) {
            showApplications();
        }
        return false;
    }
    if (!services.Start(command)) {
        prompt.ShowMessage(kErrorRunningFile);
        return false;
    }
    return true;
}

// Reads the text line by line, trimming trailing CR and spaces. A "[...]" line switches sections,
// and only "Exec=" inside [Desktop Entry] counts. The first such line decides, even when it gives
// no program. For example, "Exec=env LANG=C fuse %f" gives "fuse".
std::string ProgramOfDesktopEntry(std::string_view text) {
    bool inDesktopEntry = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            inDesktopEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inDesktopEntry || line.substr(0, 5) != "Exec=") continue;
        std::vector<TTemplateArgument> words = SplitParameterTemplate(line.substr(5));
        for (const TTemplateArgument& word : words) {
            // Field codes stand for files and URLs the desktop would add.
            if (word.text.size() == 2 && word.text[0] == '%') continue;
            if (word.text == "env") continue;
            // A word with "=" but no "/" is an environment setting. A path containing "=" still
            // counts as the program.
            if (word.text.find('=') != std::string::npos &&
                word.text.find('/') == std::string::npos)
                continue; // VAR=value in front of the program
            return word.text;
        }
        return "";
    }
    return "";
}
