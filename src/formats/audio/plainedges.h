// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Edges of a recording timed as they stand: a light low-pass, the middle of
// the recent highest and lowest levels as zero, a threshold with
// hysteresis. Too plain for a worn cassette, but exact for a handful of lone
// pulses, which the tape-band filters of TEdgeFinder would ring after and
// stretch.

#include <cstdint>
#include <span>
#include <vector>

class TPlainEdges {
  public:
    explicit TPlainEdges(std::int64_t sampleRate);
    void Add(float sample);
    // The times from edge to edge in samples, the first from the start.
    const std::vector<double>& HalfWaves() const { return halfWaves_; }
    std::size_t Count() const { return halfWaves_.size(); }

  private:
    double lowPassWeight_;
    double envelopeWeight_;
    double filtered_ = 0;
    double highest_ = 0;
    double lowest_ = 0;
    double previous_ = 0;
    double lastZero_ = 0;
    double lastEdge_ = 0;
    bool high_ = false;
    bool started_ = false;
    std::int64_t position_ = 0;
    std::vector<double> halfWaves_;
};
