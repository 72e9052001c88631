// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Second-order filter sections (the audio cookbook's high- and low-pass), and
// fourth-order Butterworth filters built from two of them: steep enough to
// take mains hum out below a tape's band and hiss out above it, cheap enough
// to run on every sample.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

class TBiquad {
  public:
    TBiquad() = default;
    static TBiquad LowPass(double hz, double rate, double q) { return Make(hz, rate, q, false); }
    static TBiquad HighPass(double hz, double rate, double q) { return Make(hz, rate, q, true); }

    double Run(double x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

  private:
    static TBiquad Make(double hz, double rate, double q, bool high) {
        // Kept below the Nyquist frequency whatever the rate.
        double w = 2 * std::numbers::pi * std::min(hz, rate * 0.45) / rate;
        double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        TBiquad f;
        double side = high ? (1 + c) / 2 : (1 - c) / 2;
        f.b0_ = side / a0;
        f.b1_ = (high ? -(1 + c) : 1 - c) / a0;
        f.b2_ = side / a0;
        f.a1_ = -2 * c / a0;
        f.a2_ = (1 - alpha) / a0;
        return f;
    }

    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// Two sections with the Butterworth Q values of the fourth order.
class TButterworth4 {
  public:
    TButterworth4() = default;
    static TButterworth4 LowPass(double hz, double rate) {
        return {TBiquad::LowPass(hz, rate, kQ[0]), TBiquad::LowPass(hz, rate, kQ[1])};
    }
    static TButterworth4 HighPass(double hz, double rate) {
        return {TBiquad::HighPass(hz, rate, kQ[0]), TBiquad::HighPass(hz, rate, kQ[1])};
    }
    double Run(double x) { return second_.Run(first_.Run(x)); }

  private:
    static constexpr std::array<double, 2> kQ = {0.54119610, 1.30656296};
    TButterworth4(TBiquad first, TBiquad second) : first_(first), second_(second) {}
    TBiquad first_, second_;
};
