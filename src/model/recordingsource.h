// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording a list was read from, as a handle to the file rather than
// its samples: blocks read from it share one, and whoever shows the signal
// under a block reads the few samples it needs when it needs them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class TRecordingSource {
  public:
    virtual ~TRecordingSource() = default;
    virtual const std::string& Path() const = 0;
    virtual std::int64_t SampleRate() const = 0;
    virtual std::int64_t Frames() const = 0;
    // Reads frames from firstFrame on, mixed to mono in -1..1, into out; the
    // number read (0 when the file is gone or was changed since it was read).
    virtual std::size_t Read(std::int64_t firstFrame, std::span<float> out) const = 0;
};
