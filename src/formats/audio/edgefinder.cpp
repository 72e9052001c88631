// SPDX-License-Identifier: GPL-3.0-or-later
#include "edgefinder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Hiss above this is no part of a tape signal (its edges come at 4 kHz at most).
constexpr double kLowPassHz = 6000;
// The highest and lowest levels fall back towards the signal over this time,
// so that the threshold stays up through most of a pause between blocks but
// follows a fading recording. Their middle is the DC level: it moves at the
// first edge after a pause, where an averaging filter would lag for many
// pilot pulses.
constexpr double kEnvelopeSeconds = 0.3;
// The threshold is this part of the envelope on either side of the DC level.
constexpr double kHysteresisShare = 0.25;
// Below this level (about -60 dB) nothing counts as signal.
constexpr double kSilenceFloor = 0.001;
// An edge whose swing is below this part of the recording's loud level
// (-24 dB) is noise in a silence, not signal.
constexpr double kQuietShare = 1.0 / 16;
// The loud level is the swing this share of the edges stays below, so that
// a click or two does not set it.
constexpr double kLoudPercentile = 0.99;
// Too few edges to tell signal from noise: all are kept.
constexpr std::size_t kFewestEdgesToJudge = 64;

} // namespace

TEdgeFinder::TEdgeFinder(std::int64_t sampleRate) {
    double rate = static_cast<double>(std::max<std::int64_t>(sampleRate, 1));
    double cutoff = std::min(kLowPassHz, rate * 0.35);
    lowPassWeight_ = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / rate);
    envelopeWeight_ = 1.0 / (kEnvelopeSeconds * rate + 1.0);
}

void TEdgeFinder::Add(std::span<const float> samples) {
    for (float sample : samples) {
        double x = std::isfinite(sample) ? static_cast<double>(sample) : 0.0;
        if (!started_) {
            filtered_ = highest_ = lowest_ = x;
            started_ = true;
        }
        filtered_ += (x - filtered_) * lowPassWeight_;
        if (filtered_ > highest_) highest_ = filtered_;
        else highest_ -= (highest_ - filtered_) * envelopeWeight_;
        if (filtered_ < lowest_) lowest_ = filtered_;
        else lowest_ += (filtered_ - lowest_) * envelopeWeight_;
        double value = filtered_ - (highest_ + lowest_) / 2;
        double threshold =
            std::max(kSilenceFloor, (highest_ - lowest_) / 2 * kHysteresisShare);
        double now = static_cast<double>(position_);
        // A crossing, also one leaving a level of exactly nothing (the flat
        // silence before the first edge), which would otherwise time that
        // edge at the start of the recording.
        if (value != 0 && (previous_ == 0 || (previous_ < 0) != (value < 0))) {
            // Linear interpolation between this sample and the one before.
            lastZero_ = now - value / (value - previous_);
        }
        bool flip = high_ ? value < -threshold : value > threshold;
        if (flip) {
            high_ = !high_;
            double edge = std::max(lastZero_, lastEdge_);
            halfWaves_.push_back(edge - lastEdge_);
            edgeLevels_.push_back(static_cast<float>(highest_ - lowest_));
            lastEdge_ = edge;
        }
        previous_ = value;
        ++position_;
    }
}

void TEdgeFinder::Finish() {
    double end = static_cast<double>(position_);
    if (end > lastEdge_) halfWaves_.push_back(end - lastEdge_);
    lastEdge_ = end;
    if (edgeLevels_.size() < kFewestEdgesToJudge) return;

    std::vector<float> levels = edgeLevels_;
    auto loud = levels.begin() + static_cast<std::ptrdiff_t>(
                                     static_cast<double>(levels.size() - 1) * kLoudPercentile);
    std::nth_element(levels.begin(), loud, levels.end());
    const double gate = static_cast<double>(*loud) * kQuietShare;
    // A dropped edge joins the half-waves on either side of it.
    std::vector<double> kept;
    kept.reserve(halfWaves_.size());
    double carried = 0;
    for (std::size_t i = 0; i < halfWaves_.size(); ++i) {
        carried += halfWaves_[i];
        bool isEdge = i < edgeLevels_.size();
        if (isEdge && static_cast<double>(edgeLevels_[i]) < gate) continue;
        kept.push_back(carried);
        carried = 0;
    }
    // Quiet edges at the very end: their time is the last half-wave's.
    if (carried > 0) kept.push_back(carried);
    halfWaves_ = std::move(kept);
    edgeLevels_.clear();
}
