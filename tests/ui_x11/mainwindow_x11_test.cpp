// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a real display: a tape file opened from the command line
// lists its blocks with icons and the status bar texts; a screenshot is kept.

#include "model/tapeheader.h"
#include "shell/fileio.h"
#include "shell/settingsstore.h"
#include "support/sampletapes.h"
#include "support/scriptedhost.h"
#include "ui/mainform.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A TAP file of a BASIC header and its data, then a code header and its data.
TByteBuffer SampleTape() {
    using namespace sampletapes;
    TByteBuffer tape;
    AddRecord(tape, 0, Header(0, "loader", 20, 10, 20));
    AddRecord(tape, 255, TByteBuffer(20, 0x21));
    AddRecord(tape, 0, Header(3, "code", 300, 32768, 32768));
    AddRecord(tape, 255, TByteBuffer(300, 0xC9));
    return tape;
}

void WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

TEST(MainWindowOnDisplay, OpensATapeFromTheCommandLine) {
    QTemporaryDir folder;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    std::string path = (folder.path() + "/some.tap").toStdString();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, SampleTape(), error));

    TMemorySettingsStore store;
    TScriptedHost host;
    Tmainform window(&store, &host);
    window.show();
    window.Start({QString::fromStdString(path)});
    WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    QApplication::processEvents();
    window.setbuttonstates();

    QAbstractItemModel* model = window.blocksListView()->model();
    ASSERT_EQ(model->rowCount(), 6); // FILE TYPE, FILE INFO, two headers, two data blocks
    EXPECT_EQ(model->data(model->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("PROGR \"loader\" LINE 10"));
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(window.StatusField("LinesInfoLabel")->text(), QStringLiteral("6 lines"));
    EXPECT_EQ(window.StatusField("FileTypeInfoLabel")->text(), QStringLiteral("*.tap-file"));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tapeloom    [")));

    QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/mainwindow-some-tap.png"));
    // The icon column holds coloured pixels (the icons), not just the background.
    QRect firstColumn = window.blocksListView()->visualRect(model->index(2, 0));
    QPoint offset = window.blocksListView()->viewport()->mapTo(&window, firstColumn.topLeft());
    int coloured = 0;
    for (int y = 0; y < firstColumn.height(); ++y)
        for (int x = 0; x < 24 && x < firstColumn.width(); ++x) {
            QColor pixel = shot.pixelColor(offset.x() + x, offset.y() + y);
            if (pixel.saturation() > 80) ++coloured;
        }
    EXPECT_GT(coloured, 10);
    window.Document().File().SetModified(false);
}

} // namespace
