// SPDX-License-Identifier: GPL-3.0-or-later
#include "channelchooser.h"

#include "edgefinder.h"

#include <algorithm>
#include <cmath>

namespace {

// Power above this is above mains hum and its first harmonics.
constexpr double kAboveHumHz = 300;
// A channel's quality is the share of its power above the hum that lies in
// the tape's band: most of it for a tape signal, an eighth for hiss at
// 44.1 kHz. Another channel must be better by this much to be taken, so
// that two channels of one signal do not take turns.
constexpr double kSwitchMargin = 0.05;
// Channels whose band-passed signals correlate at least this much carry
// the same signal in step: their mix is kept.
constexpr double kMixCorrelation = 0.8;
// Beyond full scale by far: a damaged floating-point file (kept from
// overflowing the filters).
constexpr float kLargestSample = 64;
// A channel quieter than this (about -66 dB RMS) carries nothing.
constexpr double kSilentRms = 0.0005;

} // namespace

TChannelChooser::TChannelChooser(std::size_t channels, std::int64_t sampleRate)
    : count_(std::max<std::size_t>(channels, 1)) {
    double rate = static_cast<double>(std::max<std::int64_t>(sampleRate, 1));
    channels_.resize(count_);
    for (TChannel& channel : channels_) {
        channel.highPass = TButterworth4::HighPass(kAboveHumHz, rate);
        channel.lowPass = TButterworth4::LowPass(kTapeBandHighHz, rate);
    }
}

double TChannelChooser::TChannel::Quality(std::size_t frames) const {
    if (frames == 0 || aboveHum <= 0) return 0;
    if (std::sqrt(inBand / static_cast<double>(frames)) < kSilentRms) return 0;
    return inBand / aboveHum;
}

void TChannelChooser::Mix(std::span<const float> frames, std::span<float> mono) {
    const std::size_t n = std::min(frames.size() / count_, mono.size());
    if (count_ == 1) {
        std::copy_n(frames.begin(), n, mono.begin());
        return;
    }
    filtered_.resize(n * count_);
    for (std::size_t c = 0; c < count_; ++c) {
        TChannel& channel = channels_[c];
        channel.aboveHum = channel.inBand = 0;
        float* out = filtered_.data() + c * n;
        for (std::size_t f = 0; f < n; ++f) {
            float x = frames[f * count_ + c];
            double above = channel.highPass.Run(
                std::isfinite(x) ? std::clamp(x, -kLargestSample, kLargestSample) : 0.0f);
            double y = channel.lowPass.Run(above);
            out[f] = static_cast<float>(y);
            channel.aboveHum += above * above;
            channel.inBand += y * y;
        }
    }
    std::size_t best = chosen_;
    for (std::size_t c = 0; c < count_; ++c)
        if (channels_[c].Quality(n) > channels_[best].Quality(n) + kSwitchMargin) best = c;
    chosen_ = best;
    // The same signal in step on every channel: their mix has less hiss.
    mixing_ = true;
    const float* first = filtered_.data();
    for (std::size_t c = 1; c < count_ && mixing_; ++c) {
        const float* other = filtered_.data() + c * n;
        double product = 0;
        for (std::size_t f = 0; f < n; ++f)
            product += static_cast<double>(first[f]) * other[f];
        double scale = std::sqrt(channels_[0].inBand * channels_[c].inBand);
        mixing_ = scale > 0 && product / scale >= kMixCorrelation;
    }
    for (std::size_t f = 0; f < n; ++f) {
        if (mixing_) {
            float sum = 0;
            for (std::size_t c = 0; c < count_; ++c)
                sum += frames[f * count_ + c];
            mono[f] = sum / static_cast<float>(count_);
        } else {
            mono[f] = frames[f * count_ + chosen_];
        }
    }
}
