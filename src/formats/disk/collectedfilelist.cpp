// SPDX-License-Identifier: GPL-3.0-or-later
#include "collectedfilelist.h"

#include <set>

// Returns true at the first name the set already holds, without looking further, so an empty or
// one-item list gives false.
bool Tcollectedfilelist::HasDuplicateNames(const TNameOf& nameOf) const {
    std::set<std::string> names;
    for (int i = 0; i < Count(); ++i)
        if (!names.insert(nameOf(*Item(i))).second) return true;
    return false;
}

std::int64_t Tcollectedfilelist::SizeInBlocks(int blockSize) const {
    if (blockSize < 1) return 0;
    std::int64_t total = 0;
    for (int i = 0; i < Count(); ++i) {
        auto size = static_cast<std::int64_t>(Item(i)->content.size());
        // Rounds each item up to whole units: 1000 bytes with blockSize 256 gives (1000 + 255) /
        // 256 = 4 units, 1024 bytes, while empty content adds 0.
        total += (size + blockSize - 1) / blockSize * blockSize;
    }
    return total;
}
