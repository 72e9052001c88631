#pragma once
// The program's command line: an optional file to open and the switch that
// selects the launcher-hosted settings.

#include <string>
#include <vector>

struct TCommandLine {
    bool inHubdeck = false; // "/INHUBDECK=YES" in any case
    std::string fileName;   // the first other argument
};

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
