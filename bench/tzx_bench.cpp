// SPDX-License-Identifier: GPL-3.0-or-later
// In-process reading and writing of a large TZX image (about 26 MB, 15000
// blocks), and TZX to TAP.

#include "formats/tape/tapformat.h"
#include "formats/tape/tzxreader.h"
#include "formats/tape/tzxwriter.h"
#include "tzxsamples.h"

#include <benchmark/benchmark.h>

namespace {

const TByteBuffer& LargeTzx() {
    // 4000 pairs of 6500-byte data, built once on first use, before any timed loop runs.
    static const TByteBuffer bytes = MakeLargeTzx(4000, 6500);
    return bytes;
}

void BM_LoadTzx(benchmark::State& state) {
    const TByteBuffer& bytes = LargeTzx();
    for (auto _ : state) {
        TSpectrumFile file;
        // state.range(0) becomes LoadTZX's fifth argument, so Arg(0) and Arg(1) time the load with
        // that flag off and on.
        benchmark::DoNotOptimize(LoadTZX(file, bytes, "", nullptr, state.range(0) != 0, 0).code);
    }
    // The rate is counted on the input image's size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadTzx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveTzx(benchmark::State& state) {
    TSpectrumFile file;
    // Loaded with the same flag as the run's argument, so the two runs save lists built under
    // different loader settings.
    LoadTZX(file, LargeTzx(), "", nullptr, state.range(0) != 0, 0);
    for (auto _ : state) {
        TByteBuffer out;
        benchmark::DoNotOptimize(SaveTZX(file, out, nullptr).code);
    }
}
BENCHMARK(BM_SaveTzx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveTapFromTzx(benchmark::State& state) {
    TSpectrumFile file;
    // Always loaded with the flag off before the TAP save.
    LoadTZX(file, LargeTzx(), "", nullptr, false, 0);
    for (auto _ : state) {
        TByteBuffer out;
        benchmark::DoNotOptimize(SaveTAP(file, out, nullptr).code);
    }
}
BENCHMARK(BM_SaveTapFromTzx)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
