// SPDX-License-Identifier: GPL-3.0-or-later
// Play and Stop in the main window, on an output that takes samples when the
// test says so (there is no sound device here): the current row follows the
// block that sounds, a selection of several rows plays alone, Stop and the
// end give Play back, and without a device a message says so.

#include "model/blocktypes.h"
#include "ui/audio/soundoutput.h"
#include "ui/audio/tapeplayer.h"
#include "ui/mainform.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

struct TOutputState {
    bool available = true;
    QIODevice* source = nullptr;
    qint64 played = 0;
    bool drained = false;
    bool failed = false;
};

// Plays nothing: it reads the samples it is told to and counts them.
class TFakeOutput : public TSoundOutput {
  public:
    explicit TFakeOutput(TOutputState& state) : state_(state) {}
    bool Available() const override { return state_.available; }
    int SampleRate() const override { return 22050; }
    bool Start(QIODevice* source) override {
        state_.source = source;
        state_.played = 0;
        state_.drained = false;
        return true;
    }
    void Stop() override { state_.source = nullptr; }
    qint64 PlayedSamples() const override { return state_.played; }
    bool Finished() const override { return state_.source && state_.drained; }
    bool Failed() const override { return state_.source && state_.failed; }

  private:
    TOutputState& state_;
};

// The window's own teardown ends playing while output still lives.
class TapePlayerWindow : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        window->TapePlayer().SetOutput(std::make_unique<TFakeOutput>(output));
        ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
        ASSERT_EQ(window->SpectrumFile().Count(), 6);
    }

    // Takes samples as a sound device would, then lets the player follow.
    void Consume(qint64 samples) {
        ASSERT_NE(output.source, nullptr);
        QByteArray bytes = output.source->read(samples * 2);
        output.played += bytes.size() / 2;
        if (bytes.size() < samples * 2 && output.source->atEnd()) output.drained = true;
        window->TapePlayer().Follow();
    }

    // The rows made current while the whole playback is consumed, in order.
    std::vector<int> PlayToTheEnd(std::set<QString>* statusTexts = nullptr) {
        std::vector<int> rows;
        for (int step = 0; step < 100000 && window->TapePlaying(); ++step) {
            int row = window->blocksListView()->currentIndex().row();
            if (rows.empty() || rows.back() != row) rows.push_back(row);
            if (statusTexts) statusTexts->insert(Status());
            Consume(2000);
        }
        return rows;
    }

    QString Status() { return window->StatusField(QStringLiteral("PlayInfoLabel"))->text(); }
    QAction* Play() { return window->Action("PlayTapeAction"); }
    QAction* Stop() { return window->Action("StopTapeAction"); }

    TOutputState output;
};

TEST_F(TapePlayerWindow, TheCurrentRowFollowsTheSoundFromTheCurrentBlockToTheEnd) {
    window->ApplySelection(TBlockSelection{2});
    bool couldUndo = window->Undo().CanUndo();
    ASSERT_TRUE(Play()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    Play()->trigger();
    ASSERT_TRUE(window->TapePlaying());
    EXPECT_FALSE(Play()->isEnabled());
    EXPECT_TRUE(Stop()->isEnabled());
    std::set<QString> statusTexts;
    EXPECT_EQ(PlayToTheEnd(&statusTexts), (std::vector<int>{2, 3, 4, 5}));
    for (int number : {3, 4, 5, 6})
        EXPECT_TRUE(statusTexts.count(QStringLiteral("Playing block %1").arg(number))) << number;
    // The end gives Play back, and the list and its undo steps are untouched.
    EXPECT_FALSE(window->TapePlaying());
    EXPECT_EQ(output.source, nullptr);
    EXPECT_TRUE(Play()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_TRUE(Status().isEmpty());
    EXPECT_FALSE(window->SpectrumFile().Modified());
    EXPECT_EQ(window->Undo().CanUndo(), couldUndo);
    EXPECT_EQ(window->SpectrumFile().Count(), 6);
}

TEST_F(TapePlayerWindow, SeveralSelectedRowsPlayAloneAndStaySelected) {
    // The file information row has no signal and takes no time.
    TBlockSelection chosen{1, 2, 5};
    chosen.focused = 1;
    window->ApplySelection(chosen);
    Play()->trigger();
    ASSERT_TRUE(window->TapePlaying());
    EXPECT_EQ(PlayToTheEnd(), (std::vector<int>{2, 5}));
    EXPECT_EQ(window->CurrentSelection().Rows(), (std::vector<int>{1, 2, 5}));
}

TEST_F(TapePlayerWindow, StopAndLoadingAnotherFileEndThePlaying) {
    window->ApplySelection(TBlockSelection{0});
    Play()->trigger();
    Consume(1000);
    ASSERT_TRUE(window->TapePlaying());
    Stop()->trigger();
    EXPECT_FALSE(window->TapePlaying());
    EXPECT_EQ(output.source, nullptr);
    EXPECT_TRUE(Play()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_TRUE(Status().isEmpty());

    Play()->trigger();
    ASSERT_TRUE(window->TapePlaying());
    window->Action("FileNewAction")->trigger();
    EXPECT_FALSE(window->TapePlaying());
    EXPECT_EQ(output.source, nullptr);
    // Nothing left with a signal: Play stays off.
    EXPECT_FALSE(Play()->isEnabled());
}

// An edit, an undo and a redo change the rows the sound is matched with:
// each stops the tape, and Play is there again.
TEST_F(TapePlayerWindow, EditingTheListStopsThePlaying) {
    window->ApplySelection(TBlockSelection{5});
    Play()->trigger();
    Consume(1000);
    ASSERT_TRUE(window->TapePlaying());
    window->Action("EditDeleteAction")->trigger();
    EXPECT_FALSE(window->TapePlaying());
    EXPECT_EQ(output.source, nullptr);
    EXPECT_EQ(window->SpectrumFile().Count(), 5);
    for (const char* action : {"EditUndoAction", "EditRedoAction"}) {
        window->ApplySelection(TBlockSelection{2});
        Play()->trigger();
        Consume(1000);
        ASSERT_TRUE(window->TapePlaying()) << action;
        window->Action(action)->trigger();
        EXPECT_FALSE(window->TapePlaying()) << action;
        EXPECT_TRUE(Play()->isEnabled()) << action;
        EXPECT_TRUE(Status().isEmpty()) << action;
    }
}

TEST_F(TapePlayerWindow, WithoutASoundDeviceAMessageSaysSoAndNothingPlays) {
    output.available = false;
    Play()->trigger();
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "No sound output device found!");
    EXPECT_FALSE(window->TapePlaying());
    EXPECT_EQ(output.source, nullptr);
    EXPECT_TRUE(Play()->isEnabled());
}

TEST_F(TapePlayerWindow, ASelectionWithoutSignalSaysSo) {
    window->ApplySelection(TBlockSelection{0, 1});
    ASSERT_TRUE(Play()->isEnabled());
    Play()->trigger();
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "The blocks to play have no tape signal.");
    EXPECT_FALSE(window->TapePlaying());
    EXPECT_EQ(output.source, nullptr);
}

TEST_F(TapePlayerWindow, AnOutputThatGivesUpEndsThePlayingWithAMessage) {
    Play()->trigger();
    Consume(1000);
    ASSERT_TRUE(window->TapePlaying());
    output.failed = true;
    window->TapePlayer().Follow();
    EXPECT_FALSE(window->TapePlaying());
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "The sound output could not play the tape.");
    EXPECT_TRUE(Play()->isEnabled());
    EXPECT_TRUE(Status().isEmpty());
}

TEST_F(TapePlayerWindow, PlayNeedsABlockWithASignal) {
    window->Action("FileNewAction")->trigger();
    window->setbuttonstates();
    EXPECT_FALSE(Play()->isEnabled());
    window->SpectrumFile().AddItem(btText, false, {"words only"});
    window->setbuttonstates();
    EXPECT_FALSE(Play()->isEnabled());
    window->SpectrumFile().AddItem(btPureTone, false, {20, 2168});
    window->setbuttonstates();
    EXPECT_TRUE(Play()->isEnabled());
}

} // namespace
