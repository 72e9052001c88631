// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "aboutinfo.h"
#include "model/textnumbers.h"

// Option prefixes are matched without regard to case. The /INHUBDECK value is compared in upper
// case, so "yes" counts and any other value gives false. The /RECOVER path keeps the argument's
// own case. For either option, the last one given wins. The first other non-empty argument becomes
// the file name, and any later ones are ignored.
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

// Only a single argument, matched exactly and with case, prints text. Anything else returns
// nullopt, and the window opens as usual.
std::optional<std::string> CommandLineInfoText(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    if (arguments[0] == "--version") return "tapeloom " + ProgramVersion() + "\n";
    if (arguments[0] != "--help" && arguments[0] != "-h") return std::nullopt;
    return "Usage: tapeloom [FILE]\n"
           "Edit and convert the files of the ZX Spectrum and its clones: FILE (a tape, "
           "snapshot,\ndisk image, microdrive cartridge, BASIC program, screen, picture, or an "
           "archive\nholding one) opens in the window as a list of blocks.\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "  --version      print the version and exit\n"
           "\n"
           "The window's own help opens with F1. tapeloom-cli lists, converts and checks the "
           "same\nfiles without a window.\n";
}
