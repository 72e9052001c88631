// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal on a 50 MB block list: what one write costs after a
// one-block edit (worked out against the state written before, written to a
// new file, synced and renamed into place, as the writer thread does), what
// the window's own thread pays to hand the state over, and, for comparison,
// the base written once when a document first has unsaved changes.
//
// usage: bench_journal [benchmark options]; the files go to a new folder
// under $TAPELOOM_BENCH_FOLDER (default: the current folder), which is
// removed at the end. A folder on a real disk measures the sync honestly.

#include "shell/recoveryjournal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr std::size_t kListBytes = 50u << 20;

// Blocks of 1-8 KB of mixed content and four large ones of 2% of the list
// each, as a long tape or a collection of them holds.
void BuildList(TSpectrumFile& file, std::mt19937_64& random) {
    TUpdateGuard guard(file);
    std::size_t total = 0, large = kListBytes / 50;
    int bigOnes = 0;
    while (total < kListBytes) {
        bool big = bigOnes < 4 && total >= static_cast<std::size_t>(bigOnes + 1) * kListBytes / 5;
        std::size_t length = big ? large : std::uniform_int_distribution<std::size_t>(1024, 8192)(random);
        bigOnes += big;
        TByteBuffer data(length);
        for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
        file.AddDataBlock(btCustomData, false, std::move(data), 1000);
        total += length;
    }
}

// Changes a few bytes of one small block, as a byte edit or a modify does.
void EditOneBlock(TSpectrumFile& file, std::mt19937_64& random) {
    int index;
    do index = std::uniform_int_distribution<int>(0, file.Count() - 1)(random);
    while (file.GetBlockLength(index) > 8192);
    TByteBuffer data = file.GetBlockDataCopy(index);
    for (int i = 0; i < 16; ++i) data[random() % data.size()] ^= 0x5A;
    file.SetBlockData(index, std::move(data));
}

struct TBenchFolder {
    TBenchFolder() {
        const char* base = std::getenv("TAPELOOM_BENCH_FOLDER");
        std::string pattern = std::string(base && *base ? base : ".") + "/journal-bench-XXXXXX";
        if (::mkdtemp(pattern.data())) path = std::filesystem::absolute(pattern).string();
    }
    ~TBenchFolder() {
        std::error_code code;
        if (!path.empty()) std::filesystem::remove_all(path, code);
    }
    std::string path;
};

// The list, built once for every benchmark.
TSpectrumFile& List() {
    static TSpectrumFile file;
    static bool built = false;
    if (!built) {
        std::mt19937_64 random(50);
        BuildList(file, random);
        built = true;
    }
    return file;
}

const TJournalDocument kDocument{"/tapes/collection.tzx", ftTzx, false, 1700000000};

void BM_JournalWriteAfterOneBlockEdit(benchmark::State& state) {
    TSpectrumFile& file = List();
    TBenchFolder folder;
    std::string error;
    TRecoveryJournal journal(folder.path, "1-bench");
    if (folder.path.empty() || !journal.Write(file.TakeImage(), kDocument, error)) {
        state.SkipWithError(("cannot write the base: " + error).c_str());
        return;
    }
    std::mt19937_64 random(7);
    std::size_t written = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EditOneBlock(file, random);
        std::shared_ptr<const TBlockListImage> image = file.TakeImage();
        // Far from the step count that brings a new base, which is measured apart.
        if (steps == TRecoveryJournal::kMaxSteps / 2) {
            journal.Remove();
            journal.Write(image, kDocument, error);
            steps = 0;
            EditOneBlock(file, random);
            image = file.TakeImage();
        }
        state.ResumeTiming();
        if (!journal.Write(std::move(image), kDocument, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(journal.LastWrittenBytes());
        written += journal.LastWrittenBytes();
        ++steps;
    }
    state.counters["step_bytes"] = benchmark::Counter(static_cast<double>(written) / static_cast<double>(state.iterations()));
    state.counters["blocks"] = file.Count();
}

// What the window's thread does per write: take the list's state (the blocks
// share their texts and bytes) and hand it over.
void BM_HandOverTheState(benchmark::State& state) {
    TSpectrumFile& file = List();
    for (auto _ : state) benchmark::DoNotOptimize(file.TakeImage());
    state.counters["blocks"] = file.Count();
}

// The base: the whole list, written once when a document first has unsaved
// changes (and when many steps have piled up).
void BM_JournalBase(benchmark::State& state) {
    TSpectrumFile& file = List();
    TBenchFolder folder;
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        TRecoveryJournal journal(folder.path, "1-bench");
        state.ResumeTiming();
        if (!journal.Write(file.TakeImage(), kDocument, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.counters["base_bytes"] = static_cast<double>(journal.LastWrittenBytes());
        state.PauseTiming();
        journal.Remove();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_JournalWriteAfterOneBlockEdit)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_HandOverTheState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalBase)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
