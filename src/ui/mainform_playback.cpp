// SPDX-License-Identifier: GPL-3.0-or-later
// Playing the tape on the sound output: the list follows the block that
// sounds, without touching the blocks or the undo list.

#include "audio/tapeplayer.h"
#include "blocklistmodel.h"
#include "mainform.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>

namespace {

// Shared by the player's failed signal and a Failed result from Play.
constexpr const char* kSoundOutputFailedMessage = "The sound output could not play the tape.";

} // namespace

// The label is registered in statusFields_ under its object name so that StatusField can find it
// later. The blockReached signal drives ShowPlayedBlock, and finished clears the label once
// playback ends.
void Tmainform::CreateTapePlayer() {
    tapePlayer_ = new TTapePlayer(this);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("PlayInfoLabel"));
    statusFields_[label->objectName()] = label;
    statusBar()->addWidget(label);
    connect(Action("PlayTapeAction"), &QAction::triggered, this, &Tmainform::PlayTape);
    connect(Action("StopTapeAction"), &QAction::triggered, this, &Tmainform::StopTape);
    connect(tapePlayer_, &TTapePlayer::blockReached, this, &Tmainform::ShowPlayedBlock);
    connect(tapePlayer_, &TTapePlayer::failed, this,
            [this] { host_->Prompt().ShowMessage(kSoundOutputFailedMessage); });
    connect(tapePlayer_, &TTapePlayer::finished, this, [this] {
        StatusField(QStringLiteral("PlayInfoLabel"))->clear();
        setbuttonstates();
    });
}

// False until CreateTapePlayer has run.
bool Tmainform::TapePlaying() const {
    return tapePlayer_ && tapePlayer_->Playing();
}

void Tmainform::PlayTape() {
    TBlockSelection selection = CurrentSelection();
    const TSpectrumFile& file = document_.File();
    // The focused row is the starting point; without one, the first selected row is used.
    int current = selection.focused >= 0 ? selection.focused : selection.First();
    // Several selected rows play alone; one row plays with all after it.
    playingSelection_ = selection.Rows().size() >= 2;
    // playingSelection_ is set before Play starts, so ShowPlayedBlock already knows whether to
    // keep the selection.
    std::vector<int> blocks = PlaybackBlocks(file.Count(), current, selection.Rows());
    switch (tapePlayer_->Play(file, blocks)) {
    case TTapePlayer::TStart::Started:
        break;
    case TTapePlayer::TStart::NoDevice:
        host_->Prompt().ShowMessage("No sound output device found!");
        break;
    case TTapePlayer::TStart::NothingToPlay:
        host_->Prompt().ShowMessage("The blocks to play have no tape signal.");
        break;
    case TTapePlayer::TStart::Failed:
        host_->Prompt().ShowMessage(kSoundOutputFailedMessage);
        break;
    }
    // The buttons are refreshed whatever Play returned.
    setbuttonstates();
}

// Does nothing before CreateTapePlayer. The label is cleared in every case, but the buttons are
// refreshed only if something was playing.
void Tmainform::StopTape() {
    if (!tapePlayer_) return;
    bool wasPlaying = tapePlayer_->Playing();
    tapePlayer_->Stop();
    if (QLabel* label = StatusField(QStringLiteral("PlayInfoLabel"))) label->clear();
    if (wasPlaying) setbuttonstates();
}

void Tmainform::ShowPlayedBlock(int block) {
    const TSpectrumFile& file = document_.File();
    QLabel* label = StatusField(QStringLiteral("PlayInfoLabel"));
    // A block outside the list clears the label and leaves the rows alone.
    if (block < 0 || block >= file.Count()) {
        label->clear();
        return;
    }
    // Shows the block's own number from GetBlockNumber, not its row in the list.
    label->setText(QStringLiteral("Playing block %1").arg(file.GetBlockNumber(block)));
    QModelIndex row = listModel_->index(block, 0);
    // A played selection stays selected, and only the current row moves.
    QItemSelectionModel* model = blocksListView_->selectionModel();
    // While a selection plays, NoUpdate moves only the current index. Otherwise the playing row
    // becomes the only selected row.
    model->setCurrentIndex(row, playingSelection_ ? QItemSelectionModel::NoUpdate
                                                  : QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    blocksListView_->scrollTo(row);
}
