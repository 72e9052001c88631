// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes one tape signal of a recording's channels. A stereo capture of a
// mono tape often has one channel worse than the other (a dead or noisy
// channel, a head out of line whose channels lag each other), and mixing
// them can cancel the tape's highs: the channels are mixed only while they
// carry the same signal in step, otherwise the one with the most of its
// power in the tape's band (and the least hiss) is taken.

#include "biquad.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TChannelChooser {
  public:
    TChannelChooser(std::size_t channels, std::int64_t sampleRate);
    // frames holds whole interleaved frames; mono gets one sample per frame.
    void Mix(std::span<const float> frames, std::span<float> mono);

  private:
    struct TChannel {
        TButterworth4 highPass, lowPass;
        double aboveHum = 0, inBand = 0; // power of this chunk
        double Quality(std::size_t frames) const;
    };
    std::size_t count_;
    std::vector<TChannel> channels_;
    std::vector<float> filtered_; // band-passed samples of the chunk, channel after channel
    std::size_t chosen_ = 0;
    bool mixing_ = true;
};
