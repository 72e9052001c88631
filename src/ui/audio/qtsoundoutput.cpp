// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's sound output: a QAudioSink on the default output device,
// pulling 16-bit mono samples.

#include "soundoutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

namespace {

constexpr int kPreferredRate = 44100;
constexpr int kOtherRate = 48000;
constexpr qint64 kMicrosecondsPerSecond = 1000000;

// Every format the output opens is one channel of signed 16-bit samples, so the rate probe in the
// constructor and the sink in Start ask for the same format and differ only in the rate.
QAudioFormat MonoFormat(int rate) {
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

class TQtSoundOutput : public TSoundOutput {
  public:
    // With no default device the rate stays 44100, Available reports false and Start refuses
    // without building a sink.
    TQtSoundOutput() : device_(QMediaDevices::defaultAudioOutput()) {
        rate_ = kPreferredRate;
        if (!device_.isNull() && !device_.isFormatSupported(MonoFormat(rate_))) {
            // Most devices take one of the two common rates; else their own.
            rate_ = device_.isFormatSupported(MonoFormat(kOtherRate))
                        ? kOtherRate
                        : device_.preferredFormat().sampleRate();
        }
    }
    ~TQtSoundOutput() override { Stop(); }

    bool Available() const override { return !device_.isNull(); }
    int SampleRate() const override { return rate_; }

    // Any earlier sink is stopped and dropped first, so one output never drives two sinks. Success
    // needs both no error and a sink that did not stop at once after start.
    bool Start(QIODevice* source) override {
        Stop();
        if (device_.isNull()) return false;
        source_ = source;
        sink_ = std::make_unique<QAudioSink>(device_, MonoFormat(rate_));
        sink_->start(source);
        return sink_->error() == QAudio::NoError && sink_->state() != QAudio::StoppedState;
    }

    void Stop() override {
        if (sink_) sink_->stop();
        sink_.reset();
        source_ = nullptr;
    }

    // Turns the sink's processed time into samples at the chosen rate: 500000 microseconds at
    // 44100 gives 22050 samples. Multiplying before dividing keeps the fraction of a second.
    qint64 PlayedSamples() const override {
        return sink_ ? sink_->processedUSecs() * rate_ / kMicrosecondsPerSecond : 0;
    }

    // Idle alone is not the end, since a sink also idles while its source is slow to give data;
    // only idle with the source at its end, a stopped sink or no sink at all counts as finished.
    bool Finished() const override {
        return !sink_ || sink_->state() == QAudio::StoppedState ||
               (sink_->state() == QAudio::IdleState && source_ && source_->atEnd());
    }

    // An underrun is not counted as a failure: the sink reports it when the source runs short for
    // a while.
    bool Failed() const override {
        return sink_ && sink_->error() != QAudio::NoError &&
               sink_->error() != QAudio::UnderrunError;
    }

  private:
    QAudioDevice device_;
    int rate_ = kPreferredRate;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* source_ = nullptr;
};

} // namespace

std::unique_ptr<TSoundOutput> MakeSystemSoundOutput() {
    return std::make_unique<TQtSoundOutput>();
}
