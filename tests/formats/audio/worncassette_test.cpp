// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings as players make them: our own square wave, damaged the way old
// players and worn cassettes damage it (mains hum louder than the signal,
// full-band hiss, dropouts, turned polarity, stereo captures with one bad channel or
// channels out of line), must still read back into the tape's records byte
// for byte.

#include "formats/audio/audiostream.h"
#include "formats/audio/tapeaudioformat.h"

#include "formats/tape/tapformat.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"

#include "support/sampletapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kRate = 44100;

TByteBuffer Records(const TSpectrumFile& file) {
    TByteBuffer out;
    SaveTAP(file, out, nullptr);
    return out;
}

void SmallTape(TSpectrumFile& tape) {
    TByteBuffer header = {3,   'w', 'o', 'r', 'n', ' ',  ' ', ' ', ' ',
                          ' ', ' ', 200, 0,   0,   0x80, 0,   0};
    AddStandardTapeBlock(tape, StandardTapeBlock(0x00, header), 1000);
    AddStandardTapeBlock(tape, StandardTapeBlock(0xFF, sampletapes::PseudoRandomBytes(200, 9)), 1000);
}

// The tape as we record it, in -1..1.
std::vector<float> CleanSamples(const TSpectrumFile& tape) {
    TByteBuffer wav;
    TTapeAudioSave saved = SaveTapeAudio(tape, wav, kRate, 16, false, nullptr);
    EXPECT_EQ(saved.code, TTapeAudioResult::Ok);
    std::vector<float> samples;
    ReadAudioSamples(
        wav,
        [&](std::span<const float> chunk, std::int64_t) {
            samples.insert(samples.end(), chunk.begin(), chunk.end());
        },
        nullptr);
    return samples;
}

// A repeatable hiss, the same with every standard library.
class TGaussian {
  public:
    explicit TGaussian(std::uint32_t seed) : state_(seed) {}
    double Next() {
        double u1 = (static_cast<double>(Step()) + 1.0) / 4294967297.0;
        double u2 = static_cast<double>(Step()) / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }

  private:
    std::uint32_t Step() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t state_;
};

// The RMS of the signal where it is not silence.
double SignalLevel(const std::vector<float>& samples) {
    double sum = 0;
    std::size_t count = 0;
    for (float v : samples)
        if (std::abs(v) > 0.02f) {
            sum += static_cast<double>(v) * v;
            ++count;
        }
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

using TChannels = std::vector<std::vector<float>>;

void AddHum(std::vector<float>& s, double level, double db) {
    double amplitude = level * std::pow(10, db / 20) * std::sqrt(2.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double w = 2 * std::numbers::pi * 50 * static_cast<double>(i) / kRate;
        s[i] += static_cast<float>(amplitude * (std::sin(w) + 0.3 * std::sin(3 * w)));
    }
}

void AddNoise(std::vector<float>& s, double level, double snrDb, std::uint32_t seed) {
    TGaussian gauss(seed);
    double sigma = level * std::pow(10, -snrDb / 20);
    for (float& v : s)
        v += static_cast<float>(sigma * gauss.Next());
}

enum class TDamage {
    Hum,
    Noise,
    HumAndNoise,
    Dropouts,
    Inverted,
    DeadChannel,
    NoisyChannel,
    Azimuth
};

struct TDamageCase {
    const char* name;
    TDamage damage;
};

TChannels Damaged(const std::vector<float>& clean, TDamage damage) {
    const double level = SignalLevel(clean);
    TChannels out{clean};
    std::vector<float>& first = out[0];
    switch (damage) {
    case TDamage::Hum: // mains hum 6 dB louder than the signal
        AddHum(first, level, 6);
        break;
    case TDamage::Noise: // full-band hiss at a quarter of the signal's power
        AddNoise(first, level, 6, 1);
        break;
    case TDamage::HumAndNoise: // hum as loud as the signal, and hiss
        AddHum(first, level, 0);
        AddNoise(first, level, 10, 2);
        break;
    case TDamage::Dropouts: { // 15 ms at -20 dB every 0.7 s, each edge 1 ms long
        const std::size_t period = kRate * 7 / 10, slope = kRate / 1000, length = kRate * 15 / 1000;
        for (std::size_t i = 0; i < first.size(); ++i) {
            std::size_t at = i % period;
            if (at >= length + 2 * slope) continue;
            double depth = at < slope ? static_cast<double>(at) / static_cast<double>(slope)
                           : at < slope + length ? 1.0
                                                 : static_cast<double>(length + 2 * slope - at) /
                                                       static_cast<double>(slope);
            first[i] *= static_cast<float>(1 - 0.9 * depth);
        }
        break;
    }
    case TDamage::Inverted:
        for (float& v : first)
            v = -v;
        break;
    case TDamage::DeadChannel: // the second channel silent
        out.emplace_back(clean.size(), 0.0f);
        break;
    case TDamage::NoisyChannel: // the second channel hiss only, as loud as the signal
        out.emplace_back(clean.size(), 0.0f);
        AddNoise(out[1], level, 0, 3);
        break;
    case TDamage::Azimuth: { // the second channel late and dull, as from a tilted head
        std::vector<float> late(6, 0.0f);
        late.insert(late.end(), clean.begin(), clean.end() - 6);
        double smooth = 0;
        for (float& v : late) {
            smooth += (v - smooth) * 0.35;
            v = static_cast<float>(smooth);
        }
        out.push_back(std::move(late));
        break;
    }
    }
    return out;
}

// 16-bit PCM WAV of any number of channels, scaled into range as a careful
// capture would be.
TByteBuffer Wav(const TChannels& channels) {
    float peak = 1e-6f;
    for (const auto& c : channels)
        for (float v : c)
            peak = std::max(peak, std::abs(v));
    const float gain = 0.9f / peak;
    const auto count = static_cast<std::uint32_t>(channels.size());
    const auto frames = static_cast<std::uint32_t>(channels[0].size());
    TByteBuffer out;
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const std::uint32_t dataSize = frames * count * 2;
    text("RIFF");
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(count);
    u32(static_cast<std::uint32_t>(kRate));
    u32(static_cast<std::uint32_t>(kRate) * count * 2);
    u16(count * 2);
    u16(16);
    text("data");
    u32(dataSize);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (const auto& c : channels)
            u16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(c[f] * gain * 32767))));
    return out;
}

class WornCassette : public testing::TestWithParam<TDamageCase> {};

TEST_P(WornCassette, RecordsReadBackByteForByte) {
    TSpectrumFile tape;
    SmallTape(tape);
    std::vector<float> clean = CleanSamples(tape);
    ASSERT_GT(clean.size(), static_cast<std::size_t>(kRate));
    TByteBuffer wav = Wav(Damaged(clean, GetParam().damage));

    TSpectrumFile back;
    TReadRequest request;
    request.bytes = wav;
    request.fileName = "worn.wav";
    request.fileType = ftWav;
    request.fileSize = static_cast<std::int64_t>(wav.size());
    TFormatResult read = ReadTapeAudioFile(back, request);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.message, "");
    EXPECT_EQ(Records(back), Records(tape));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, WornCassette,
    testing::Values(TDamageCase{"hum_6dB_above_signal", TDamage::Hum},
                    TDamageCase{"hiss_6dB_below_signal", TDamage::Noise},
                    TDamageCase{"hum_as_loud_as_signal_and_hiss", TDamage::HumAndNoise},
                    TDamageCase{"dropouts", TDamage::Dropouts},
                    TDamageCase{"inverted_polarity", TDamage::Inverted},
                    TDamageCase{"stereo_one_channel_dead", TDamage::DeadChannel},
                    TDamageCase{"stereo_one_channel_hiss", TDamage::NoisyChannel},
                    TDamageCase{"stereo_channels_out_of_line", TDamage::Azimuth}),
    [](const testing::TestParamInfo<TDamageCase>& info) { return std::string(info.param.name); });

} // namespace
