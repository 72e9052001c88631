// SPDX-License-Identifier: GPL-3.0-or-later
#include "tapeplayer.h"

#include <QIODevice>
#include <QTimer>

#include <cstring>

namespace {

// How often the list follows the sound.
constexpr int kFollowIntervalMs = 100;
// One 16-bit sample takes two bytes.
constexpr qint64 kBytesPerSample = 2;
// The size of the copy buffer, the largest piece asked of the playback at once, and the amount
// bytesAvailable promises while the playback has more.
constexpr std::size_t kReadPieceSamples = 4096;

} // namespace

// The samples of a playback as a read-only sequential device.
class TPlaybackSource : public QIODevice {
  public:
    explicit TPlaybackSource(TTapePlayback& playback) : playback_(playback) {}

    bool isSequential() const override { return true; }
    // The end needs both an exhausted playback and nothing left in QIODevice's own buffer.
    bool atEnd() const override { return playback_.AtEnd() && QIODevice::bytesAvailable() == 0; }
    qint64 bytesAvailable() const override {
        // The playback's remaining length is never asked for: one piece's worth is reported while
        // it is not at its end, which keeps the sink reading.
        return (playback_.AtEnd() ? 0 : kReadPieceSamples * kBytesPerSample) +
               QIODevice::bytesAvailable();
    }

  protected:
    // Reads whole samples only: a maxSize of 9 asks for 4 samples and returns at most 8 bytes.
    // Pieces of up to 4096 samples go through buffer_ until the request is met or the playback
    // yields nothing, so a read may come back short, and 0 means the end.
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 wanted = maxSize / kBytesPerSample;
        qint64 written = 0;
        while (written < wanted) {
            std::size_t piece = static_cast<std::size_t>(
                std::min<qint64>(wanted - written, static_cast<qint64>(kReadPieceSamples)));
            std::size_t count = playback_.Read(std::span(buffer_, piece));
            if (count == 0) break;
            std::memcpy(data + written * kBytesPerSample, buffer_, count * sizeof(std::int16_t));
            written += static_cast<qint64>(count);
        }
        return written * kBytesPerSample;
    }
    // The device is read-only; every write reports an error.
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    TTapePlayback& playback_;
    std::int16_t buffer_[kReadPieceSamples];
};

TTapePlayer::TTapePlayer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setInterval(kFollowIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TTapePlayer::Follow);
}

TTapePlayer::~TTapePlayer() {
    Stop();
}

// The old output is stopped before it is replaced, so it no longer pulls from a source that Stop
// then destroys.
void TTapePlayer::SetOutput(std::unique_ptr<TSoundOutput> output) {
    Stop();
    output_ = std::move(output);
}

// Each path that fails after work has begun calls Stop, so no half-built playback, source or
// copied blocks stay behind.
TTapePlayer::TStart TTapePlayer::Play(const TSpectrumFile& file, const std::vector<int>& blocks) {
    Stop();
    if (!output_) output_ = MakeSystemSoundOutput();
    if (!output_->Available()) return TStart::NoDevice;
    origins_ = CopyPlaybackBlocks(file, blocks, scratch_);
    // The copies in scratch_ are numbered from 0, so every one of them plays; Follow uses origins_
    // to turn a copy's number back into the list's index.
    std::vector<int> all(origins_.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    playback_ = std::make_unique<TTapePlayback>(scratch_, all, output_->SampleRate());
    if (playback_->AtEnd()) {
        Stop();
        return TStart::NothingToPlay;
    }
    source_ = std::make_unique<TPlaybackSource>(*playback_);
    // Unbuffered: the played position counts what the output took, no read-ahead.
    source_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!output_->Start(source_.get())) {
        Stop();
        return TStart::Failed;
    }
    timer_->start();
    // Following at once reports the first block without waiting a whole timer interval.
    Follow();
    return TStart::Started;
}

// The output is stopped before the source and playback are destroyed, since the output reads
// through source_, which reads playback_. currentBlock_ goes back to -1 without a signal.
void TTapePlayer::Stop() {
    timer_->stop();
    if (output_) output_->Stop();
    source_.reset();
    playback_.reset();
    scratch_.Clear();
    origins_.clear();
    currentBlock_ = -1;
}

void TTapePlayer::Follow() {
    if (!playback_) return;
    // Before the first block's start BlockAt gives -1, and the first start's block is taken
    // instead, so the list marks what is about to sound.
    int block = playback_->BlockAt(output_->PlayedSamples());
    if (block < 0 && !playback_->Starts().empty()) block = playback_->Starts().front().block;
    int origin = block >= 0 ? origins_[static_cast<std::size_t>(block)] : -1;
    // A signal fires only when the list's index changes, not on every tick.
    if (origin != currentBlock_) {
        currentBlock_ = origin;
        emit blockReached(origin);
    }
    // The failure is read before Stop, which stops the output and so clears what Failed looks at.
    // On a failure finished is still sent, followed by failed.
    bool broken = output_->Failed();
    if (broken || output_->Finished()) {
        Stop();
        emit finished();
        if (broken) emit failed();
    }
}
