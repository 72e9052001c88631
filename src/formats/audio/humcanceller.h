// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Takes mains hum out of a recording: 50 and 60 Hz with their first
// harmonics, each followed in amplitude and phase by an adaptive filter and
// subtracted. A high-pass steep enough to do the same would bend the tape's
// own slow tones; the tape signal, far above these frequencies, averages
// out of the estimate.

#include <array>
#include <cstdint>

class THumCanceller {
  public:
    explicit THumCanceller(std::int64_t sampleRate);
    double Run(double x);

  private:
    static constexpr std::size_t kTones = 10; // 5 harmonics of each mains frequency
    struct TTone {
        double cos = 1, sin = 0; // the oscillator's phase
        double stepCos = 1, stepSin = 0;
        double a = 0, b = 0; // the hum's estimate at this frequency
    };
    std::array<TTone, kTones> tones_{};
    double rate_;
    double step_; // how far each sample moves the estimates
    std::int64_t sinceRenormal_ = 0;
};
