// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: writes the MIME package and fills the desktop file templates
// (the desktop entry, the AppStream metainfo) from the program's file type
// and format tables.
//   tapeloom-desktopgen MIME_OUT [TEMPLATE OUT]...

#include "shell/desktopfiles.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

bool WriteText(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::cerr << "usage: tapeloom-desktopgen MIME_OUT [TEMPLATE OUT]...\n";
        return 2;
    }
    if (!WriteText(argv[1], MimePackageXml())) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[i] << "\n";
            return 1;
        }
        std::ostringstream templateText;
        templateText << in.rdbuf();
        if (!WriteText(argv[i + 1], FillDesktopTemplate(templateText.str()))) {
            std::cerr << "cannot write " << argv[i + 1] << "\n";
            return 1;
        }
    }
    return 0;
}
