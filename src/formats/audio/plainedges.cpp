// SPDX-License-Identifier: GPL-3.0-or-later
#include "plainedges.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Above any pulse's fundamental; only a sample's worth of smoothing.
constexpr double kLowPassHz = 6000;
// The highest and lowest levels fall back towards the signal over this time.
constexpr double kEnvelopeSeconds = 0.3;
constexpr double kHysteresisShare = 0.25;
// Below this level (about -60 dB) nothing counts as signal.
constexpr double kSilenceFloor = 0.001;

} // namespace

TPlainEdges::TPlainEdges(std::int64_t sampleRate) {
    double rate = static_cast<double>(std::max<std::int64_t>(sampleRate, 1));
    double cutoff = std::min(kLowPassHz, rate * 0.35);
    lowPassWeight_ = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / rate);
    envelopeWeight_ = 1.0 / (kEnvelopeSeconds * rate + 1.0);
}

void TPlainEdges::Add(float sample) {
    double x = static_cast<double>(sample);
    if (!started_) {
        filtered_ = highest_ = lowest_ = x;
        started_ = true;
    }
    filtered_ += (x - filtered_) * lowPassWeight_;
    if (filtered_ > highest_)
        highest_ = filtered_;
    else
        highest_ -= (highest_ - filtered_) * envelopeWeight_;
    if (filtered_ < lowest_)
        lowest_ = filtered_;
    else
        lowest_ += (filtered_ - lowest_) * envelopeWeight_;
    double value = filtered_ - (highest_ + lowest_) / 2;
    double threshold = std::max(kSilenceFloor, (highest_ - lowest_) / 2 * kHysteresisShare);
    double now = static_cast<double>(position_);
    // A crossing, also one leaving a level of exactly nothing.
    if (value != 0 && (previous_ == 0 || (previous_ < 0) != (value < 0)))
        lastZero_ = now - value / (value - previous_);
    if (high_ ? value < -threshold : value > threshold) {
        high_ = !high_;
        double edge = std::max(lastZero_, lastEdge_);
        halfWaves_.push_back(edge - lastEdge_);
        lastEdge_ = edge;
    }
    previous_ = value;
    ++position_;
}
