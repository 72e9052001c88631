// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drop-down lists of the composer's value kinds. A row holds the value
// of the chosen entry (the entry's index plus the list's first value), never
// its text, so equal texts ("Normal" twice for video sync) stay apart.

#include "editors/valuedescriptor.h"

#include <string>
#include <vector>

struct TDropDown {
    std::vector<std::string> items;
    int firstValue = 0; // the value of items[0]
    // The value of entry index, and the entry of a value (-1 when outside).
    int ValueOf(int index) const { return firstValue + index; }
    int IndexOf(int value) const {
        const int index = value - firstValue;
        return index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
    }
};

// The list of a kind; empty items for a kind without a drop-down. HARDWAREID
// lists the identifiers of hardwareType.
TDropDown DropDownOf(TValueKind kind, int hardwareType = 0);

// A TRDHEADTYPE row holds the letter; these map it to and from its entry.
int TrdHeadTypeIndex(char letter);
char TrdHeadTypeLetter(int index);
