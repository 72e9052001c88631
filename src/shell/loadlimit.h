// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The load budget the program runs with (see model/loadbudget.h): the
// Options' value, else the smaller of 2 GiB and a quarter of the machine's
// memory. The TAPELOOM_LOAD_BUDGET environment variable outranks both.

#include "options.h"

#include <cstdint>

// The smaller of kDefaultLoadBudget and a quarter of physical memory.
std::uint64_t MachineLoadBudget();
// The budget options ask for (0 MiB: MachineLoadBudget()).
std::uint64_t LoadBudgetOf(const TOptions& options);
// Makes LoadBudgetOf(options) the budget of every load from now on.
void ApplyLoadBudget(const TOptions& options);
