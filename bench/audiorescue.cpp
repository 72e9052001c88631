// SPDX-License-Identifier: GPL-3.0-or-later
// The tapes, damage and record counting of bench/audio_rescue.sh, standing
// on its own (no part of the program under test), so that a fault in our
// reader cannot hide in the measuring stick.
//
// usage:
//   bench_audiorescue tape N OUT.tzx        write generated tape N (0..2)
//   bench_audiorescue degrade RECIPE IN.wav OUT.wav
//       RECIPE: steps joined by '+', each NAME or NAME:VALUE:
//         stereo           both channels the same
//         hum:DB           50 Hz mains hum with harmonics, DB against the signal
//         noise:SNR        white noise over the full band, SNR in dB
//         lowpass:HZ       worn highs (4th order)
//         speed:PERCENT    motor fast or slow
//         wobble:PERCENT   motor wobble at 0.7 Hz
//         clip             driven into an uneven clipper
//         dropouts         short dips to -20 dB
//         azimuth          one channel late by 6 samples and dull (stereo)
//         deadchannel      the second channel only hiss (stereo)
//         invert           polarity turned over
//   bench_audiorescue count REF.tzx DECODED.tzx
//       prints how many of REF's records DECODED holds byte for byte, in order

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file into memory. A file that cannot be opened comes back empty, which ReadWav
// then rejects and Records treats as holding no records.
Bytes ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool WriteAll(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Appends the low 16 bits of v, low byte first; for example 300 is written as 0x2C 0x01.
void U16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// ---- tapes ----------------------------------------------------------------

Bytes Pattern(std::size_t size, unsigned seed) {
    // A linear congruential sequence supplies the bytes, and each byte is bits 16 to 23 of the
    // state. A given seed always gives the same body, and each tape uses its own seed so that no
    // two records share a body.
    Bytes data(size);
    for (auto& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return data;
}

// The last byte is the XOR of the flag and every body byte, so the XOR over the whole record is
// zero. For example, flag 0xFF and body {0x01} give a check byte of 0xFE.
Bytes Record(std::uint8_t flag, const Bytes& body) {
    Bytes r{flag};
    r.insert(r.end(), body.begin(), body.end());
    std::uint8_t x = 0;
    for (auto b : r)
        x ^= b;
    r.push_back(x);
    return r;
}

// Builds a 17-byte body and wraps it in a record with flag 0x00, 19 bytes in all. A name longer
// than ten characters is cut, and a shorter one is padded with spaces. The second word is 10 for
// type 0 and 32768 otherwise. The third word is the length for type 0 and zero otherwise.
Bytes Header(std::uint8_t type, const char* name, std::size_t length) {
    Bytes h{type};
    for (int i = 0; i < 10; ++i)
        h.push_back(static_cast<std::uint8_t>(*name ? *name++ : ' '));
    U16(h, static_cast<unsigned>(length));
    U16(h, type == 0 ? 10 : 32768);
    U16(h, type == 0 ? static_cast<unsigned>(length) : 0);
    return Record(0x00, h);
}

// The fields are in the order Turbo writes them into a TZX turbo block: pilot pulse, the two sync
// pulses, zero bit, one bit (all as pulse lengths), then the number of pilot pulses.
struct TTurbo {
    unsigned pilot, sync1, sync2, zero, one, pilotPulses;
};
// Two loaders' timings, neither the ROM's: about 1.6 and 2 times its speed.
constexpr TTurbo kTurboA{1600, 450, 500, 600, 1200, 3000};
constexpr TTurbo kTurboB{1400, 400, 440, 520, 1040, 2500};

// Writes TZX block 0x10: the id, the pause in ms, a 16-bit record length, then the record. Records
// therefore need to stay under 65536 bytes; those made here are at most 1002.
void Standard(Bytes& tzx, const Bytes& record, unsigned pauseMs = 1000) {
    tzx.push_back(0x10);
    U16(tzx, pauseMs);
    U16(tzx, static_cast<unsigned>(record.size()));
    tzx.insert(tzx.end(), record.begin(), record.end());
}

// Writes TZX block 0x11: after the id come six timing words, a byte saying all 8 bits of the last
// byte are used, the pause and a 24-bit length. That is 18 bytes before the data, the offsets
// Records reads back.
void Turbo(Bytes& tzx, const Bytes& record, const TTurbo& t, unsigned pauseMs = 1000) {
    tzx.push_back(0x11);
    for (unsigned v : {t.pilot, t.sync1, t.sync2, t.zero, t.one, t.pilotPulses})
        U16(tzx, v);
    tzx.push_back(8);
    U16(tzx, pauseMs);
    auto n = static_cast<std::uint32_t>(record.size());
    tzx.push_back(static_cast<std::uint8_t>(n));
    tzx.push_back(static_cast<std::uint8_t>(n >> 8));
    tzx.push_back(static_cast<std::uint8_t>(n >> 16));
    tzx.insert(tzx.end(), record.begin(), record.end());
}

Bytes MakeTape(int n) {
    // The eight signature bytes are followed by version 1.20 as two bytes, which is why Records
    // starts reading blocks at offset 10.
    Bytes tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    // Any n other than 0 or 1 selects the last tape, so "tape 5" writes the same file as "tape 2".
    switch (n) {
    case 0: // two programs at ROM speed
        Standard(tzx, Header(0, "loader", 300));
        Standard(tzx, Record(0xFF, Pattern(300, 1)));
        Standard(tzx, Header(3, "screen", 1000));
        Standard(tzx, Record(0xFF, Pattern(1000, 2)));
        break;
    case 1: // a ROM header, then a turbo loader's header and data
        Standard(tzx, Header(3, "turbo", 40));
        Standard(tzx, Record(0xFF, Pattern(40, 3)));
        Turbo(tzx, Header(3, "game", 900), kTurboA);
        Turbo(tzx, Record(0xFF, Pattern(900, 4)), kTurboA);
        break;
    default: // ROM, turbo of another speed, ROM again
        Standard(tzx, Header(0, "mixed", 500));
        Standard(tzx, Record(0xFF, Pattern(500, 5)));
        // This turbo data record has no header block before it, unlike every other data record on
        // the three tapes.
        Turbo(tzx, Record(0xFF, Pattern(800, 6)), kTurboB);
        Standard(tzx, Header(3, "last", 200));
        Standard(tzx, Record(0xFF, Pattern(200, 7)), 500);
        break;
    }
    return tzx;
}

// ---- records of a TZX (or TAP) --------------------------------------------

std::uint32_t Le(const Bytes& b, std::size_t at, int n) {
    // Reads n bytes little-endian starting at `at`. Bytes past the end count as zero, so a
    // truncated length field gives a smaller value instead of reading out of range. For example,
    // bytes 0x2C 0x01 give 300.
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 |
            (at + static_cast<std::size_t>(i) < b.size() ? b[at + static_cast<std::size_t>(i)] : 0);
    return v;
}

// The data of standard, turbo and pure data blocks; the rest is skipped.
std::vector<Bytes> Records(const Bytes& file) {
    std::vector<Bytes> records;
    // A record is kept only if it lies wholly inside the file. A truncated last block is dropped,
    // while the caller still advances past it.
    auto take = [&](std::size_t at, std::size_t n) {
        if (at + n <= file.size())
            records.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                                 file.begin() + static_cast<std::ptrdiff_t>(at + n));
    };
    // Anything without the TZX signature, or shorter than 10 bytes, is read as a TAP: a run of
    // 2-byte lengths, each followed by that many bytes.
    if (file.size() < 10 || std::memcmp(file.data(), "ZXTape!\x1A", 8) != 0) {
        // A length that runs past the end drops that record and ends the loop, because `at` then
        // lies beyond the file.
        for (std::size_t at = 0; at + 2 <= file.size();) { // TAP
            std::size_t n = Le(file, at, 2);
            take(at + 2, n);
            at += 2 + n;
        }
        return records;
    }
    std::size_t at = 10;
    while (at < file.size()) {
        std::uint8_t id = file[at++];
        std::size_t skip = 0;
        switch (id) {
        case 0x10:
            // In block 0x10 the length sits after the 2-byte pause and the data starts 4 bytes in,
            // the layout Standard writes.
            take(at + 4, Le(file, at + 2, 2));
            skip = 4 + Le(file, at + 2, 2);
            break;
        case 0x11:
            // In block 0x11 the 3-byte length sits at offset 15 and the data at 18, matching
            // Turbo.
            take(at + 18, Le(file, at + 15, 3));
            skip = 18 + Le(file, at + 15, 3);
            break;
        case 0x12:
            skip = 4;
            break;
        case 0x13:
            skip = 1 + 2 * static_cast<std::size_t>(Le(file, at, 1));
            break;
        case 0x14:
            // In a pure data block the 3-byte length is at offset 7 and the data starts at 10.
            take(at + 10, Le(file, at + 7, 3));
            skip = 10 + Le(file, at + 7, 3);
            break;
        case 0x15:
            // A direct recording is skipped, so its samples never become records.
            skip = 8 + Le(file, at + 5, 3);
            break;
        case 0x18:
        case 0x19:
            skip = 4 + Le(file, at, 4);
            break;
        case 0x20:
        case 0x23:
        case 0x24:
            skip = 2;
            break;
        case 0x21:
        case 0x30:
            skip = 1 + Le(file, at, 1);
            break;
        case 0x22:
        case 0x25:
        case 0x27:
            // These ids carry no body after the id byte.
            break;
        case 0x26:
            skip = 2 + 2 * static_cast<std::size_t>(Le(file, at, 2));
            break;
        case 0x28:
        case 0x32:
            skip = 2 + Le(file, at, 2);
            break;
        case 0x2A:
            skip = 4;
            break;
        case 0x2B:
            skip = 5;
            break;
        case 0x31:
            skip = 2 + Le(file, at + 1, 1);
            break;
        case 0x33:
            skip = 1 + 3 * static_cast<std::size_t>(Le(file, at, 1));
            break;
        case 0x35:
            skip = 20 + Le(file, at + 16, 4);
            break;
        case 0x5A:
            skip = 9;
            break;
        default:
            skip = 4 + Le(file, at, 4);
            break; // the extension rule
        }
        // A length larger than the rest of the file moves `at` past the end and stops the walk.
        at += skip;
    }
    return records;
}

// ---- audio ----------------------------------------------------------------

struct TAudio {
    int rate = 44100;
    // Holds one vector per channel with samples in -1..1. Every step keeps all channels the same
    // length, because WriteWav indexes each of them by channel 0's frame count.
    std::vector<std::vector<float>> ch;
    std::size_t Frames() const { return ch.empty() ? 0 : ch[0].size(); }
};

// Walks the RIFF chunks after the 12-byte header. A "fmt " chunk has to come before the data
// chunk, and only 8- and 16-bit samples are accepted. The first usable data chunk ends the walk
// with true; if none is found, the result is false.
bool ReadWav(const char* path, TAudio& audio) {
    Bytes b = ReadAll(path);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
    int channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::size_t n = Le(b, at + 4, 4);
        if (!std::memcmp(&b[at], "fmt ", 4)) {
            // These offsets count from the chunk's 8-byte header: the channel count is at +10, the
            // rate at +12 and the bits per sample at +22.
            channels = static_cast<int>(Le(b, at + 10, 2));
            audio.rate = static_cast<int>(Le(b, at + 12, 4));
            bits = static_cast<int>(Le(b, at + 22, 2));
        } else if (!std::memcmp(&b[at], "data", 4) && channels > 0 && (bits == 8 || bits == 16)) {
            std::size_t width =
                static_cast<std::size_t>(bits / 8) * static_cast<std::size_t>(channels);
            // Bounded by both the declared size and the bytes actually present, so a truncated
            // file still yields what it holds. For example, 16-bit stereo has a width of 4, so n =
            // 1000 gives 250 frames.
            std::size_t frames = std::min(n, b.size() - at - 8) / width;
            audio.ch.assign(static_cast<std::size_t>(channels), std::vector<float>(frames));
            for (std::size_t f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c) {
                    std::size_t p = at + 8 + f * width + static_cast<std::size_t>(c * bits / 8);
                    // 8-bit samples are unsigned around 128, so 0..255 maps to -1..0.992; 16-bit
                    // samples are signed.
                    audio.ch[static_cast<std::size_t>(c)][f] =
                        bits == 8
                            ? (b[p] - 128) / 128.0f
                            : static_cast<float>(static_cast<std::int16_t>(Le(b, p, 2))) / 32768.0f;
                }
            return true;
        }
        // RIFF pads chunks with an odd size by one byte. For example, n = 17 puts the next chunk
        // 26 bytes further on.
        at += 8 + n + (n & 1);
    }
    return false;
}

// Always writes 16-bit PCM with the input's rate and channel count behind a 44-byte header, whose
// RIFF size is 36 plus the data size.
bool WriteWav(const char* path, const TAudio& audio) {
    auto channels = static_cast<unsigned>(audio.ch.size());
    std::size_t frames = audio.Frames();
    auto dataSize = static_cast<std::uint32_t>(frames * channels * 2);
    Bytes b = {'R', 'I', 'F', 'F'};
    auto u32 = [&](std::uint32_t v) {
        U16(b, v & 0xFFFF);
        U16(b, v >> 16);
    };
    u32(36 + dataSize);
    for (char c : std::string("WAVEfmt "))
        b.push_back(static_cast<std::uint8_t>(c));
    u32(16);
    U16(b, 1);
    U16(b, channels);
    u32(static_cast<std::uint32_t>(audio.rate));
    // These are the byte rate and the block align, both derived from two bytes per sample.
    u32(static_cast<std::uint32_t>(audio.rate) * channels * 2);
    U16(b, channels * 2);
    U16(b, 16);
    for (char c : std::string("data"))
        b.push_back(static_cast<std::uint8_t>(c));
    u32(dataSize);
    // One gain for the whole recording keeps the damage's proportions.
    float peak = 1e-9f;
    for (auto& c : audio.ch)
        for (float v : c)
            peak = std::max(peak, std::abs(v));
    // The gain only lowers the level, and only when the peak exceeds 0.97; quieter audio keeps its
    // level. For example, a peak of 1.94 gives a gain of 0.5.
    float gain = peak > 0.97f ? 0.97f / peak : 1.0f;
    for (std::size_t f = 0; f < frames; ++f)
        for (auto& c : audio.ch)
            U16(b, static_cast<std::uint16_t>(
                       static_cast<std::int16_t>(std::lround(c[f] * gain * 32767))));
    return WriteAll(path, b);
}

// A second-order section in transposed direct form, with z1 and z2 as its state. The defaults pass
// the signal through unchanged.
struct TBiquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    static TBiquad LowPass(double hz, double rate, double q) {
        double w = 2 * std::numbers::pi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        double a0 = 1 + alpha;
        // The values are in member order b0, b1, b2, a1, a2, all divided by a0, with the state
        // starting at zero.
        return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    }
    float Run(float x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }
};

void LowPass(std::vector<float>& s, double hz, int rate) {
    // The two sections run one after the other, in place: the second filters the first one's
    // output, and each starts from zero state.
    for (double q : {0.5412, 1.3066}) { // 4th-order Butterworth
        TBiquad f = TBiquad::LowPass(hz, rate, q);
        for (float& v : s)
            v = f.Run(v);
    }
}

// The signal's level: RMS over the samples that are not silence.
double SignalRms(const TAudio& a) {
    // Only channel 0 is measured. When no sample exceeds 0.02, the level falls back to 0.1. For
    // example, samples 0.5, -0.5 and 0.01 give 0.5.
    double sum = 0;
    std::size_t n = 0;
    for (float v : a.ch[0])
        if (std::abs(v) > 0.02f) {
            sum += static_cast<double>(v) * v;
            ++n;
        }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.1;
}

// Plays the recording at a rate that changes over time (1 = as recorded).
void Resample(TAudio& a, const std::function<double(double)>& rateAt) {
    // Every channel uses the same rate curve, evaluated at the output time, so the channels stay
    // equal in length and aligned. Each output sample interpolates linearly between two
    // neighbours; rate 1.02 turns 10000 samples into about 9804. A channel of zero or one sample
    // comes out empty.
    for (auto& c : a.ch) {
        std::vector<float> out;
        out.reserve(c.size() + c.size() / 8);
        for (double p = 0; p + 1 < static_cast<double>(c.size());
             p += rateAt(static_cast<double>(out.size()) / a.rate)) {
            auto i = static_cast<std::size_t>(p);
            double f = p - static_cast<double>(i);
            out.push_back(static_cast<float>(c[i] * (1 - f) + c[i + 1] * f));
        }
        c = std::move(out);
    }
}

bool Degrade(const std::string& recipe, TAudio& a) {
    // The level is measured once, before any step, so every dB figure is relative to the undamaged
    // signal even after earlier steps. The fixed seed gives the same noise on every run.
    const double level = SignalRms(a);
    std::mt19937 random(12345);
    std::stringstream steps(recipe);
    std::string step;
    while (std::getline(steps, step, '+')) {
        std::string name = step.substr(0, step.find(':'));
        // A step without ':' gets 0, so a bare "hum" is hum at 0 dB. A value that is not a number
        // also reads as 0.
        double value =
            step.find(':') == std::string::npos ? 0 : std::atof(step.c_str() + step.find(':') + 1);
        const double rate = a.rate;
        // "clean" leaves the audio as it is.
        if (name == "clean") {
        } else if (name == "stereo") {
            if (a.ch.size() == 1) a.ch.push_back(a.ch[0]);
        } else if (name == "hum") {
            // The fundamental with its second and third harmonics, as RMS
            // against the signal's.
            double amp =
                level * std::pow(10, value / 20) * std::sqrt(2.0) / std::sqrt(1 + 0.04 + 0.1);
            for (auto& c : a.ch)
                for (std::size_t i = 0; i < c.size(); ++i) {
                    double t = static_cast<double>(i) / rate, w = 2 * std::numbers::pi * 50 * t;
                    c[i] += static_cast<float>(amp * (std::sin(w) + 0.2 * std::sin(2 * w + 1) +
                                                      0.316 * std::sin(3 * w + 2)));
                }
        } else if (name == "noise") {
            // The standard deviation is level × 10^(-SNR/20); for example, noise:20 gives 0.1 of
            // the level. Each channel draws its own noise.
            std::normal_distribution<float> gauss(
                0, static_cast<float>(level * std::pow(10, -value / 20)));
            for (auto& c : a.ch)
                for (float& v : c)
                    v += gauss(random);
        } else if (name == "lowpass") {
            for (auto& c : a.ch)
                LowPass(c, value, a.rate);
        } else if (name == "speed") {
            // Rate 1 + PERCENT/100: a positive value plays faster and shortens the audio.
            Resample(a, [&](double) { return 1 + value / 100; });
        } else if (name == "wobble") {
            // The rate swings by ±PERCENT around 1, through one cycle every 1/0.7 ≈ 1.43 s of
            // output.
            Resample(a, [&](double t) {
                return 1 + value / 100 * std::sin(2 * std::numbers::pi * 0.7 * t);
            });
        } else if (name == "clip") {
            // Rounded by the amplifier first, then cut unevenly.
            for (auto& c : a.ch) {
                LowPass(c, 4000, a.rate);
                // The gain of 4 followed by uneven limits cuts positive peaks much earlier: 0.1
                // becomes 0.4 and is cut to 0.35, while -0.2 becomes -0.8 and survives.
                for (float& v : c)
                    v = std::clamp(v * 4, -0.9f, 0.35f);
            }
        } else if (name == "dropouts") {
            // 15 ms at a tenth of the level every 1.3 s, with 2 ms slopes.
            auto period = static_cast<std::size_t>(1.3 * rate),
                 length = static_cast<std::size_t>(0.015 * rate),
                 slope = static_cast<std::size_t>(0.002 * rate);
            for (auto& c : a.ch)
                for (std::size_t i = 0; i < c.size(); ++i) {
                    // This is the position within each 1.3 s cycle. At 44100 Hz the period is
                    // 57330 samples, the dip is 661 and each slope is 88.
                    std::size_t at = i % period;
                    if (at >= length + 2 * slope) continue;
                    // Depth rises from 0 to 1 over the first slope, stays at 1 for the dip's
                    // length, then falls again; the gain 1 - 0.9 × depth bottoms out at 0.1. For
                    // example, at = 44 gives depth 0.5 and gain 0.55.
                    double depth = at < slope ? static_cast<double>(at) / static_cast<double>(slope)
                                   : at < slope + length
                                       ? 1
                                       : static_cast<double>(length + 2 * slope - at) /
                                             static_cast<double>(slope);
                    c[i] *= static_cast<float>(1 - 0.9 * depth);
                }
        } else if (name == "azimuth") {
            // A mono input is made stereo first. Channel 1 is shifted six samples late and then
            // trimmed, so its length still matches channel 0.
            if (a.ch.size() == 1) a.ch.push_back(a.ch[0]);
            auto& r = a.ch[1];
            r.insert(r.begin(), 6, 0.0f);
            r.resize(a.ch[0].size());
            LowPass(r, 3000, a.rate);
        } else if (name == "deadchannel") {
            if (a.ch.size() == 1) a.ch.push_back(a.ch[0]);
            // Channel 1 becomes Gaussian noise at the signal's level, while channel 0 keeps the
            // signal.
            std::normal_distribution<float> gauss(0, static_cast<float>(level));
            for (float& v : a.ch[1])
                v = gauss(random);
        } else if (name == "invert") {
            for (auto& c : a.ch)
                for (float& v : c)
                    v = -v;
        } else {
            // An unknown step stops the recipe, and main then writes no output file.
            std::fprintf(stderr, "unknown damage: %s\n", name.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "tape" && argc == 4)
        return WriteAll(argv[3], MakeTape(std::atoi(argv[2]))) ? 0 : 1;
    if (command == "degrade" && argc == 5) {
        TAudio audio;
        if (!ReadWav(argv[3], audio)) {
            std::fprintf(stderr, "cannot read %s\n", argv[3]);
            return 1;
        }
        // The output is written only if every step of the recipe was known.
        return Degrade(argv[2], audio) && WriteWav(argv[4], audio) ? 0 : 1;
    }
    if (command == "count" && argc == 4) {
        // Either file may be a TZX or a TAP; a file that cannot be read contributes no records.
        std::vector<Bytes> want = Records(ReadAll(argv[2])), got = Records(ReadAll(argv[3]));
        std::size_t found = 0, from = 0;
        // Each wanted record is searched for only after the previous match, so order counts and no
        // decoded record is used twice. A missing record leaves `from` where it was; for example,
        // wanting A, B, C against decoded A, C counts 2.
        for (const Bytes& record : want) {
            auto hit =
                std::find(got.begin() + static_cast<std::ptrdiff_t>(from), got.end(), record);
            if (hit == got.end()) continue;
            ++found;
            from = static_cast<std::size_t>(hit - got.begin()) + 1;
        }
        // Prints the matched count and the total, for example "2 3", and exits 0 even when nothing
        // matched.
        std::printf("%zu %zu\n", found, want.size());
        return 0;
    }
    std::fprintf(stderr,
                 "usage: bench_audiorescue tape N OUT.tzx | degrade RECIPE IN.wav OUT.wav | "
                 "count REF.tzx DECODED.tzx\n");
    // Exits 2 on bad usage, set apart from 1 for a file that could not be read or written.
    return 2;
}
