// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "model/textnumbers.h"

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine line;
    for (const std::string& argument : arguments) {
        std::string upper = AsciiUpperCase(argument);
        if (upper.rfind("/INHUBDECK=", 0) == 0) {
            line.inHubdeck = upper.substr(11) == "YES";
            continue;
        }
        if (upper.rfind("/RECOVER=", 0) == 0) {
            line.recoverJournal = argument.substr(9);
            continue;
        }
        if (line.fileName.empty() && !argument.empty()) line.fileName = argument;
    }
    return line;
}
