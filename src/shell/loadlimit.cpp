// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadlimit.h"

#include "model/loadbudget.h"

#include <algorithm>

#include <unistd.h>

namespace {
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// A load may take this share of the machine's memory.
constexpr std::uint64_t kMemoryShareDivisor = 4;
} // namespace

std::uint64_t MachineLoadBudget() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 when it cannot tell, and the default budget is then used unchanged.
    if (pages <= 0 || pageSize <= 0) return kDefaultLoadBudget;
    std::uint64_t memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    // For example, 4 GiB of memory gives a 1 GiB quarter, and the smaller of that and the default
    // wins.
    return std::min(kDefaultLoadBudget, memory / kMemoryShareDivisor);
}

std::uint64_t LoadBudgetOf(const TOptions& options) {
    // For example, 512 MiB becomes 512 << 20 = 536870912 bytes. A zero or negative value falls
    // back to the machine's budget.
    if (options.LoadBudgetMiB > 0) return static_cast<std::uint64_t>(options.LoadBudgetMiB) * kMiB;
    return MachineLoadBudget();
}

void ApplyLoadBudget(const TOptions& options) {
    SetLoadBudgetBytes(LoadBudgetOf(options));
}
