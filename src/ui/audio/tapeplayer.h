// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays blocks of a tape on a sound output: the blocks are copied (their
// bytes shared) so that editing the list cannot touch what plays, the output
// pulls samples through a device, and a timer follows the played position
// to the block sounding there.

#include "formats/audio/tapeplayback.h"
#include "soundoutput.h"

#include <QObject>

#include <memory>
#include <vector>

class QTimer;
class TPlaybackSource;

class TTapePlayer : public QObject {
    Q_OBJECT
  public:
    enum class TStart { Started, NoDevice, NothingToPlay, Failed };

    explicit TTapePlayer(QObject* parent = nullptr);
    ~TTapePlayer() override;

    // The output to play on; the desktop's own when none was given.
    void SetOutput(std::unique_ptr<TSoundOutput> output);
    TStart Play(const TSpectrumFile& file, const std::vector<int>& blocks);
    void Stop();
    bool Playing() const { return playback_ != nullptr; }
    // The list's index of the block sounding now; -1 before the first.
    int CurrentBlock() const { return currentBlock_; }
    // Follows the output once: the block at the played position, the end.
    void Follow();

  signals:
    void blockReached(int block);
    void finished();
    // The output stopped with an error before the end.
    void failed();

  private:
    std::unique_ptr<TSoundOutput> output_;
    TSpectrumFile scratch_;
    std::vector<int> origins_;
    std::unique_ptr<TTapePlayback> playback_;
    std::unique_ptr<TPlaybackSource> source_;
    QTimer* timer_ = nullptr;
    int currentBlock_ = -1;
};
