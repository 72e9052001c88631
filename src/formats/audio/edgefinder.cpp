// SPDX-License-Identifier: GPL-3.0-or-later
#include "edgefinder.h"

#include <algorithm>
#include <cmath>

namespace {

// The tape's band (edgefinder.h). A gentle second-order high-pass takes out
// rumble and DC while keeping the square wave's own shape (a steeper or
// higher one bends the slow pilot tone enough to move the sync pulses'
// edges); mains hum is then cancelled (THumCanceller). Above the band, hiss:
// the fourth-order low-pass keeps the fundamental of the ROM's 0 bits
// (2 kHz) and of turbo loaders' shortest pulses (about 3 kHz), and little of
// the hiss of a full-band recording.
constexpr double kHighPassQ = 0.70710678;
// The envelope rises with the signal at once and falls back over this time:
// long beside the peaks of the slowest tone, short beside a dropout or a
// fade, so that the threshold follows the level down within a few pulses.
constexpr double kReleaseSeconds = 0.0005;
// The threshold is this part of the envelope on either side of zero: hiss
// within the tape's band must swing past it to make an edge.
constexpr double kHysteresisShare = 0.25;
// A floating-point recording can hold any value; far beyond full scale is
// a damaged file, and such values must not overflow the filters.
constexpr double kLargestSample = 64;
// Below this level (about -66 dB) nothing counts as signal.
constexpr double kSilenceFloor = 0.0005;
// An edge whose swing is below this part of the recording's loud level
// (-24 dB) is noise in a silence, not signal.
constexpr double kQuietShare = 1.0 / 16;
// The loud level is the swing this share of the edges stays below, so that
// a click or two does not set it.
constexpr double kLoudPercentile = 0.99;
// Keeps the edge levels finite when every edge is at nothing.
constexpr float kLeastLoudLevel = 1e-9f;
// Too few edges to tell signal from noise: all are kept.
constexpr std::size_t kFewestEdgesToJudge = 64;

} // namespace

TEdgeFinder::TEdgeFinder(std::int64_t sampleRate) : plain_(sampleRate), hum_(sampleRate) {
    double rate = static_cast<double>(std::max<std::int64_t>(sampleRate, 1));
    highPass_ = TBiquad::HighPass(kTapeBandLowHz, rate, kHighPassQ);
    lowPass_ = TButterworth4::LowPass(kTapeBandHighHz, rate);
    releaseWeight_ = std::exp(-1.0 / (kReleaseSeconds * rate));
}

void TEdgeFinder::Add(std::span<const float> samples) {
    for (float sample : samples) {
        double x = std::isfinite(sample)
                       ? std::clamp(static_cast<double>(sample), -kLargestSample, kLargestSample)
                       : 0.0;
        if (plain_.Count() <= kFewestEdgesToJudge) plain_.Add(static_cast<float>(x));
        if (position_ == 0) offset_ = x;
        double value = lowPass_.Run(hum_.Run(highPass_.Run(x - offset_)));
        double swing = std::abs(value);
        envelope_ = swing > envelope_ ? swing : envelope_ * releaseWeight_;
        peak_ = std::max(peak_, swing);
        double threshold = std::max(kSilenceFloor, envelope_ * kHysteresisShare);
        double now = static_cast<double>(position_);
        if (value != 0 && (previous_ == 0 || (previous_ < 0) != (value < 0))) {
            // Linear interpolation between this sample and the one before.
            lastZero_ = now - value / (value - previous_);
        }
        bool flip = high_ ? value < -threshold : value > threshold;
        if (flip) {
            high_ = !high_;
            double edge = std::max(lastZero_, lastEdge_);
            halfWaves_.push_back(edge - lastEdge_);
            edgeLevels_.push_back(static_cast<float>(peak_));
            peak_ = 0;
            lastEdge_ = edge;
        }
        previous_ = value;
        ++position_;
    }
}

void TEdgeFinder::Finish() {
    double end = static_cast<double>(position_);
    // A handful of lone pulses is no tape signal to filter (the filters
    // would ring after them and stretch them): they are timed as they stand.
    if (plain_.Count() < kFewestEdgesToJudge) {
        halfWaves_ = plain_.HalfWaves();
        edgeLevels_.assign(halfWaves_.size(), 1.0f);
        lastEdge_ = 0;
        for (double halfWave : halfWaves_)
            lastEdge_ += halfWave;
    }
    // Every entry so far ends at an edge; the one the end adds does not.
    const std::size_t edgeCount = halfWaves_.size();
    if (end > lastEdge_) {
        halfWaves_.push_back(end - lastEdge_);
        edgeLevels_.push_back(0);
    }
    lastEdge_ = end;
    if (edgeCount == 0) return;

    std::vector<float> levels(edgeLevels_.begin(),
                              edgeLevels_.begin() + static_cast<std::ptrdiff_t>(edgeCount));
    auto loud = levels.begin() + static_cast<std::ptrdiff_t>(
                                     static_cast<double>(levels.size() - 1) * kLoudPercentile);
    std::nth_element(levels.begin(), loud, levels.end());
    const float loudLevel = std::max(*loud, kLeastLoudLevel);
    const bool judge = edgeCount >= kFewestEdgesToJudge;
    const double gate = static_cast<double>(loudLevel) * kQuietShare;
    // A dropped edge joins the half-waves on either side of it.
    std::vector<double> kept;
    std::vector<float> keptLevels;
    kept.reserve(halfWaves_.size());
    keptLevels.reserve(halfWaves_.size());
    double carried = 0;
    for (std::size_t i = 0; i < halfWaves_.size(); ++i) {
        carried += halfWaves_[i];
        bool isEdge = i < edgeCount;
        if (judge && isEdge && static_cast<double>(edgeLevels_[i]) < gate) continue;
        kept.push_back(carried);
        keptLevels.push_back(isEdge ? edgeLevels_[i] / loudLevel : 0.0f);
        carried = 0;
    }
    // Quiet edges at the very end: their time is the last half-wave's.
    if (carried > 0) {
        kept.push_back(carried);
        keptLevels.push_back(0);
    }
    halfWaves_ = std::move(kept);
    edgeLevels_ = std::move(keptLevels);
}
