// SPDX-License-Identifier: GPL-3.0-or-later
// The Tapeloom desktop program.

#include "ui/mainform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("LoomWorks"));
    QApplication::setApplicationName(QStringLiteral("Tapeloom"));
    Tmainform window;
    window.show();
    window.Start(QApplication::arguments().mid(1));
    return app.exec();
}
