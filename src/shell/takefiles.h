// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several recordings of one tape read from their files and merged (see
// takemerge.h): what the command line and the window's Merge recordings run.

#include "options.h"
#include "takemerge.h"

#include <memory>
#include <string>
#include <vector>

struct TMergedTakeFiles {
    bool ok = false;
    std::string failedPath; // the take that could not be read
    std::string message;    // why
    TTakeMerge merge;
    TSpectrumFile list; // the merged blocks
    std::vector<std::unique_ptr<TSpectrumFile>> takes;
};

inline constexpr const char* kNoTapeBlocksInTakesMessage = "The recordings hold no tape blocks.";

// Reads every take as opening it would (blocks as read, no post-load steps)
// and merges them into result (as made); stops at the first take that
// cannot be read.
void MergeTakeFiles(const std::vector<std::string>& paths, const TOptions& options,
                    TMergedTakeFiles& result);
