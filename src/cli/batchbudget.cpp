// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchbudget.h"

TBatchOutcome RunWithinBudget(TLoadBudget& budget, const std::function<TBatchOutcome()>& job) {
    for (;;) {
        std::uint64_t needed = 0;
        {
            TLoadScope scope(budget);
            TBatchOutcome outcome = job();
            if (!scope.BackedOff()) return outcome;
            needed = scope.Needed();
        }
        // Nothing was written: the load failed before any output.
        budget.WaitForRoom(needed);
    }
}
