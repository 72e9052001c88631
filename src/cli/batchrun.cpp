// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchrun.h"

#include "batchbudget.h"

#include "model/textnumbers.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <ostream>
#include <thread>

#include <unistd.h>

namespace {

// The upper limit --jobs accepts.
constexpr int kMaxJobs = 256;
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

// One instance is shared by every worker thread; Done takes the lock, Finish is called only after
// all threads are joined.
class TProgressLine {
  public:
    TProgressLine(std::size_t total, bool shown, std::ostream& err) : total_(total), shown_(shown), err_(err) {}

    void Done(bool ok) {
        std::lock_guard lock(mutex_);
        ++done_;
        if (!ok) ++errors_;
        auto now = std::chrono::steady_clock::now();
        // Redrawn at most every 200 ms, but always for the last file so the final count shows;
        // lastShown_ starts at the epoch, so the first Done always draws.
        if (shown_ && (now - lastShown_ >= kProgressInterval || done_ == total_)) {
            lastShown_ = now;
            // The carriage return puts the new text over the previous one on the same line.
            err_ << '\r' << Text() << std::flush;
        }
    }
    void Finish(bool quiet) {
        // Ends the progress line before the summary; when progress is not shown, the summary
        // stands on its own line.
        if (shown_ && total_ > 0) err_ << '\n';
        if (!quiet) err_ << Text() << '\n';
    }

  private:
    std::string Text() const {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        char rate[32];
        // E.g. 50 files done in 4 seconds gives "12.5".
        std::snprintf(rate, sizeof rate, "%.1f", seconds > 0 ? done_ / seconds : 0.0);
        return std::to_string(done_) + "/" + std::to_string(total_) + " files, " + std::to_string(errors_) +
               (errors_ == 1 ? " error, " : " errors, ") + rate + " files/s";
    }

    std::mutex mutex_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t errors_ = 0;
    bool shown_;
    std::ostream& err_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_{};
};

} // namespace

int JobsFromOption(const std::string* text, std::string& error) {
    // hardware_concurrency may report 0, hence the lower bound of 1.
    if (!text) return std::max(1u, std::thread::hardware_concurrency());
    // Text that is no number reads as 0 and so fails the range check.
    int jobs = DecimalOr(*text, 0);
    if (jobs < 1 || jobs > kMaxJobs) {
        error = "--jobs takes a number from 1 to " + std::to_string(kMaxJobs);
        return 0;
    }
    return jobs;
}

std::vector<TBatchOutcome> RunBatch(std::size_t count, const std::function<TBatchOutcome(std::size_t)>& work,
                                    const TBatchSettings& settings, std::ostream& err) {
    std::vector<TBatchOutcome> outcomes(count);
    TProgressLine progress(count, settings.showProgress && !settings.quiet, err);
    std::atomic<std::size_t> next{0};
    TLoadBudget budget(LoadBudgetBytes());
    auto worker = [&] {
        // Each index is claimed by exactly one thread through the atomic counter, so each slot of
        // outcomes has a single writer and the vector needs no lock.
        for (std::size_t i = next++; i < count; i = next++) {
            outcomes[i] = RunWithinBudget(budget, [&] { return work(i); });
            progress.Done(outcomes[i].ok);
        }
    };
    // E.g. 8 jobs for 3 inputs gives 3 threads; with no inputs no thread is started and the worker
    // returns at once.
    std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, settings.jobs)), count);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    // The calling thread works as well, so only threads-1 extra threads are started.
    worker();
    for (std::thread& thread : pool)
        thread.join();
    progress.Finish(settings.quiet);
    return outcomes;
}

bool IsTerminalStream(const std::ostream& stream) {
    // Compares identity with std::cerr, so any other stream counts as no terminal even when it
    // writes to one.
    return &stream == &std::cerr && isatty(STDERR_FILENO);
}
