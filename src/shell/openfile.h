#pragma once
// Opening a file the way the Open action does: read it, load it through the
// dispatcher, then the post-load steps. Shared by the window and the CLI.

#include "model/formatregistry.h"

#include <string>

struct TOpenResult {
    int type = 0;        // the loaded file type, 0 on failure
    std::string message; // why it failed
};

TOpenResult OpenFileIntoList(TSpectrumFile& file, const std::string& path,
                             const TLoadOptions& options);
