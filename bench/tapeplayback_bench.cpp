// SPDX-License-Identifier: GPL-3.0-or-later
// Tape playback: samples made for the sound output from a tape of standard
// blocks (about ten minutes at 44.1 kHz), pulled in pieces the size a sound
// device asks for. "share_of_playing_time" is the time taken over the time
// the tape plays; "longest_block_samples" the samples of the longest block,
// which are made as they are read and never held all at once.

#include "formats/audio/tapeplayback.h"
#include "model/tapeheader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::int64_t kRate = 44100;
constexpr std::size_t kBlockBytes = 6000;
constexpr int kBlocks = 16;
constexpr std::size_t kPieceSamples = 4096;

void FillTape(TSpectrumFile& tape) {
    unsigned seed = 1;
    for (int block = 0; block < kBlocks; ++block) {
        TByteBuffer data(kBlockBytes);
        for (std::uint8_t& byte : data) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(seed >> 16);
        }
        AddStandardTapeBlock(tape, StandardTapeBlock(0xFF, data), 1000);
    }
}

void BM_PlayTape(benchmark::State& state) {
    TSpectrumFile tape;
    FillTape(tape);
    std::vector<int> blocks(static_cast<std::size_t>(tape.Count()));
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<int>(i);
    std::vector<std::int16_t> piece(kPieceSamples);
    std::int64_t samples = 0;
    std::int64_t longestBlock = 0;
    for (auto _ : state) {
        TTapePlayback playback(tape, blocks, kRate);
        while (playback.Read(piece) > 0) {
        }
        samples = playback.Position();
        const auto& starts = playback.Starts();
        for (std::size_t i = 0; i < starts.size(); ++i) {
            std::int64_t end = i + 1 < starts.size() ? starts[i + 1].sample : samples;
            longestBlock = std::max(longestBlock, end - starts[i].sample);
        }
        benchmark::DoNotOptimize(samples);
    }
    double seconds = static_cast<double>(samples) / kRate;
    state.counters["tape_seconds"] = seconds;
    state.counters["longest_block_samples"] = static_cast<double>(longestBlock);
    state.counters["share_of_playing_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * seconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_PlayTape)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
