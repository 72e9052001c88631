// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batchbudget.h"
#include "cli/batchrun.h"

#include "model/loadbudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

constexpr std::uint64_t kBudget = 1 << 20;
constexpr std::uint64_t kStep = 4096;

// A job's load as the dispatcher runs it: charged step by step, failing with
// the budget's message when stopped.
TBatchOutcome LoadOf(std::uint64_t bytes) {
    TLoadScope scope;
    try {
        for (std::uint64_t charged = 0; charged < bytes; charged += kStep) ChargeLoad(kStep, true);
    } catch (const TLoadBudgetExceeded& exceeded) {
        return {false, LoadBudgetMessage(exceeded.capacity, exceeded.blocks)};
    }
    return {true, "ok"};
}

} // namespace

// Jobs that each need most of the shared budget cannot all hold it at once:
// whatever the order they run in, each waits for room (or lets its room go
// and runs again) instead of failing. Only the one too large on its own fails.
TEST(BatchBudget, JobsWaitForRoomAndOnlyAFileLargerThanTheWholeBudgetFails) {
    TLoadBudget budget(kBudget);
    const std::vector<std::uint64_t> needs = {kBudget * 3 / 4, kBudget * 3 / 4, kBudget * 2,
                                              kBudget / 2,     kBudget * 3 / 4, kBudget * 3 / 4};
    std::vector<TBatchOutcome> outcomes(needs.size());
    std::vector<std::thread> jobs;
    std::atomic<std::size_t> next{0};
    for (int thread = 0; thread < 3; ++thread)
        jobs.emplace_back([&] {
            for (std::size_t i = next++; i < needs.size(); i = next++)
                outcomes[i] = RunWithinBudget(budget, [&] { return LoadOf(needs[i]); });
        });
    for (std::thread& job : jobs) job.join();
    for (std::size_t i = 0; i < needs.size(); ++i) {
        SCOPED_TRACE(i);
        if (needs[i] > kBudget) {
            EXPECT_FALSE(outcomes[i].ok);
            EXPECT_EQ(outcomes[i].report.rfind("The file needs more than 1 MiB of memory to open; ", 0), 0u)
                << outcomes[i].report;
        } else {
            EXPECT_TRUE(outcomes[i].ok) << outcomes[i].report;
        }
    }
    EXPECT_EQ(budget.InUse(), 0u);
}

// The batch runner draws every job on one budget.
TEST(BatchBudget, RunBatchSharesOneBudgetAmongItsJobs) {
    std::ostringstream err;
    TBatchSettings settings;
    settings.jobs = 2;
    settings.quiet = true;
    const char* before = std::getenv(kLoadBudgetVariable);
    std::string kept = before ? before : "";
    setenv(kLoadBudgetVariable, std::to_string(kBudget).c_str(), 1);
    std::uint64_t each = kBudget * 3 / 4;
    std::vector<TBatchOutcome> outcomes = RunBatch(
        4, [&](std::size_t) { return LoadOf(each); }, settings, err);
    if (before) setenv(kLoadBudgetVariable, kept.c_str(), 1);
    else unsetenv(kLoadBudgetVariable);
    for (const TBatchOutcome& outcome : outcomes) EXPECT_TRUE(outcome.ok) << outcome.report;
}
