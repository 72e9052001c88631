// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bit set over an index range low..high, kept in a byte string: index i is
// bit (i - low) mod 8, counted from the least significant bit, of byte
// (i - low) div 8. Disk writers use it as a map of used allocation units.

#include <optional>
#include <string>

class TBinaryArray {
  public:
    TBinaryArray() = default;
    // An empty range when high < low; every bit starts clear.
    TBinaryArray(int low, int high);

    int Low() const { return low_; }
    int High() const { return high_; }
    int Size() const { return high_ >= low_ ? high_ - low_ + 1 : 0; }
    bool Contains(int index) const { return index >= low_ && index <= high_; }

    // Indexes outside the range are ignored (set) or read as false (test).
    void Set(int index, bool value);
    bool Test(int index) const;
    // Bits of the given value in from..to (clipped to the range).
    int CountBits(bool value, int from, int to) const;
    int CountBits(bool value) const { return CountBits(value, low_, high_); }
    // The first index at or after from whose bit has the value.
    std::optional<int> FindFirst(bool value, int from) const;
    std::optional<int> FindFirst(bool value) const { return FindFirst(value, low_); }
    // The first index at or after from that starts a run of count bits of the value.
    std::optional<int> FindRun(bool value, int count, int from) const;

    const std::string& Bytes() const { return bits_; }

  private:
    int low_ = 0;
    int high_ = -1;
    std::string bits_;
};
