// SPDX-License-Identifier: GPL-3.0-or-later
// Worn recordings in the window: Tools > Merge recordings merges takes with
// dropouts in different blocks into a new untitled document and reports
// where each block came from; the preview shows the signal under a block
// read from a recording (not under one of a TZX saved from it).

#include "formats/tape/tapformat.h"
#include "mainwindowfixture.h"
#include "shell/fileio.h"
#include "support/recordedtakes.h"
#include "ui/blockpreview.h"
#include "ui/blockwaveview.h"
#include "ui/mainform.h"
#include "ui/mergetakesform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using namespace recordedtakes;

class RecordingTools : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        window->show();
        window->Preview()->SetSettleDelay(0);
        wav_ = TapeWav();
    }
    QString Write(const QString& name, const TByteBuffer& bytes) {
        std::string path = (folder.path() + "/" + name).toStdString();
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(path, bytes, error)) << error;
        return QString::fromStdString(path);
    }
    // The row selected and the preview drawn for it.
    void Select(int row) {
        window->ApplySelection(TBlockSelection{row});
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        window->Preview()->Refresh();
    }
    TByteBuffer TapOfList() {
        TByteBuffer tap;
        SaveTAP(File(), tap, nullptr);
        return tap;
    }
    TByteBuffer TapeTap() {
        TSpectrumFile tape;
        AddRecords(tape, TapeRecords());
        TByteBuffer tap;
        SaveTAP(tape, tap, nullptr);
        return tap;
    }

    TByteBuffer wav_;
};

TEST_F(RecordingTools, MergeRecordingsOpensTheMergedTapeAsANewDocument) {
    QString first = Write("take1.wav", WithDropouts(wav_, {1}));
    QString second = Write("take2.wav", WithDropouts(wav_, {3}));
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    window->setbuttonstates();
    QAction* merge = window->Action("MergeRecordingsAction");
    ASSERT_NE(merge, nullptr);
    EXPECT_TRUE(merge->isEnabled());
    bool seen = false;
    WhenShown<TMergeTakesForm>(
        [&](TMergeTakesForm& form) {
            EXPECT_FALSE(form.MergeButton()->isEnabled());
            form.AddRecordings({first});
            EXPECT_FALSE(form.MergeButton()->isEnabled()) << "one recording is nothing to merge";
            form.AddRecordings({second});
            EXPECT_EQ(form.RecordingsList()->item(1)->text(), QStringLiteral("Take 2: take2.wav"));
            ASSERT_TRUE(form.MergeButton()->isEnabled());
            EXPECT_FALSE(form.OpenButton()->isEnabled());
            form.MergeButton()->click();
            QTableWidget* report = form.ReportTable();
            ASSERT_EQ(report->rowCount(), 4);
            const char* from[] = {"take 1", "take 2", "take 1", "take 1"};
            for (int row = 0; row < 4; ++row) {
                EXPECT_EQ(report->item(row, 2)->text(), QStringLiteral("sound")) << row;
                EXPECT_EQ(report->item(row, 3)->text(), QString::fromLatin1(from[row])) << row;
            }
            EXPECT_EQ(report->item(0, 1)->text(), QStringLiteral("header \"one\""));
            EXPECT_EQ(form.Summary()->text(), QStringLiteral("4 blocks: 4 sound."));
            ASSERT_TRUE(form.OpenButton()->isEnabled());
            form.OpenButton()->click();
        },
        &seen);
    merge->trigger();
    ASSERT_TRUE(seen);
    // The merged tape replaced the list as a new document that asks for a name when saved.
    EXPECT_EQ(TapOfList(), TapeTap());
    EXPECT_TRUE(window->Document().Name().FileName().empty());
    EXPECT_TRUE(File().Modified());
    // Each block shows the signal of the take it came from.
    window->Preview()->show();
    Select(1);
    EXPECT_TRUE(window->Preview()->SignalView()->HasSignal());
}

TEST_F(RecordingTools, MergeSaysWhichRecordingCannotBeReadAndLeavesTheList) {
    QString first = Write("take1.wav", wav_);
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    int before = File().Count();
    bool seen = false;
    WhenShown<TMergeTakesForm>(
        [&](TMergeTakesForm& form) {
            form.AddRecordings({first, folder.path() + QStringLiteral("/gone.wav")});
            EXPECT_FALSE(form.Merge());
            EXPECT_TRUE(form.Summary()->text().startsWith(QStringLiteral("gone.wav: ")))
                << form.Summary()->text().toStdString();
            EXPECT_FALSE(form.OpenButton()->isEnabled());
            // Removing a recording drops the report of the ones listed before.
            form.RecordingsList()->item(1)->setSelected(true);
            form.RemoveButton()->click();
            EXPECT_EQ(form.RecordingsList()->count(), 1);
            EXPECT_FALSE(form.MergeButton()->isEnabled());
            form.reject();
        },
        &seen);
    window->Action("MergeRecordingsAction")->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(File().Count(), before);
    EXPECT_FALSE(File().Modified());
}

TEST_F(RecordingTools, PreviewShowsTheSignalUnderABlockReadFromARecording) {
    // The second data block has a dropout: it is read short and fails its checksum.
    QString path = Write("worn.wav", WithDropouts(wav_, {3}));
    window->Preview()->show();
    ASSERT_TRUE(window->OpenFile(path, true));
    TBlockPreview* preview = window->Preview();
    TBlockWaveView* signal = preview->SignalView();
    int failing = -1, sound = -1;
    for (int row = 0; row < File().Count(); ++row) {
        TBlockSoundness status = BlockSoundness(File(), row);
        if (!HasBlockSignal(File().GetBlockOrigin(row)) ||
            !TapeBlockTypes().Contains(File().GetBlockType(row)))
            continue;
        if (status == TBlockSoundness::Failing && failing < 0) failing = row;
        if (status == TBlockSoundness::Sound && sound < 0) sound = row;
    }
    ASSERT_GE(sound, 0);
    ASSERT_GE(failing, 0);

    Select(sound);
    ASSERT_TRUE(signal->HasSignal());
    EXPECT_TRUE(signal->isVisibleTo(preview));
    const TBlockOrigin& origin = *File().GetBlockOrigin(sound);
    // The whole block is shown, pilot to the end of its data.
    EXPECT_LE(signal->Overview().first, origin.pilot.first);
    EXPECT_GE(signal->Overview().last, origin.data.last);
    EXPECT_LE(signal->Detail().first, origin.sync.first);
    QImage drawn = signal->grab().toImage();
    int wave = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            wave += drawn.pixelColor(x, y) == QColor(0xF0, 0xF0, 0x90) ? 1 : 0;
    EXPECT_GT(wave, drawn.width()) << "the samples are drawn";

    Select(failing);
    const TBlockOrigin& worn = *File().GetBlockOrigin(failing);
    ASSERT_GE(worn.firstFailingByteSample, 0);
    // The close look is at the first byte in doubt, which is marked.
    EXPECT_LE(signal->Detail().first, worn.firstFailingByteSample);
    EXPECT_GE(signal->Detail().last, worn.firstFailingByteSample);
    drawn = signal->grab().toImage();
    int red = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            red += drawn.pixelColor(x, y).red() > 0xB0 && drawn.pixelColor(x, y).green() < 0x60 ? 1
                                                                                                : 0;
    EXPECT_GT(red, 0) << "the first byte in doubt is marked";

    // A block with no recording behind it shows none.
    Select(0);
    EXPECT_FALSE(signal->HasSignal());
    EXPECT_FALSE(signal->isVisibleTo(preview));

    // Saved as TZX and opened again, the list has no recording: no signal.
    host.saveName = (folder.path() + QStringLiteral("/worn.tzx")).toStdString();
    host.saveType = ftTzx;
    window->Document().File().SetModified(true);
    ASSERT_TRUE(window->Document().SaveAs());
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(*host.saveName), true));
    for (int row = 0; row < File().Count(); ++row) {
        Select(row);
        EXPECT_FALSE(signal->HasSignal()) << row;
    }
}

} // namespace
