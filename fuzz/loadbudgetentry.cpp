// SPDX-License-Identifier: GPL-3.0-or-later
// Every fuzz target reads under a load budget (TAPELOOM_LOAD_BUDGET, which
// scripts/test lowers), with libFuzzer's memory limits just above it: a
// reader that builds more than the budget stops with the budget's message,
// so memory beyond it (an allocation a length field asked for) is a finding.

#include "model/loadbudget.h"

#include <cstddef>
#include <cstdint>

// The target's own entry point, renamed by the build.
extern "C" int TapeloomFuzzOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TLoadScope budget;
    try {
        return TapeloomFuzzOneInput(data, size);
    } catch (const TLoadBudgetExceeded&) {
        // The load stopped at the budget, as it should.
        return 0;
    }
}
