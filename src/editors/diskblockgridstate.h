// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The unit grid's numbers without its window: the unit count (at least
// one), the selected range and its clamping, the rows of sixteen units and
// which unit a cell shows.

#include <cstdint>

class TDiskBlockGridState {
  public:
    static constexpr int kUnitsPerRow = 16;

    int BlockCount() const { return blockCount_; }
    void SetBlockCount(int count);
    int SelectedMin() const { return selectedMin_; }
    int SelectedCount() const { return selectedCount_; }
    int SelectedMax() const { return selectedMin_ + selectedCount_ - 1; }
    void SetSelectedMin(int value);
    void SetSelectedCount(int value);
    void SetSelectedMax(int value);
    bool InSelection(int unit) const { return unit >= selectedMin_ && unit <= SelectedMax(); }

    // Unit rows, without the title row.
    int UnitRows() const { return (blockCount_ + kUnitsPerRow - 1) / kUnitsPerRow; }
    // The unit of a cell counted from the first unit cell (row 0, column 0).
    static int UnitAt(int unitRow, int unitColumn) { return unitRow * kUnitsPerRow + unitColumn; }
    bool Contains(int unit) const { return unit >= 0 && unit < blockCount_; }

  private:
    int blockCount_ = 1;
    int selectedMin_ = 0;
    int selectedCount_ = 0;
};
