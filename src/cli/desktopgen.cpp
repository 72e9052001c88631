// Build tool: writes the desktop entry (from its template) and the MIME
// package from the program's file type and format tables.
//   tapeloom-desktopgen TEMPLATE DESKTOP_OUT MIME_OUT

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
    if (argc != 4) {
        std::cerr << "usage: tapeloom-desktopgen TEMPLATE DESKTOP_OUT MIME_OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream templateText;
    templateText << in.rdbuf();
    if (!WriteText(argv[2], FillDesktopEntry(templateText.str())) || !WriteText(argv[3], MimePackageXml())) {
        std::cerr << "cannot write the desktop files\n";
        return 1;
    }
    return 0;
}
