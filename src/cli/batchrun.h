// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running one job per input on several threads: results come back in input
// order, a broken input never stops the others, and a progress line (files
// done, errors so far, rate) is kept up to date on a terminal.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

struct TBatchOutcome {
    bool ok = true;
    std::string report; // the input's line or record
};

struct TBatchSettings {
    int jobs = 1;
    bool showProgress = false; // a progress line on err while running
    bool quiet = false;        // no summary either
};

// The number of jobs --jobs asks for, or the machine's processors when absent.
int JobsFromOption(const std::string* text, std::string& error);

// Runs work(i) for every i below count; the outcomes are in order.
std::vector<TBatchOutcome> RunBatch(std::size_t count, const std::function<TBatchOutcome(std::size_t)>& work,
                                    const TBatchSettings& settings, std::ostream& err);

// Whether the stream is the process's standard error on a terminal.
bool IsTerminalStream(const std::ostream& stream);
