// SPDX-License-Identifier: GPL-3.0-or-later
#include "otherfile.h"

#include "model/filetypes.h"
#include "openfile.h"

// A cancelled dialog or an empty name returns a TOtherFile with loaded false and shows nothing.
TOtherFile LoadOtherFile(TFlowHost& host, const TOptions& options, TOtherFilePurpose purpose,
                         TSpectrumFile& into) {
    std::optional<std::string> path = host.ChooseOpenName(OpenDialogFilter());
    if (!path || path->empty()) return {};
    return LoadOtherFileFrom(*path, host, options, purpose, into);
}

TOtherFile LoadOtherFileFrom(const std::string& path, TFlowHost& host, const TOptions& options,
                             TOtherFilePurpose purpose, TSpectrumFile& into) {
    TOtherFile other;
    // An import passes no prompt and turns the readers' messages off, so its only message is the
    // generic one below.
    bool quiet = purpose == TOtherFilePurpose::Import;
    std::unique_ptr<TProgress> progress = host.LoadProgress(path);
    TOpenResult opened = OpenFileIntoList(
        into, path, options, true,
        [&host](const std::vector<TArchiveEntry>& entries) {
            return host.ChooseArchiveEntry(entries);
        },
        quiet ? nullptr : &host.Prompt(), !quiet, progress.get());
    // The progress report goes away before any message below is shown.
    progress.reset();
    switch (opened.failure) {
    case TOpenFailure::None:
        other.loaded = true;
        // From an archive the title names both, e.g. "games.zip [jump.tap]".
        other.title = opened.fromArchive ? path + " [" + opened.loadedName + "]" : path;
        return other;
    case TOpenFailure::Cancelled:
    case TOpenFailure::Stopped:
        return other;
    case TOpenFailure::Archive:
        host.Prompt().ShowMessage(opened.message);
        return other;
    case TOpenFailure::Read:
    case TOpenFailure::Load:
        // Import always shows kImportFailedMessage; Compare shows the loader's message, or the
        // generic one when that is empty.
        host.Prompt().ShowMessage(
            quiet || opened.message.empty() ? std::string(kImportFailedMessage) : opened.message);
        return other;
    }
    return other;
}

std::string CurrentFileTitle(const TSpectrumFileName& name) {
    return name.FileName().empty() ? std::string("<noname>") : name.FileName();
}
