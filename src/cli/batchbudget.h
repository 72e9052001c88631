// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Batch jobs draw on one shared load budget: a job whose load finds no room
// waits for the others to finish instead of failing, and only an input that
// alone needs more than the whole budget fails.

#include "batchrun.h"

#include "model/loadbudget.h"

#include <functional>

// Runs job under budget; a job that let its room go so that the others
// could go on (every job holding room wanted more) runs again once its
// room is free.
TBatchOutcome RunWithinBudget(TLoadBudget& budget, const std::function<TBatchOutcome()>& job);
