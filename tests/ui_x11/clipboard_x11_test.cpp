// SPDX-License-Identifier: GPL-3.0-or-later
// Copy in one process and paste in another through the desktop clipboard.
// Runs under an X server (xvfb-run), where the clipboard is shared.

#include "model/spectrumfile.h"
#include "ui/blockclipboard.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(BlockClipboardAcrossProcesses, PasteGivesTheCopiedBlocks) {
    QTemporaryDir folder;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    QProcess copier;
    copier.start(QStringLiteral(TAPELOOM_STANDIN),
                 {"--program", "1", "--copy", "--log", folder.path() + "/copier.log"});
    ASSERT_TRUE(copier.waitForStarted(10000));

    TBlockClipboard clipboard;
    QElapsedTimer clock;
    clock.start();
    while (!clipboard.HasBlocks() && clock.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    ASSERT_TRUE(clipboard.HasBlocks());
    TSpectrumFile pasted;
    QString error;
    ASSERT_TRUE(clipboard.Paste(pasted, &error)) << error.toStdString();
    copier.kill();
    copier.waitForFinished(5000);

    // The stand-in copies: a data block with its turbo addition, then a custom data block.
    ASSERT_EQ(pasted.Count(), 3);
    EXPECT_EQ(pasted.GetBlockDataCopy(0), (TByteBuffer{'o', 'n', 'e'}));
    EXPECT_EQ(pasted.GetBlockType(1), btTurboDataAddition);
    EXPECT_EQ(pasted.GetBlockNumber(1), pasted.GetBlockNumber(0));
    EXPECT_EQ(pasted.GetBlockInfo(2), "Flag:9");
    EXPECT_EQ(pasted.GetBlockPause(2), 700);
}

} // namespace

