#pragma once
// Opening a file the way the Open action does: read it, load it through the
// dispatcher, then the post-load steps. Shared by the window and the CLI.

#include "model/formatregistry.h"
#include "options.h"

#include <string>

struct TOpenResult {
    int type = 0;        // the loaded file type, 0 on failure
    std::string message; // why it failed
};

// The loader switches the options carry.
TLoadOptions LoadOptionsOf(const TOptions& options);

// Auto-explode and auto-expand, as the options ask.
void ApplyPostLoadSteps(TSpectrumFile& file, const TOptions& options);

// Reads path into the (cleared) file and, when asked, applies the post-load
// steps; the file ends unmodified.
TOpenResult OpenFileIntoList(TSpectrumFile& file, const std::string& path, const TOptions& options,
                             bool postLoadSteps = true);
