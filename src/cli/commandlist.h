// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list a single-file command works on. The command-line program ends as
// soon as the command does, and freeing a large list block by block (a
// grouped tape holds a list per group) takes longer than some whole
// commands: there the list is left for the end of the process to take
// back, still reachable, so leak checkers do not count it. Anywhere else
// (tests running commands in their own process) it is freed as usual.

#include "model/spectrumfile.h"

#include <memory>

class TCommandList {
public:
    TCommandList() : list_(std::make_unique<TSpectrumFile>()) {}
    ~TCommandList();
    TCommandList(const TCommandList&) = delete;
    TCommandList& operator=(const TCommandList&) = delete;

    TSpectrumFile& operator*() { return *list_; }

    // Called once by the program's main, before any command runs.
    static void LeaveListsToProcessExit();

private:
    std::unique_ptr<TSpectrumFile> list_;
};
