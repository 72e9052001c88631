// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at a desktop's usual sizes (run under xvfb-run with the
// screen set to 1280x800 and 1920x1080): every default toolbar button shown
// without an overflow chevron, all nine columns in view, and the preview
// showing a BASIC listing and a picture. Screenshots are kept.

#include "formats/loadsave.h"
#include "model/spectrumfile.h"
#include "shell/fileio.h"
#include "support/sampletapes.h"
#include "support/scriptedhost.h"
#include "ui/blockpreview.h"
#include "ui/blockpreviewviews.h"
#include "ui/mainform.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

void Settle(QWidget& window) {
    QElapsedTimer clock;
    clock.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
           clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The tape as TZX: the sample's program, screen and code.
std::string WriteSampleTzx(const QString& folder) {
    TSpectrumFile tape;
    TByteBuffer tap = sampletapes::ProgramScreenAndCode();
    EXPECT_EQ(LoadFile(tape, tap, "sample.tap", {}).type, ftTap);
    TFixedPrompt yes(TPromptAnswer::Yes);
    TSaveOutcome tzx = SaveAsFileType(tape, "sample.tzx", ftTzx, yes);
    EXPECT_EQ(tzx.type, ftTzx);
    std::string path = (folder + "/sample.tzx").toStdString();
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(path, tzx.bytes, error)) << error;
    return path;
}

int RowOfName(const TSpectrumFile& file, const std::string& text) {
    for (int row = 0; row < file.Count(); ++row)
        if (file.GetBlockName(row).find(text) != std::string::npos) return row;
    return -1;
}

int ColourfulPixels(const QImage& shot, const QRect& area) {
    int coloured = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (shot.pixelColor(x, y).saturation() > 120) ++coloured;
    return coloured;
}

TEST(DesktopLayout, ToolbarsColumnsAndPreviewAtTheFirstStart) {
    QTemporaryDir folder;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    std::string path = WriteSampleTzx(folder.path());
    QSize screen = QGuiApplication::primaryScreen()->size();
    QString sizeName = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    TMemorySettingsStore store; // no saved placement: a first start
    TScriptedHost host;
    Tmainform window(&store, &host);
    window.Preview()->SetSettleDelay(0);
    window.Start({QString::fromStdString(path)});
    window.show();
    Settle(window);
    // About three quarters of the screen, centred.
    EXPECT_NEAR(window.width(), screen.width() * 3 / 4, screen.width() / 20);
    EXPECT_NEAR(window.height(), screen.height() * 3 / 4, screen.height() / 10);

    // Every button of every shown toolbar is on screen with an icon; no chevron.
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (!bar->isVisible()) continue;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->objectName() == QStringLiteral("qt_toolbar_ext_button"))
                EXPECT_FALSE(button->isVisible()) << bar->windowTitle().toStdString()
                                                  << " overflows at " << sizeName.toStdString();
        for (QAction* action : bar->actions()) {
            if (!action->isVisible() || action->isSeparator()) continue;
            QWidget* button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr) << action->objectName().toStdString();
            EXPECT_TRUE(button->isVisible())
                << action->objectName().toStdString() << " hidden at " << sizeName.toStdString();
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        }
    }

    // All nine columns inside the list.
    QTableView* list = window.blocksListView();
    QHeaderView* header = list->horizontalHeader();
    for (int column = 0; column < 9; ++column) {
        EXPECT_FALSE(header->isSectionHidden(column)) << column;
        EXPECT_GT(header->sectionSize(column), 20) << column;
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                  list->viewport()->width())
            << "column " << column << " cut off at " << sizeName.toStdString();
    }

    // The preview: the BASIC listing of the program, then the title screen.
    TBlockPreview* preview = window.Preview();
    ASSERT_TRUE(preview->isVisible());
    const TSpectrumFile& file = window.SpectrumFile();
    window.ApplySelection(TBlockSelection{RowOfName(file, "hello")});
    Settle(window);
    EXPECT_EQ(preview->Kind(), TPreviewKind::Basic);
    EXPECT_TRUE(preview->TextView()->toPlainText().contains(QStringLiteral("10 PRINT \"HELLO\"")));
    EXPECT_TRUE(preview->TextView()->isVisible());
    QImage basicShot = window.grab().toImage();
    ASSERT_FALSE(basicShot.isNull());
    basicShot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/desktop-%1-basic.png").arg(sizeName));

    window.ApplySelection(TBlockSelection{RowOfName(file, "Screen data")});
    Settle(window);
    EXPECT_EQ(preview->Kind(), TPreviewKind::Picture);
    QImage screenShot = window.grab().toImage();
    ASSERT_FALSE(screenShot.isNull());
    screenShot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/desktop-%1-screen.png").arg(sizeName));
    // The picture is drawn where the panel shows it, large enough to see.
    TPreviewPicture* picture = preview->PictureView();
    QRect drawn = picture->PictureRect().translated(picture->mapTo(&window, QPoint(0, 0)));
    EXPECT_GE(drawn.width(), 200);
    EXPECT_GT(ColourfulPixels(screenShot, drawn), drawn.width() * drawn.height() / 16);
    window.Document().File().SetModified(false);
}

} // namespace
