// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Type-ahead in a lookup drop-down list: the typed characters, in upper case,
// pick the first item whose display text starts with them.

#include <string>
#include <vector>

inline constexpr int kBackspaceKey = 8;
inline constexpr int kFirstPrintableKey = 32;
inline constexpr int kLastPrintableKey = 126;

class TLookupTypeAhead {
  public:
    void Clear() { typed_.clear(); }
    const std::string& Typed() const { return typed_; }
    // Backspace removes the last typed character, a printable character is
    // added in upper case; returns whether the key was one of them.
    bool Key(int keyCode);
    // The first item whose display text, in upper case, starts with the typed
    // text; -1 when none does.
    int Find(const std::vector<std::string>& displayTexts) const;

  private:
    std::string typed_;
};
