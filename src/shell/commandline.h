// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: an optional file to open, the switch that
// selects the launcher-hosted settings, and the journal a window started to
// recover it takes over.

#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
    bool inHubdeck = false; // "/INHUBDECK=YES" in any case
    std::string fileName;   // the first other argument
    std::string recoverJournal; // "/RECOVER=<id>": the left journal this window recovers
};

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// For "--version" or "--help" as the only argument, the text the program
// prints instead of opening its window (so that it needs no display).
std::optional<std::string> CommandLineInfoText(const std::vector<std::string>& arguments);
