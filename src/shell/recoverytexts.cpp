// SPDX-License-Identifier: GPL-3.0-or-later
#include "recoverytexts.h"

#include <ctime>

// Takes the text after the last '/', or the whole path when it has none; "/tapes/game.tap" gives
// "game.tap", and a path ending in '/' gives an empty name.
std::string ShownFileName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RecoveredDocumentName(const TJournalDocument& document) {
    std::string name = ShownFileName(document.path);
    // An empty path, or one ending in '/', yields an empty base name and so is shown as "a new
    // file".
    return name.empty() ? "a new file" : name;
}

std::string ChangeTimeText(std::int64_t secondsSinceEpoch) {
    std::time_t moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    // If the seconds cannot be turned into a local time, the text says so instead of printing an
    // uninitialised date.
    if (!::localtime_r(&moment, &local)) return "an unknown time";
    char text[32];
    // The "YYYY-MM-DD HH:MM" form takes 16 characters, well inside the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

namespace {

std::string NameAndTime(const TJournalDocument& document) {
    return RecoveredDocumentName(document) + " (changed " + ChangeTimeText(document.changeTime) + ")";
}

} // namespace

std::string RecoveryQuestion(const std::vector<TJournalDocument>& documents) {
    const std::string opening = "Tapeloom did not close properly. ";
    // One document gets a single-sentence question; any other count, zero included, gets the
    // heading with the list below it, which is empty for zero.
    if (documents.size() == 1)
        return opening + "Recover the unsaved changes to " + NameAndTime(documents.front()) + "?";
    std::string text = opening + "Recover the unsaved changes to these files?\r\n";
    // Each entry starts with its own line break, so the first one leaves a blank line under the
    // heading.
    for (const TJournalDocument& document : documents) text += "\r\n" + NameAndTime(document);
    return text;
}

std::string DamagedRecoveryMessage(const TJournalDocument& document, const std::string& reason,
                                   const std::string& keptAs) {
    // The reason sits just before the message's period.
    return "The unsaved changes to " + RecoveredDocumentName(document) +
           " cannot be recovered: " + reason + ".\r\nThe damaged recovery file was kept as " +
           keptAs + ".";
}

std::string FileChangedOnDiskText(const std::string& name, TFileChange change) {
    switch (change) {
    case TFileChange::Deleted:
        return ShownFileName(name) + " was deleted by another program.";
    case TFileChange::Replaced:
        return ShownFileName(name) + " was replaced by another program.";
    case TFileChange::Changed:
    // Changed, None and any value outside the listed cases all leave the switch and get the
    // general "changed" text below.
    case TFileChange::None:
        break;
    }
    return ShownFileName(name) + " was changed by another program.";
}

std::string OverwriteChangedFileQuestion(const std::string& name) {
    return ShownFileName(name) + " was changed by another program since you opened it. Overwrite it?";
}

std::string ReloadDiscardsChangesQuestion(const std::string& name) {
    return "Reload " + ShownFileName(name) +
           " as another program left it? Your unsaved changes to it are lost.";
}

std::string OpenInAnotherWindowQuestion(const std::string& name) {
    return ShownFileName(name) +
           " is already open in another Tapeloom window. Switch to that window, or open it here too?";
}
