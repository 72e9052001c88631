// Block file throughput: building a large list the way readers do, producing
// report rows, and reading block values back.

#include "model/spectrumfile.h"
#include "model/tapeheader.h"

#include <benchmark/benchmark.h>

namespace {

TByteBuffer CodeHeaderBlock(int index) {
    TByteBuffer bytes{0, 3};
    std::string name = "block" + std::to_string(index);
    name.resize(10, ' ');
    bytes.insert(bytes.end(), name.begin(), name.end());
    for (int word : {1000, 32768, 32768}) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    std::uint8_t x = 0;
    for (std::size_t i = 1; i < bytes.size(); ++i) x ^= bytes[i];
    bytes.push_back(x);
    return bytes;
}

void FillTape(TSpectrumFile& file, int blocks) {
    TUpdateGuard guard(file);
    TByteBuffer data(1002, 0x55);
    data.front() = 255;
    for (int i = 0; i < blocks; ++i) {
        AddStandardTapeBlock(file, CodeHeaderBlock(i), -1);
        AddStandardTapeBlock(file, data, -1);
    }
}

void BM_AppendTapeBlocks(benchmark::State& state) {
    for (auto _ : state) {
        TSpectrumFile file;
        FillTape(file, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(file.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_AppendTapeBlocks)->Arg(1000)->Arg(10000);

void BM_FillListItem(benchmark::State& state) {
    TSpectrumFile file;
    FillTape(file, 5000);
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.FillListItem(row));
        row = (row + 1) % file.Count();
    }
}
BENCHMARK(BM_FillListItem);

void BM_GetBlockValues(benchmark::State& state) {
    TSpectrumFile file;
    FillTape(file, 5000);
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.GetBlockValues(row));
        row = (row + 2) % file.Count();
    }
}
BENCHMARK(BM_GetBlockValues);

} // namespace
