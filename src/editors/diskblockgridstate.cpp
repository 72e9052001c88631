// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/diskblockgridstate.h"

#include <algorithm>

// The count is kept at one or more, and the two setters are then called again to pull the old
// selection inside it. The start moves first while the length is kept: with min 6 and count 3, a
// new count of 4 gives min 1 (4 - 3) and count 3.
void TDiskBlockGridState::SetBlockCount(int count) {
    blockCount_ = std::max(1, count);
    // Keep the selection inside the new count.
    SetSelectedMin(selectedMin_);
    SetSelectedCount(selectedCount_);
}

void TDiskBlockGridState::SetSelectedMin(int value) {
    selectedMin_ = std::clamp(value, 0, std::max(0, blockCount_ - selectedCount_));
}

void TDiskBlockGridState::SetSelectedCount(int value) {
    selectedCount_ = std::clamp(value, 0, std::max(0, blockCount_ - selectedMin_));
}

void TDiskBlockGridState::SetSelectedMax(int value) {
    // The sum is taken in 64 bits so that a value near the int limit cannot overflow. With min 2
    // and value 5 the count is 4, covering units 2 to 5.
    std::int64_t count = static_cast<std::int64_t>(value) - selectedMin_ + 1;
    selectedCount_ = static_cast<int>(
        std::clamp<std::int64_t>(count, 0, std::max(0, blockCount_ - selectedMin_)));
}
