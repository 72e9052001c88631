// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/helptopics.h"

#include "formats/formattable.h"
#include "model/filetypes.h"
#include "shell/markup.h"
#include "shell/actiontable.h"

#include <utility>

namespace {

// Window classes and their pages; a class not listed gets the contents.
constexpr std::pair<std::string_view, const char*> kWindowPages[] = {
    {"Tmainform", "mainwindow.html"},
    {"Toptionsform", "options.html"},
    {"TExecutionOptionsForm", "running.html"},
    {"Tdatablockcomposerform", "composer.html"},
    {"TEditFileAttributesForm", "composer.html"},
    {"TBlockContentForm", "byteeditor.html"},
    {"TBufferForm", "byteeditor.html"},
    {"TByteSequenceForm", "byteeditor.html"},
    {"Tskipexpandform", "skipexpand.html"},
    {"THeaderChangerForm", "headerchanger.html"},
    {"TPaletteEditorForm", "palette.html"},
    {"TPulseSequenceEditorForm", "pulses.html"},
    {"Tdiskimagecontentform", "disks.html"},
    {"TDiskPropertiesForm", "disks.html"},
    {"Tselectblockform", "pictures.html"},
    {"TPicturesForm", "pictures.html"},
    {"TOpenZipFileForm", "archives.html"},
    {"Tcomparefileform", "archives.html"},
    {"Timportfileform", "archives.html"},
    {"TExternalApplicationForm", "otherprograms.html"},
};

// Actions and the pages that describe them; an action not listed is told
// about on the page of its window.
constexpr std::pair<std::string_view, const char*> kActionPages[] = {
    {"FileNewAction", "files.html"},
    {"FileOpenAction", "files.html"},
    {"FileSaveAction", "files.html"},
    {"FileSaveAsAction", "files.html"},
    {"FileExportAsAction", "files.html"},
    {"RunFileAction", "running.html"},
    {"EditUndoAction", "editing.html"},
    {"EditRedoAction", "editing.html"},
    {"EditCopyAction", "editing.html"},
    {"EditCutAction", "editing.html"},
    {"EditPasteAction", "editing.html"},
    {"EditDeleteAction", "editing.html"},
    {"EditMoveUpAction", "editing.html"},
    {"EditMoveDownAction", "editing.html"},
    {"EditExplodeAction", "editing.html"},
    {"EditImplodeAction", "editing.html"},
    {"SeparateBlockAction", "editing.html"},
    {"AppendBlockAction", "editing.html"},
    {"EditComposeAction", "composer.html"},
    {"EditAddTurboAction", "composer.html"},
    {"EditModifyAction", "composer.html"},
    {"DeleteTurboAction", "composer.html"},
    {"CopyTurboAction", "composer.html"},
    {"CutTurboAction", "composer.html"},
    {"PasteTurboAction", "composer.html"},
    {"EditSkipExpandAction", "skipexpand.html"},
    {"EditQuillpadAction", "otherprograms.html"},
    {"EditKoloristAction", "otherprograms.html"},
    {"EditOpforgeAction", "otherprograms.html"},
    {"SendBlockToKoloristAction", "otherprograms.html"},
    {"SendBlockToQuillpadAction", "otherprograms.html"},
    {"SendBlockToGlancerAction", "otherprograms.html"},
    {"SendBlockToOpforgeAction", "otherprograms.html"},
    {"InsertBlockInAnotherTapeloomAction", "otherprograms.html"},
    {"AppendBlockToAnotherTapeloomAction", "otherprograms.html"},
    {"OptionsAction", "options.html"},
    {"ExportAsBinAction", "pictures.html"},
    {"ExportAsScrAction", "pictures.html"},
    {"ExportAsJPGAction", "pictures.html"},
    {"ExportAsGIFAction", "pictures.html"},
    {"ExportAsPNGAction", "pictures.html"},
    {"ExportAsBMPAction", "pictures.html"},
    {"ExportAsKOLAction", "pictures.html"},
    {"ExportAsKOTAction", "pictures.html"},
    {"ShowPicturesAction", "pictures.html"},
    {"CompareAction", "archives.html"},
    {"ImportFileAction", "archives.html"},
    {"MergeRecordingsAction", "files.html"},
    {"HeaderChangerAction", "headerchanger.html"},
    {"EditPaletteAction", "palette.html"},
    {"ShowDiskImageAction", "disks.html"},
    {"ShowDiskProperties", "disks.html"},
    {"SendDiskImageToGlancer", "disks.html"},
    {"HelpContextAction", kHelpIndexPage},
    {"AboutAction", kHelpIndexPage},
};

// "&Open" -> "Open", "Save &as ..." -> "Save as".
std::string MenuCaption(std::string_view caption) {
    // Every ampersand is removed wherever it stands, so a doubled "&&" loses both characters.
    // Trailing dots and spaces are then cut in any mix, so "Save &as ..." comes out as "Save as",
    // and a caption made only of dots and spaces comes out empty.
    std::string text;
    for (char c : caption)
        if (c != '&') text += c;
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

// There is one row for each file type whose format descriptor has a reader; a type with no
// descriptor or no reader is left out. The last column says whether that same descriptor also has
// a writer.
std::string FileTypesTable() {
    std::string html = "<table border=\"1\" cellpadding=\"3\">\n"
                       "<tr><th>File type</th><th>Extensions</th><th>Written</th></tr>\n";
    for (TFileTypeId type : AllFileTypes()) {
        const TFormatDescriptor* format = FindFormat(type);
        if (!format || !format->reader) continue;
        const TFileTypeEntry& entry = FileTypeEntry(type);
        std::string extensions;
        // Each extension gets a leading dot: {"a", "b"} gives ".a, .b", and a type with no
        // extensions gets an empty cell.
        for (const std::string& extension : entry.extensions)
            extensions += (extensions.empty() ? "." : ", .") + extension;
        // Description and extensions come from the program's tables, not from HTML, so both are
        // escaped before they go into the markup.
        html += "<tr><td>" + MarkupEscaped(entry.description) + "</td><td>" + MarkupEscaped(extensions) +
                "</td><td>" + (format->writer ? "yes" : "no") + "</td></tr>\n";
    }
    return html + "</table>";
}

// The keys of one action share a cell, one per line: {"F2", "Ctrl+S"} gives "F2<br>Ctrl+S", with
// no break before the first key; keys and command are both escaped.
std::string ShortcutRow(const std::vector<std::string>& keys, std::string_view command) {
    std::string cell;
    for (const std::string& key : keys)
        cell += (cell.empty() ? "" : "<br>") + MarkupEscaped(key);
    return "<tr><td>" + cell + "</td><td>" + MarkupEscaped(command) + "</td></tr>\n";
}

// Every key of the main window once, with the command it runs.
std::string ShortcutsTable() {
    std::string html = "<table border=\"1\" cellpadding=\"3\">\n<tr><th>Keys</th><th>Command</th></tr>\n";
    // Only actions whose shortcut text is non-empty get a row; the shortcut pointer is
    // dereferenced, so every action in MainActions must carry a non-null one.
    for (const TActionDefinition& action : MainActions())
        if (*action.shortcut)
            html += ShortcutRow(ShortcutKeys(action), MenuCaption(action.caption));
    // The preview and help keys are added by hand after the action rows, with captions of their
    // own.
    html += ShortcutRow({kPreviewShortcut}, "Preview");
    html += ShortcutRow({kHelpShortcut}, "Help on the window in front");
    return html + "</table>";
}

// Only the first occurrence is replaced, so a placeholder written twice on a page is filled once;
// when the placeholder is absent the HTML is left as it is.
void ReplaceFirst(std::string& html, std::string_view placeholder, const std::string& text) {
    std::size_t at = html.find(placeholder);
    if (at != std::string::npos) html.replace(at, placeholder.size(), text);
}

} // namespace

// The list is built on the first call and the same vector is returned by reference on every later
// call.
const std::vector<THelpPage>& HelpPages() {
    static const std::vector<THelpPage> pages = {
        {kHelpIndexPage, "Tapeloom help"},
        {"mainwindow.html", "The main window"},
        {"files.html", "Opening, saving and converting files"},
        {"editing.html", "Editing blocks"},
        {"composer.html", "Composing blocks"},
        {"byteeditor.html", "The block content and the byte editor"},
        {"skipexpand.html", "Start address, skip and expand values"},
        {"headerchanger.html", "Changing headers to another storage medium"},
        {"palette.html", "The palette editor"},
        {"pulses.html", "The pulse sequence editor"},
        {"disks.html", "Disk images"},
        {"pictures.html", "Screens, pictures and block selection"},
        {"archives.html", "Compressed files, comparing and importing"},
        {"otherprograms.html", "Editing in other programs and sending blocks"},
        {"running.html", "Running files in emulators"},
        {"options.html", "Options"},
        {"keys.html", "Keyboard shortcuts"},
        {"commandline.html", "The command-line tool"},
    };
    return pages;
}

// A linear scan of kWindowPages, where several classes may share one page; an unknown class gets
// the contents page, so the result is never empty.
std::string HelpPageOfWindowClass(std::string_view className) {
    for (const auto& [windowClass, page] : kWindowPages)
        if (windowClass == className) return page;
    return kHelpIndexPage;
}

// An unknown action gives an empty string rather than the contents page; that empty result is what
// tells the caller to use the page of the action's window.
std::string HelpPageOfAction(std::string_view actionName) {
    for (const auto& [action, page] : kActionPages)
        if (action == actionName) return page;
    return {};
}

// The find before each replacement avoids building a table, which walks every file type or action,
// for pages that do not hold its placeholder; each placeholder is filled at most once.
std::string FillHelpPlaceholders(std::string html) {
    if (html.find(kHelpFormatsPlaceholder) != std::string::npos)
        ReplaceFirst(html, kHelpFormatsPlaceholder, FileTypesTable());
    if (html.find(kHelpShortcutsPlaceholder) != std::string::npos)
        ReplaceFirst(html, kHelpShortcutsPlaceholder, ShortcutsTable());
    return html;
}
