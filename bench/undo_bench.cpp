// SPDX-License-Identifier: GPL-3.0-or-later
// Undo cost on large block lists: writing a snapshot (the list's text),
// recording an undo point after a one-block edit, undoing it, and the memory
// that 20 such steps hold. Prints one table; recording is compared with
// writing the snapshot. usage: bench_undo [MEGABYTES...] (default 1 10 50)

#include "model/blocklisttext.h"
#include "shell/undocontroller.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Takes a copy so the caller's order is kept. For an even count it returns the upper middle value,
// e.g. the larger of two. The vector must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's resident memory.
double ResidentBytes() {
    // The second field of statm is resident pages, scaled by the page size; if the file can't be
    // read or parsed, 0 is reported.
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The fastest run; values must not be empty.
double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Block contents that look like Spectrum data: code and graphics (random
// bytes), zeroed memory, repeated patterns and pieces shared between blocks.
class TContentMaker {
public:
    // Main seeds this with the list size in megabytes, so each size gets the same content every
    // run.
    explicit TContentMaker(unsigned seed) : random_(seed) {}

    TByteBuffer Make(std::size_t size) {
        TByteBuffer data;
        data.reserve(size);
        while (data.size() < size) {
            // Pieces of 64 to 4096 bytes, cut short at the block's end.
            std::size_t piece = std::min<std::size_t>(size - data.size(), Pick(64, 4096));
            // Both ends are inclusive, so kinds 0 to 9 give six tenths random bytes, two tenths
            // zeros, one tenth a two-byte pattern, and one tenth a copy from earlier blocks. The
            // copy falls back to a pattern while shared_ is shorter than the piece.
            int kind = static_cast<int>(Pick(0, 9));
            if (kind < 6) {
                for (std::size_t i = 0; i < piece; ++i) data.push_back(static_cast<std::uint8_t>(random_()));
            } else if (kind < 8) {
                data.insert(data.end(), piece, 0);
            } else if (kind < 9 || shared_.size() < piece) {
                std::uint8_t pattern[2] = {static_cast<std::uint8_t>(random_()), static_cast<std::uint8_t>(random_())};
                for (std::size_t i = 0; i < piece; ++i) data.push_back(pattern[i & 1]);
            } else {
                // from runs up to shared_.size() - piece, so the copied range stays inside
                // shared_.
                std::size_t from = Pick(0, shared_.size() - piece);
                data.insert(data.end(), shared_.begin() + static_cast<std::ptrdiff_t>(from),
                            shared_.begin() + static_cast<std::ptrdiff_t>(from + piece));
            }
        }
        // Blocks are added to shared_ until it passes 1 MiB, so copies come only from the earliest
        // blocks.
        if (shared_.size() < (1u << 20)) shared_.insert(shared_.end(), data.begin(), data.end());
        return data;
    }

    // Inclusive at both ends, as uniform_int_distribution is.
    std::size_t Pick(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random_);
    }

private:
    std::mt19937_64 random_;
    TByteBuffer shared_;
};

// Many small blocks (1-8 KB) and four large ones of 2% of the size each.
void BuildList(TSpectrumFile& file, std::size_t size, TContentMaker& maker) {
    TUpdateGuard guard(file);
    std::size_t total = 0, large = size / 50;
    int bigOnes = 0;
    while (total < size) {
        // A large block is placed each time total passes another fifth of the size. For 10 MB each
        // is 209715 bytes, placed once total reaches 2, 4, 6 and 8 MiB; the bool adds 0 or 1 to
        // bigOnes.
        bool big = bigOnes < 4 && total >= static_cast<std::size_t>(bigOnes + 1) * size / 5;
        std::size_t length = big ? large : maker.Pick(1024, 8192);
        bigOnes += big;
        file.AddDataBlock(btCustomData, false, maker.Make(length), 1000);
        total += length;
    }
}

// Changes a few bytes of one small block.
void EditOneBlock(TSpectrumFile& file, TContentMaker& maker) {
    int index;
    // Indexes are drawn again until the block is at most 8192 bytes, so the four large blocks are
    // never edited.
    do index = static_cast<int>(maker.Pick(0, static_cast<std::size_t>(file.Count() - 1)));
    while (file.GetBlockLength(index) > 8192);
    TByteBuffer data = file.GetBlockDataCopy(index);
    // Positions may repeat, and a byte XORed twice returns to its old value, so up to 16 bytes
    // change.
    for (int i = 0; i < 16; ++i) data[maker.Pick(0, data.size() - 1)] ^= 0x5A;
    file.SetBlockData(index, std::move(data));
}

void Measure(std::size_t megabytes) {
    TSpectrumFile file;
    TContentMaker maker(static_cast<unsigned>(megabytes));
    BuildList(file, megabytes << 20, maker);
    double listBytes = 0;
    {
        TByteBuffer sample;
        // Written once only to report the snapshot's size; the timed rounds below use the same
        // flag.
        SaveLMF(file, sample, true, nullptr);
        listBytes = static_cast<double>(sample.size());
    }

    std::vector<double> fresh, reused;
    auto kept = std::make_unique<TByteBuffer>();
    // Eleven rounds compare a new buffer each time with one buffer cleared and refilled; the
    // medians take the sixth of eleven.
    for (int round = 0; round < 11; ++round) {
        auto start = TClock::now();
        TByteBuffer snapshot;
        SaveLMF(file, snapshot, true, nullptr);
        fresh.push_back(MillisecondsSince(start));
        benchmark::DoNotOptimize(snapshot.data());
        start = TClock::now();
        kept->clear();
        SaveLMF(file, *kept, true, nullptr);
        reused.push_back(MillisecondsSince(start));
    }

    // Released before the undo steps, so its memory is not in the resident figure.
    kept.reset();

    // 20 one-block edits, each recorded first, as the main window does.
    TUndoController undo(file, TUndoController::kDefaultRange);
    undo.RecordUndoPoint(ucRestart, {});
    std::vector<double> recordFilling, recordFull;
    TBlockSelection selection{3};
    // Forty records, each timed, then split by whether the list had reached kDefaultRange items
    // after recording. Even steps record ucEditSkipExpand, odd steps ucModifyBlock.
    for (int step = 0; step < 40; ++step) {
        auto start = TClock::now();
        undo.RecordUndoPoint(step % 2 ? ucModifyBlock : ucEditSkipExpand, selection);
        double ms = MillisecondsSince(start);
        (undo.List().Count() < TUndoController::kDefaultRange ? recordFilling : recordFull).push_back(ms);
        // The edit follows its record, so each undo point holds the state before that edit.
        EditOneBlock(file, maker);
    }
    const Tundolist& list = undo.List();
    // Read before the save below, so the save's buffer is not in this figure.
    std::size_t held = list.HeldBytes();

    // Saved once, as the main window does: the file's bytes are built, written and let go.
    {
        TByteBuffer saved;
        SaveLMF(file, saved, false, nullptr);
        benchmark::DoNotOptimize(saved.data());
    }
    // Read after the save buffer's scope has ended, so the figure shows what the process keeps.
    double resident = ResidentBytes();

    // Undo three steps and redo them.
    std::vector<double> undoTimes, redoTimes;
    for (int step = 0; step < 3; ++step) {
        auto start = TClock::now();
        // Timed one by one because the first undo is reported apart from the next two.
        undo.Undo(selection);
        undoTimes.push_back(MillisecondsSince(start));
    }
    for (int step = 0; step < 3; ++step) {
        auto start = TClock::now();
        undo.Redo(selection);
        redoTimes.push_back(MillisecondsSince(start));
    }

    double write = Median(fresh);
    double record = Median(recordFull);
    std::printf("%4zu MB list (%d blocks, snapshot %.1f MB); times as median (best)\n", megabytes,
                file.Count(), listBytes / 1048576.0);
    std::printf("  write snapshot:               %7.1f ms (%.1f); into a reused buffer %.1f ms (%.1f)\n",
                write, Best(fresh), Median(reused), Best(reused));
    std::printf("  record undo point, one edit:  %7.1f ms (%.1f); list not yet full %.1f ms (%.1f)\n",
                record, Best(recordFull), Median(recordFilling), Best(recordFilling));
    // With two values Median returns the larger one.
    std::printf("  undo: first %.1f ms, further %.1f ms; redo %.1f ms\n", undoTimes[0],
                Median({undoTimes[1], undoTimes[2]}), Median(redoTimes));
    std::printf("  record / write snapshot:      %7.2f (%.2f)\n", record / write,
                Best(recordFull) / Best(fresh));
    std::printf("  process after 20 steps and a save: %.1f MB resident, %.2f x the list\n",
                resident / 1048576.0, resident / listBytes);
    std::printf("  20 steps: %d items hold %.1f MB beside the list's data they share"
                " (%.3f%% of the list)\n",
                list.Count(), static_cast<double>(held) / 1048576.0,
                100.0 * static_cast<double>(held) / listBytes);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes = {1, 10, 50};
    if (argc > 1) {
        sizes.clear();
        // Each argument is a list size in MiB; with none, the sizes 1, 10 and 50 are measured in
        // turn.
        for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    }
    for (std::size_t megabytes : sizes) Measure(megabytes);
    return 0;
}
