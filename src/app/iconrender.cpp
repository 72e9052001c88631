// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: draws the application icon's SVG at one pixel size.
//   tapeloom-iconrender SVG SIZE PNG_OUT

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tapeloom-iconrender SVG SIZE PNG_OUT\n");
        return 2;
    }
    // Set before the application object is made, so that the platform it picks needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    // Text that is not a number reads as 0, which the check below turns away along with sizes over
    // 1024.
    int size = QByteArray(argv[2]).toInt();
    if (!renderer.isValid() || size <= 0 || size > 1024) {
        std::fprintf(stderr, "cannot draw %s at %s pixels\n", argv[1], argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new image's pixels are undefined, so it is cleared before the SVG is drawn over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
