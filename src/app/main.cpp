// SPDX-License-Identifier: GPL-3.0-or-later
// The Tapeloom desktop program.

#include "shell/commandline.h"
#include "ui/mainform.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    // Answered before the application starts: it needs a display.
    if (auto text = CommandLineInfoText(std::vector<std::string>(argv + 1, argv + argc))) {
        std::cout << *text;
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("LoomWorks"));
    QApplication::setApplicationName(QStringLiteral("Tapeloom"));
    Tmainform window;
    window.show();
    window.Start(QApplication::arguments().mid(1));
    return app.exec();
}
