// SPDX-License-Identifier: GPL-3.0-or-later
#include "humcanceller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::array<double, 2> kMainsHz = {50, 60};
constexpr int kHarmonics = 5;
// The estimate settles over about this time: quick enough for a hum that
// swells as a motor starts, slow enough that the tape signal in it stays
// small.
constexpr double kSettleSeconds = 0.5;
// A larger step than this would make the estimate swing wildly, as it
// would at the tiny sampling rates a damaged header can claim.
constexpr double kLargestStep = 0.01;
// The oscillators are turned back to unit length this often, against
// rounding drift.
constexpr std::int64_t kRenormalEvery = 4096;

} // namespace

THumCanceller::THumCanceller(std::int64_t sampleRate)
    : rate_(static_cast<double>(std::max<std::int64_t>(sampleRate, 1))),
      // A tone of unit amplitude has power 1/2 in each of its two parts:
      // this step settles each estimate with the time constant above.
      step_(std::min(kLargestStep, 2.0 / (kSettleSeconds * rate_))) {
    std::size_t i = 0;
    for (double mains : kMainsHz)
        for (int h = 1; h <= kHarmonics; ++h) {
            double w = 2 * std::numbers::pi * mains * h / rate_;
            tones_[i].stepCos = std::cos(w);
            tones_[i].stepSin = std::sin(w);
            ++i;
        }
}

double THumCanceller::Run(double x) {
    double hum = 0;
    for (const TTone& t : tones_)
        hum += t.a * t.cos + t.b * t.sin;
    double error = x - hum;
    const bool renormal = ++sinceRenormal_ >= kRenormalEvery;
    if (renormal) sinceRenormal_ = 0;
    for (TTone& t : tones_) {
        t.a += step_ * error * t.cos;
        t.b += step_ * error * t.sin;
        double c = t.cos * t.stepCos - t.sin * t.stepSin;
        double s = t.sin * t.stepCos + t.cos * t.stepSin;
        if (renormal) {
            double length = std::hypot(c, s);
            c /= length;
            s /= length;
        }
        t.cos = c;
        t.sin = s;
    }
    return error;
}
