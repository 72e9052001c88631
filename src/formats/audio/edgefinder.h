// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the edges of a tape signal in audio samples. What players add is
// taken away first: a band-pass over the tape's band removes rumble and DC
// below it and hiss above it, and mains hum is cancelled, so that hiss over
// the whole band counts only as far as it falls in the tape's band. A
// switching threshold follows the band-passed signal's envelope with
// hysteresis (fast enough to follow fades and dropouts), so that quiet, loud,
// offset and inverted recordings give the same half-wave lengths. Each edge
// is timed at the zero crossing that led to it. Edges far quieter than the
// recording's signal (hiss or dither in the silence between blocks) are
// dropped at the end, so that silence stays silence.

#include "biquad.h"
#include "humcanceller.h"
#include "plainedges.h"

#include <cstdint>
#include <span>
#include <vector>

// The tape's band (see edgefinder.cpp): what lies outside it is rumble or
// hiss.
inline constexpr double kTapeBandLowHz = 50;
inline constexpr double kTapeBandHighHz = 3000;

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
    // After Finish: the band-passed signal's peak swing in each half-wave,
    // as a share of the recording's loud level (about 1 for a clear one, low
    // for a doubtful one); the same length as HalfWaves (the end of the
    // recording, which is no edge, counts as 0).
    const std::vector<float>& EdgeLevels() const { return edgeLevels_; }

  private:
    TPlainEdges plain_; // for a recording of a handful of pulses only
    THumCanceller hum_;
    TBiquad highPass_;
    TButterworth4 lowPass_;
    double releaseWeight_;
    // The first sample's level, taken away before filtering: a recording
    // that starts away from zero would otherwise ring as if it had an edge.
    double offset_ = 0;
    double envelope_ = 0;
    double peak_ = 0;     // the highest swing since the last edge
    double previous_ = 0; // the last band-passed value
    double lastZero_ = 0; // time of the last zero crossing
    double lastEdge_ = 0;
    bool high_ = false;
    std::int64_t position_ = 0;
    std::vector<double> halfWaves_;
    std::vector<float> edgeLevels_; // the peak swing of the half-wave each edge ends
};
