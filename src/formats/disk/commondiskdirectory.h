// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of a disk together with the state of every directory slot.

#include "commondiskfiles.h"

#include <cstdint>
#include <vector>

enum TDirectorySlotState : std::uint8_t {
    dssNotUsed = 0, // not used by this file system (labels, time stamps, ...)
    dssComplete = 1,
    dssFragment = 2,
    dssFree = 3,
};

using Tdirectorypropertylist = std::vector<std::uint8_t>;

class Tcommondiskdirectory : public Tcommondiskfiles {
  public:
    void SetSlotCount(int count, std::uint8_t state);
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    void SetSlotState(int slot, std::uint8_t state);
    std::uint8_t SlotState(int slot) const; // 0 when out of range
    int UsedSlotCount() const;
    // Total size of all files counted in whole allocation units.
    std::int64_t FilesSize(int blockSize) const;
    const Tdirectorypropertylist& SlotStates() const { return slots_; }

  private:
    Tdirectorypropertylist slots_;
};
