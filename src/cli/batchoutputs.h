// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where each input of a batch conversion goes, decided for all of them
// before any job runs: OUTDIR, the input's place below the folder it came
// from (an archive member's own folders under one named after the archive),
// the output extension. Inputs that would still share an output are told
// apart by sorted input name: the first keeps the name, the next get
// "name (2).ext", "name (3).ext", ... whatever order the jobs run in.

#include "batchinputs.h"

#include <filesystem>
#include <string>
#include <vector>

struct TBatchOutput {
    std::filesystem::path path; // empty for an input that cannot be taken
    bool existed = false;       // a file (or anything) was there before the run
    bool renamed = false;       // another input had the same output first
};

// The output of every input, in input order.
std::vector<TBatchOutput> PlanBatchOutputs(const std::vector<TBatchInput>& inputs,
                                           const std::filesystem::path& outputFolder,
                                           const std::string& extension);
