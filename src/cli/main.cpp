// SPDX-License-Identifier: GPL-3.0-or-later
#include "clicommands.h"
#include "commandlist.h"
#include "shell/loadlimit.h"

#include <iostream>

// Applies the load budget of default TOptions, then passes every argument after the program name
// to RunCli and returns its result as the exit code.
int main(int argc, char** argv) {
    TCommandList::LeaveListsToProcessExit();
    ApplyLoadBudget(TOptions{});
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunCli(args, std::cout, std::cerr);
}
