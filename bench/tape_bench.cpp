// SPDX-License-Identifier: GPL-3.0-or-later
// TAP and CSW throughput: loading and saving large tape images in memory.
// bench/peers.sh compares whole conversions with tapeconv.

#include "formats/tape/cswformat.h"
#include "formats/tape/tapformat.h"
#include "tapesamples.h"

#include <benchmark/benchmark.h>

namespace {

// 3000 header/data pairs of 16 KB: about 49 MB.
const TByteBuffer& LargeTap() {
    // Built once on the first call, which each benchmark makes before its timed loop, so
    // generating the 49 MB image is never timed.
    static const TByteBuffer tap = MakeLargeTap(3000, 16384);
    return tap;
}

// About 40 million pulses.
const TByteBuffer& LargeCsw() {
    // Same once-only build as LargeTap; the forty million pulses take one run-length byte each,
    // apart from the pauses.
    static const TByteBuffer csw = MakeLargeCsw(40'000'000);
    return csw;
}

void BM_LoadTap(benchmark::State& state) {
    const TByteBuffer& tap = LargeTap();
    // A new empty file each iteration, so every load starts from nothing; creating and destroying
    // the file is inside the timed region.
    for (auto _ : state) {
        TSpectrumFile file;
        benchmark::DoNotOptimize(
            LoadTAP(file, tap, "", nullptr, static_cast<std::int64_t>(tap.size())));
    }
    // The rate is counted on the TAP image's size for both load and save, so their MB/s figures
    // compare directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tap.size()));
}
BENCHMARK(BM_LoadTap)->Unit(benchmark::kMillisecond);

void BM_SaveTap(benchmark::State& state) {
    const TByteBuffer& tap = LargeTap();
    TSpectrumFile file;
    // Filled once outside the loop, so only SaveTAP is timed.
    LoadTAP(file, tap, "", nullptr, static_cast<std::int64_t>(tap.size()));
    for (auto _ : state) {
        TByteBuffer out;
        benchmark::DoNotOptimize(SaveTAP(file, out, nullptr).code);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tap.size()));
}
BENCHMARK(BM_SaveTap)->Unit(benchmark::kMillisecond);

void BM_LoadCsw(benchmark::State& state) {
    const TByteBuffer& csw = LargeCsw();
    for (auto _ : state) {
        TSpectrumFile file;
        benchmark::DoNotOptimize(LoadCSW(&file, csw, "", false, nullptr, 0).code);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(csw.size()));
}
BENCHMARK(BM_LoadCsw)->Unit(benchmark::kMillisecond);

void BM_SaveCsw(benchmark::State& state) {
    TSpectrumFile file;
    LoadCSW(&file, LargeCsw(), "", false, nullptr, 0);
    // This one sets no byte count, so it reports time per iteration only.
    for (auto _ : state) {
        TByteBuffer out;
        benchmark::DoNotOptimize(SaveCSW(file, out).code);
    }
}
BENCHMARK(BM_SaveCsw)->Unit(benchmark::kMillisecond);

} // namespace
