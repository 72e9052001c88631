// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a file the way the Open action does: read it (or the chosen entry
// of a compressed archive), load it through the dispatcher, then the
// post-load steps. Shared by the window and the CLI.

#include "formats/archive/compressedfile.h"
#include "model/formatcontract.h"
#include "options.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Picks the archive entry to open: the `index` of one of the entries given;
// nothing cancels.
using TArchiveEntryChooser = std::function<std::optional<int>(const std::vector<TArchiveEntry>&)>;

// Why an open failed.
enum class TOpenFailure { None, Read, Archive, Load, Cancelled, Stopped };

struct TOpenResult {
    TFileTypeId type = ftNone; // the loaded file type, ftNone on failure
    std::string message;     // why it failed
    std::string loadedName;  // the file's name, or the entry's base name
    bool fromArchive = false;
    bool cancelled = false;  // no archive entry was chosen
    TOpenFailure failure = TOpenFailure::None;
    bool overBudget = false; // the load stopped at its memory budget
    // The archive member taken (its position in the archive, -1 for none),
    // with its size and CRC once it was unpacked: the listing knows only
    // what the archive's headers say.
    int memberIndex = -1;
    std::int64_t memberSize = -1;
    std::string memberCrcText;
};

// Whether the FILE INFO item shows the whole file's CRC. A conversion writes
// no such item, and working the CRC out is a pass over every byte.
enum class TFileCrc { Shown, NotNeeded };

// Whether a file is opened as an archive: by its name, or (for a name of no
// Spectrum type) by its first bytes.
bool OpensAsArchive(const std::string& path, std::span<const std::uint8_t> bytes);

// The loader switches the options carry.
TLoadOptions LoadOptionsOf(const TOptions& options);

// Auto-explode and auto-expand, as the options ask.
void ApplyPostLoadSteps(TSpectrumFile& file, const TOptions& options);

// Reads path into the (cleared) file and, when asked, applies the post-load
// steps; the file ends unmodified. For an archive the chooser picks the entry
// (without one, the first entry that loads is taken). Without showMessages
// the readers keep their messages to themselves. A long read reports to
// progress; stopped there, the open fails with TOpenFailure::Stopped and no message.
TOpenResult OpenFileIntoList(TSpectrumFile& file, const std::string& path, const TOptions& options,
                             bool postLoadSteps = true, const TArchiveEntryChooser& chooser = {},
                             TPrompt* prompt = nullptr, bool showMessages = true,
                             TProgress* progress = nullptr, TFileCrc fileCrc = TFileCrc::Shown);

// Reads bytes already in memory (a file just written to path) into the
// (cleared) file exactly as opening path would read them, post-load steps
// included; the blocks refer to bytes, which the list keeps.
TOpenResult OpenBytesIntoList(TSpectrumFile& file, TBlockBytes bytes, const std::string& path,
                              const TOptions& options, TPrompt* prompt = nullptr,
                              TProgress* progress = nullptr);

// The entry named wanted: by its full name, else by its base name; of equal
// names the first in the archive. Nothing when no entry has the name.
std::optional<int> FindArchiveMember(const std::vector<TArchiveEntry>& entries, const std::string& wanted);

// A request to open "file" or "archive|member" (as other programs send it):
// the file to read and the member to take, empty for a plain file. The text
// is a plain file when such a file exists, so a name holding "|" still opens.
struct TOpenRequest {
    std::string path;
    std::string member;
};
TOpenRequest SplitOpenRequest(const std::string& text);

// The entries OpenFileIntoList offers from an archive: those of Spectrum file types.
std::string ArchiveMemberPatterns();

// The Open dialog's filter: the file types' entries, whose group of
// compressed archives holds every archive kind read (from the format table).
std::string OpenDialogFilter();

// Loads one entry of an archive already read (an entry ListArchive gave), the
// way OpenFileIntoList loads a chosen entry; for going through many entries
// of one archive without reading it again for each.
TOpenResult OpenArchiveEntryIntoList(TSpectrumFile& file, std::span<const std::uint8_t> archive,
                                     const std::string& archivePath, const TArchiveEntry& entry,
                                     const TOptions& options, bool postLoadSteps, TPrompt* prompt = nullptr,
                                     bool showMessages = true, TFileCrc fileCrc = TFileCrc::Shown);
