// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window says about recovered changes, files changed by another
// program and files open in another window.

#include "fileidentity.h"
#include "journalcodec.h"

#include <cstdint>
#include <string>
#include <vector>

// The name a recovered document is shown under: the base name of its file,
// "a new file" for one that never had a name.
std::string RecoveredDocumentName(const TJournalDocument& document);
// A moment as local date and time ("2024-05-17 14:03").
std::string ChangeTimeText(std::int64_t secondsSinceEpoch);
// "Tapeloom did not close properly. Recover the unsaved changes to NAME
// (changed TIME)?", or for several documents the same question listing them.
std::string RecoveryQuestion(const std::vector<TJournalDocument>& documents);
// A recovery file that cannot be read: why, and where it was kept.
std::string DamagedRecoveryMessage(const TJournalDocument& document, const std::string& reason,
                                   const std::string& keptAs);

// The information bar's text for a change of the file name (a path) by another program.
std::string FileChangedOnDiskText(const std::string& name, TFileChange change);
// "NAME was changed by another program since you opened it. Overwrite it?"
std::string OverwriteChangedFileQuestion(const std::string& name);
// Asked before Reload throws away unsaved changes.
std::string ReloadDiscardsChangesQuestion(const std::string& name);
// Opening a file another window of the program has open.
std::string OpenInAnotherWindowQuestion(const std::string& name);

// The base name of a path.
std::string ShownFileName(const std::string& path);
