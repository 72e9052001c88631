// SPDX-License-Identifier: GPL-3.0-or-later
// Block file throughput: building a large list the way readers do, producing
// report rows, and reading block values back.

#include "model/spectrumfile.h"
#include "model/groupops.h"
#include "model/selectionops.h"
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

// Editing operations on lists of 10,000 to 1,000,000 blocks: each should grow
// linearly with the list. Google Benchmark fits the growth over the three
// sizes (the _BigO line, with the _RMS of the fit: small is a good fit); the
// step from 10,000 to 100,000 alone also measures the list leaving the caches.
namespace {

void FillGroups(TSpectrumFile& file, int blocks) {
    // Header and data pairs, every third pair followed by a turbo addition in its group.
    TUpdateGuard guard(file);
    TByteBuffer data(64, 0x55);
    for (int i = 0; file.Count() < blocks; ++i) {
        file.AddDataBlock(btCodeHeader, false, TByteBuffer(17, 1), -1, {"b", 32768, 64});
        file.AddDataBlock(btStandardData, false, data, 1000);
        if (i % 3 == 0) file.AddItem(btTurboDataAddition, true, {});
    }
}

TBlockSelection EveryOther(const TSpectrumFile& file) {
    TBlockSelection selection;
    for (int row = 0; row < file.Count(); row += 2) selection.Select(row);
    return selection;
}

template <typename Edit> void RunEdit(benchmark::State& state, Edit edit) {
    int blocks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TSpectrumFile file;
        FillGroups(file, blocks);
        state.ResumeTiming();
        edit(file);
        benchmark::DoNotOptimize(file.Count());
    }
    state.SetItemsProcessed(state.iterations() * blocks);
    state.SetComplexityN(blocks);
}

// Ten times more blocks per step, up to a million.
void ListSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->RangeMultiplier(10)
        ->Range(10'000, 1'000'000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

void BM_DeleteEveryOtherBlock(benchmark::State& state) {
    RunEdit(state, [](TSpectrumFile& file) {
        TBlockSelection selection = EveryOther(file);
        DeleteSelection(file, selection, true, false);
    });
}
BENCHMARK(BM_DeleteEveryOtherBlock)->Apply(ListSizes);

void BM_DeleteBlocksOfType(benchmark::State& state) {
    TBlockTypeSet types{btStandardData};
    RunEdit(state, [&](TSpectrumFile& file) { file.DeleteBlocksOfTypes(types); });
}
BENCHMARK(BM_DeleteBlocksOfType)->Apply(ListSizes);

void BM_InsertHalfAtFront(benchmark::State& state) {
    RunEdit(state, [](TSpectrumFile& file) {
        TSpectrumFile source;
        AppendBlocks(source, file, 0, file.Count() / 2 - 1);
        TBlockSelection selection{0};
        InsertBlocks(file, selection, source, 0, false, true, true);
    });
}
BENCHMARK(BM_InsertHalfAtFront)->Apply(ListSizes);

void BM_MoveHalfDown(benchmark::State& state) {
    RunEdit(state, [](TSpectrumFile& file) {
        TBlockSelection selection;
        SelectBlockRange(file, selection, 0, file.Count() / 2 - 1);
        MoveSelectionDown(file, selection);
    });
}
BENCHMARK(BM_MoveHalfDown)->Apply(ListSizes);

void BM_RenumberEveryBlock(benchmark::State& state) {
    // Each block its own group, then every group joined to the one before.
    RunEdit(state, [](TSpectrumFile& file) {
        TUpdateGuard guard(file);
        for (int row = 0; row < file.Count(); ++row) file.SetBlockNumber(row, row + 1);
        for (int row = file.Count() - 1; row > 0; --row) file.ShiftBlockNumbers(row, -1);
        benchmark::DoNotOptimize(file.MaxBlockNumber());
    });
}
BENCHMARK(BM_RenumberEveryBlock)->Apply(ListSizes);

// Finding the group around a row, as the actions' states do on every move of
// the selection, in a list with one group in the middle: with no edit between
// the moves the cost per move should not grow with the list (a search among
// the group brackets, not a walk over the blocks).
void BM_FindGroupRangePerMove(benchmark::State& state) {
    TSpectrumFile file;
    FillGroups(file, static_cast<int>(state.range(0)));
    int middle = file.Count() / 2;
    file.InsertDataBlock(middle, btGroupStart, false, {}, -1, {"middle"});
    file.InsertDataBlock(middle + 3, btGroupEnd, false, {}, -1);
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindGroupRange(file, row).ok);
        row = (row + 7919) % file.Count();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindGroupRangePerMove)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Complexity(benchmark::oLogN);

} // namespace
