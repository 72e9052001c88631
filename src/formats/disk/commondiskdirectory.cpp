// SPDX-License-Identifier: GPL-3.0-or-later
#include "commondiskdirectory.h"

#include <algorithm>

void Tcommondiskdirectory::SetSlotCount(int count, std::uint8_t state) {
    // Replaces every slot, so earlier states are lost; a negative count leaves no slots.
    slots_.assign(static_cast<std::size_t>(std::max(0, count)), state);
}

void Tcommondiskdirectory::SetSlotState(int slot, std::uint8_t state) {
    // A slot outside 0..SlotCount()-1 is ignored, so slots must be sized with SetSlotCount first.
    if (slot >= 0 && slot < SlotCount()) slots_[static_cast<std::size_t>(slot)] = state;
}

std::uint8_t Tcommondiskdirectory::SlotState(int slot) const {
    return slot >= 0 && slot < SlotCount() ? slots_[static_cast<std::size_t>(slot)] : 0;
}

int Tcommondiskdirectory::UsedSlotCount() const {
    // Every state other than dssFree counts as used, so dssNotUsed slots are counted along with
    // complete and fragment ones.
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                          [](std::uint8_t state) { return state != dssFree; }));
}

std::int64_t Tcommondiskdirectory::FilesSize(int blockSize) const {
    std::int64_t total = 0;
    for (int i = 0; i < Count(); ++i)
        total += static_cast<std::int64_t>(Item(i)->BlockCount()) * blockSize;
    return total;
}
