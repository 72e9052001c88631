// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading a second file for Compare and Import: the open dialog, the entry of
// a compressed archive, the load into a block file of its own and the steps
// after loading, with the messages each of the two shows on failure.

#include "documentflows.h"
#include "options.h"

#include <string>

enum class TOtherFilePurpose {
    Compare, // the loader's own messages are shown
    Import,  // loaded without messages; a failed load shows kImportFailedMessage
};

inline constexpr const char* kImportFailedMessage = "File could not be opened!";

struct TOtherFile {
    bool loaded = false;
    std::string title; // the file's name, with the entry's name for an archive
};

// Asks for the file (nothing loads when the dialog is cancelled) and loads it into into.
TOtherFile LoadOtherFile(TFlowHost& host, const TOptions& options, TOtherFilePurpose purpose,
                         TSpectrumFile& into);
// The same for a file already chosen.
TOtherFile LoadOtherFileFrom(const std::string& path, TFlowHost& host, const TOptions& options,
                             TOtherFilePurpose purpose, TSpectrumFile& into);

// The title the compare and import dialogs show for the current file.
std::string CurrentFileTitle(const TSpectrumFileName& name);
