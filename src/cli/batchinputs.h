// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a batch command works through: the files named, the files of the
// folders named (recursively, in name order), and each member of an archive
// on its own. Each input remembers where it lies under the argument it came
// from, so that outputs can keep the folder structure.

#include "model/spectrumfile.h"
#include "shell/openfile.h"

#include <string>
#include <vector>

struct TBatchInput {
    std::string path;         // the file on disk
    std::string relativePath; // path below the folder named, or the file's name
    std::string member;       // the archive member's name; empty for a plain file
    int memberIndex = -1;     // the member's position in the archive
    std::string error;        // why the input cannot be taken (an unreadable archive)

    // "path" or "path|member", for reports.
    std::string DisplayName() const;
};

// Unreadable folders and archives become inputs with their error, so they
// are reported like any other failure.
std::vector<TBatchInput> CollectBatchInputs(const std::vector<std::string>& arguments);

// Loads the input as the Open action would (without the post-load steps when
// asked). Members of one archive share its bytes while any of them is loading,
// so an archive is read once for all its members in flight.
TOpenResult OpenBatchInput(TSpectrumFile& file, const TBatchInput& input, bool postLoadSteps,
                           TFileCrc fileCrc = TFileCrc::Shown);
