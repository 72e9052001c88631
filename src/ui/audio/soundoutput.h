// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where played tape samples go: the desktop's sound output through Qt
// Multimedia, or any other consumer that pulls 16-bit mono samples from a
// device when it wants them (the tests' stand-in has no sound device).

#include <QtGlobal>

#include <memory>

class QIODevice;

class TSoundOutput {
  public:
    virtual ~TSoundOutput() = default;
    // False when there is no device to play on.
    virtual bool Available() const = 0;
    // The rate the output plays 16-bit mono samples at.
    virtual int SampleRate() const = 0;
    // Starts pulling samples from source; false when it could not start.
    virtual bool Start(QIODevice* source) = 0;
    virtual void Stop() = 0;
    // Samples played since Start.
    virtual qint64 PlayedSamples() const = 0;
    // The source ran dry and all it gave was played.
    virtual bool Finished() const = 0;
    // The device gave up (it went away, or refused the stream).
    virtual bool Failed() const { return false; }
};

// The default sound output of the desktop.
std::unique_ptr<TSoundOutput> MakeSystemSoundOutput();
