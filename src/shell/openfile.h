#pragma once
// Opening a file the way the Open action does: read it (or the chosen entry
// of a compressed archive), load it through the dispatcher, then the
// post-load steps. Shared by the window and the CLI.

#include "formats/archive/compressedfile.h"
#include "model/formatcontract.h"
#include "options.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Picks the archive entry to open; nothing cancels.
using TArchiveEntryChooser = std::function<std::optional<std::string>(const std::vector<TArchiveEntry>&)>;

struct TOpenResult {
    TFileTypeId type = ftNone; // the loaded file type, ftNone on failure
    std::string message;     // why it failed
    std::string loadedName;  // the file's name, or the entry's base name
    bool fromArchive = false;
    bool cancelled = false;  // no archive entry was chosen
};

// The loader switches the options carry.
TLoadOptions LoadOptionsOf(const TOptions& options);

// Auto-explode and auto-expand, as the options ask.
void ApplyPostLoadSteps(TSpectrumFile& file, const TOptions& options);

// Reads path into the (cleared) file and, when asked, applies the post-load
// steps; the file ends unmodified. For an archive the chooser picks the entry
// (without one, the first entry that loads is taken).
TOpenResult OpenFileIntoList(TSpectrumFile& file, const std::string& path, const TOptions& options,
                             bool postLoadSteps = true, const TArchiveEntryChooser& chooser = {},
                             TPrompt* prompt = nullptr);
