// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding tape audio: a ten-minute 44.1 kHz recording of standard blocks,
// written by our own writer, read back into blocks. The counter
// "share_of_playing_time" is the decoding time over the recording's length.
// `bench_tapeaudio --write FILE.wav` writes the recording for
// bench/tapeaudio_peers.sh, which times audio2tape on the same file.

#include "formats/audio/tapeaudioformat.h"
#include "model/tapeheader.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>

namespace {

constexpr double kRecordingSeconds = 600;
constexpr std::int64_t kRate = 44100;
constexpr std::size_t kBlockBytes = 6000;
constexpr int kBlocksBeforeChecking = 15;

// Blocks of pseudo-random data until the tape plays for ten minutes.
TByteBuffer TenMinuteRecording() {
    TSpectrumFile tape;
    unsigned seed = 1;
    TByteBuffer wav;
    for (;;) {
        TByteBuffer data(kBlockBytes);
        for (std::uint8_t& byte : data) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(seed >> 16);
        }
        AddStandardTapeBlock(tape, StandardTapeBlock(0xFF, data), 1000);
        // A block plays for about 38 s: write only once the tape is near ten minutes.
        if (tape.Count() < kBlocksBeforeChecking) continue;
        wav.clear();
        SaveTapeAudio(tape, wav, kRate, 16, false, nullptr);
        // 16-bit mono: two bytes a sample.
        if (static_cast<double>(wav.size()) / 2 / kRate >= kRecordingSeconds) return wav;
    }
}

const TByteBuffer& Recording() {
    static const TByteBuffer wav = TenMinuteRecording();
    return wav;
}

void BM_DecodeTenMinutes(benchmark::State& state) {
    const TByteBuffer& wav = Recording();
    double seconds = static_cast<double>(wav.size()) / 2 / kRate;
    for (auto _ : state) {
        TSpectrumFile file;
        TTapeAudioLoad loaded = LoadTapeAudio(file, wav, "", 0, nullptr);
        if (loaded.code != TTapeAudioResult::Ok || !loaded.badChecksumBlocks.empty())
            state.SkipWithError("the recording did not decode");
        benchmark::DoNotOptimize(file.Count());
    }
    state.counters["recording_seconds"] = seconds;
    // Rate and invert: elapsed time / (iterations * recording seconds).
    state.counters["share_of_playing_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * seconds,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteTenMinutes(benchmark::State& state) {
    TSpectrumFile file;
    LoadTapeAudio(file, Recording(), "", 0, nullptr);
    for (auto _ : state) {
        TByteBuffer out;
        SaveTapeAudio(file, out, kRate, 16, false, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WriteTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        const TByteBuffer& wav = Recording();
        std::ofstream(argv[2], std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
