// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tapeloom-cli: a thin command-line front over the core. Commands write to the
// given streams so tests can run them in-process.

#include <iosfwd>
#include <string>
#include <vector>

// Exit codes of the command-line contract.
enum TCliExit : int {
    cliSuccess = 0,
    cliFileError = 1,
    cliUsageError = 2,
    cliNotConvertible = 3,
};

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
