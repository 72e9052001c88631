// SPDX-License-Identifier: GPL-3.0-or-later
// Worn recordings on a real display: the Merge recordings dialog with its
// report, and the preview with the signal under a block that failed its
// checksum; screenshots are kept for a look.

#include "model/blockorigin.h"
#include "shell/blocksignal.h"
#include "shell/openfile.h"
#include "shell/options.h"
#include "support/recordedtakes.h"
#include "ui/blockpreview.h"
#include "ui/blockwaveview.h"
#include "ui/mergetakesform.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "waitforexposed.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using namespace recordedtakes;

// The ofstream is a temporary, so it is flushed and closed at the end of this statement, before
// the path is handed to any reader.
QString Write(const QTemporaryDir& folder, const QString& name, const TByteBuffer& bytes) {
    QString path = folder.path() + QLatin1Char('/') + name;
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Every pixel of the shot is tested with wanted, and the matches are counted.
int PixelsOf(const QImage& shot, const std::function<bool(const QColor&)>& wanted) {
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += wanted(shot.pixelColor(x, y)) ? 1 : 0;
    return count;
}

TEST(RecordingToolsOnDisplay, MergeRecordingsDialog) {
    QTemporaryDir folder;
    TByteBuffer wav = TapeWav();
    // The first data block is worn in both takes, at different places: it is voted.
    QStringList takes = {
        Write(folder, QStringLiteral("side-a-take1.wav"), WithDropouts(wav, {1})),
        Write(folder, QStringLiteral("side-a-take2.wav"), WithDropouts(wav, {1, 3}, kRate / 200))};
    // The same wav is the source of both takes, and the test expects the dialog to report a row as
    // voted.
    TOptions options;
    TMergeTakesForm form(options);
    QImage shot;
    // exec blocks, so the work is queued to run inside its modal loop, and reject ends that loop.
    // Merge must succeed while the recordings are loaded.
    QTimer::singleShot(0, &form, [&] {
        WaitForExposed(form);
        form.AddRecordings(takes);
        EXPECT_TRUE(form.Merge());
        // The report is repainted before the grab.
        QApplication::processEvents();
        shot = form.grab().toImage();
        form.reject();
    });
    form.exec();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/merge-recordings.png"));
    // The report has four rows, and column 2 of row 1 holds the merge outcome.
    ASSERT_EQ(form.ReportTable()->rowCount(), 4);
    EXPECT_EQ(form.ReportTable()->item(1, 2)->text(), QStringLiteral("voted"));
    // The voted row's colour (a red tint) across the table's width.
    EXPECT_GT(PixelsOf(shot, [](const QColor& c) { return c == QColor(0xFC, 0xDE, 0xDC); }), 300);
}

TEST(RecordingToolsOnDisplay, SignalUnderABlockThatFailsItsChecksum) {
    QTemporaryDir folder;
    // Only place 3 is worn in this recording.
    QString path = Write(folder, QStringLiteral("worn.wav"), WithDropouts(TapeWav(), {3}));
    TSpectrumFile file;
    ASSERT_NE(OpenFileIntoList(file, path.toStdString(), TOptions{}, false).type, ftNone);
    int failing = -1;
    // The loop condition stops at the first row that carries a signal and whose soundness is
    // Failing.
    for (int row = 0; row < file.Count() && failing < 0; ++row)
        if (HasBlockSignal(file.GetBlockOrigin(row)) &&
            BlockSoundness(file, row) == TBlockSoundness::Failing)
            failing = row;
    // A failing block must exist, or the preview would have nothing to show.
    ASSERT_GE(failing, 0);
    TBlockPreview preview;
    preview.setFloating(true);
    preview.resize(720, 620);
    preview.SetSettleDelay(0);
    preview.show();
    WaitForExposed(preview);
    // ShowBlock, Refresh and a pass of events let the signal view draw before the grab.
    preview.ShowBlock(&file, failing);
    preview.Refresh();
    QApplication::processEvents();
    QImage shot = preview.grab().toImage();
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/signal-preview.png"));
    ASSERT_TRUE(preview.SignalView()->isVisible());
    QImage signal = preview.SignalView()->grab().toImage();
    // The signal view must hold more pixels of exactly F0F090 than it is wide, and at least one
    // strongly red pixel (red above 0xB0, green below 0x60).
    EXPECT_GT(PixelsOf(signal, [](const QColor& c) { return c == QColor(0xF0, 0xF0, 0x90); }),
              signal.width());
    EXPECT_GT(PixelsOf(signal, [](const QColor& c) { return c.red() > 0xB0 && c.green() < 0x60; }),
              0);
}

} // namespace
