// SPDX-License-Identifier: GPL-3.0-or-later
// The block selection dialog with its thumbnails and the progress window on a
// real display; screenshots are kept for a look.

#include "model/spectrumfile.h"
#include "ui/progressbarform.h"
#include "ui/selectblockform.h"
#include "ui/visualblocksview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "waitforexposed.h"

#include <gtest/gtest.h>

namespace {

// A screen with a pattern of colour cells and some diagonal pixels.
TByteBuffer PatternScreen(int seed) {
    // The buffer is 6912 bytes: a bitmap of 192 rows of 32 bytes in the first 6144, then 768
    // attribute bytes starting at offset 6144.
    TByteBuffer screen(6912, 0);
    // The bitmap offset splits y into three parts: the 64-row third (times 2048), the row within
    // an 8-row cell (times 256) and the cell row within the third (times 32). For example, y = 9,
    // x = 0 gives 0 + 256 + 32 = 288. Each byte sets a single bit, and that bit moves with x + y +
    // seed, so the lit pixels form diagonals.
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 32; ++x)
            screen[static_cast<std::size_t>((y / 64) * 2048 + (y % 8) * 256 + ((y / 8) % 8) * 32 +
                                            x)] =
                static_cast<std::uint8_t>(0x80 >> ((x + y + seed) % 8));
    // Bits 3 to 5 of each attribute byte come from (cell row + seed) % 8 and bits 0 to 2 from
    // (cell + seed) % 8, with 0x40 always set. For example, cell 33 with seed 0 gives 8 | 1 | 0x40
    // = 0x49.
    for (int cell = 0; cell < 768; ++cell)
        screen[static_cast<std::size_t>(6144 + cell)] =
            static_cast<std::uint8_t>(((cell / 32 + seed) % 8) << 3 | ((cell + seed) % 8) | 0x40);
    return screen;
}

TEST(PictureViewsOnDisplay, SelectionDialogWithThumbnails) {
    // The file has a FILE TYPE item, three screen sections with different seeds, one standard data
    // block holding a pattern screen, and one 100-byte block of zeros.
    TSpectrumFile file;
    file.AddItem(btFileType, false, {"Screen files"});
    for (int i = 0; i < 3; ++i)
        file.AddDataBlock(btScreenSection, false, PatternScreen(i * 3), -1);
    file.AddDataBlock(btStandardData, false, PatternScreen(5), -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1);

    Tselectblockform form;
    // Execute writes the chosen block's number back through number. It enters as 3, and after the
    // third thumbnail is picked the test expects 4.
    int number = 3;
    QImage listShot, visualShot;
    // Execute blocks in a modal loop, so the steps are queued with a zero timer. They run once the
    // dialog is up, and clicking OK ends the loop.
    QTimer::singleShot(0, &form, [&] {
        WaitForExposed(form);
        listShot = form.grab().toImage();
        // Page 1 is the thumbnails view that the second shot captures.
        form.Pages()->setCurrentIndex(1);
        WaitForExposed(form);
        visualShot = form.grab().toImage();
        form.VisualView()->setCurrentIndex(form.VisualView()->model()->index(2, 0));
        form.OkButton()->click();
    });
    ASSERT_TRUE(form.Execute(nullptr, &file, true, number, {}));
    EXPECT_EQ(number, 4);
    ASSERT_FALSE(listShot.isNull());
    ASSERT_FALSE(visualShot.isNull());
    listShot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/selectblockform-list.png"));
    visualShot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/selectblockform-visual.png"));
    // The thumbnails page is mostly colourful pixels of the screens.
    int coloured = 0;
    for (int y = 0; y < visualShot.height(); ++y)
        for (int x = 0; x < visualShot.width(); ++x)
            if (visualShot.pixelColor(x, y).saturation() > 120) ++coloured;
    // The bound is 4 * 60 * 48 = 11520 pixels with saturation above 120.
    EXPECT_GT(coloured, 4 * 60 * 48);
}

TEST(PictureViewsOnDisplay, ProgressWindow) {
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Tapeloom"));
    mainWindow.resize(300, 200);
    mainWindow.show();
    // The progress form is given mainWindow as its parent, and its progress is checked through
    // that window's title.
    TProgressbarForm progress(&mainWindow);
    progress.Start(200, QStringLiteral("Composing blocks"), true);
    progress.Step(70);
    WaitForExposed(progress);
    QImage shot = progress.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/progressbarform.png"));
    // Step(70) of a total of 200 is 35 %, which is the figure shown in the parent's title.
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Tapeloom (35 %)"));
    EXPECT_TRUE(progress.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    progress.Finish();
}

} // namespace
