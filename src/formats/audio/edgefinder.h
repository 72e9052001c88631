// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the edges of a tape signal in audio samples: a low-pass against hiss,
// the DC offset (the middle of the recent highest and lowest levels) taken
// away, and a switching threshold that follows the signal's envelope with
// hysteresis, so that quiet, loud, offset and inverted recordings give the
// same half-wave lengths. Each edge is timed at the zero crossing that led to
// it. Edges far quieter than the recording's signal (hiss or dither in the
// silence between blocks) are dropped at the end, so that silence stays
// silence.

#include <cstdint>
#include <span>
#include <vector>

class TEdgeFinder {
  public:
    explicit TEdgeFinder(std::int64_t sampleRate);
    void Add(std::span<const float> samples);
    // The end of the recording ends the last half-wave, as an edge would:
    // a block saved without a pause stops right after its last bit. Then the
    // quiet edges are dropped.
    void Finish();
    // The time from one edge to the next, in samples; the first entry is the
    // time from the start of the recording to the first edge.
    const std::vector<double>& HalfWaves() const { return halfWaves_; }

  private:
    double lowPassWeight_;
    double envelopeWeight_;
    double filtered_ = 0;
    double highest_ = 0;
    double lowest_ = 0;
    double previous_ = 0;   // the last DC-free value
    double lastZero_ = 0;   // time of the last zero crossing
    double lastEdge_ = 0;
    bool high_ = false;
    bool started_ = false;
    std::int64_t position_ = 0;
    std::vector<double> halfWaves_;
    std::vector<float> edgeLevels_; // the signal's swing at each edge
};
