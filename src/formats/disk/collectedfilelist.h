// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The disk files a writer gathered from header and data blocks before it
// lays them out on the image.

#include "commondiskfiles.h"

#include <functional>
#include <string>

class Tcollectedfilelist : public Tcommondiskfiles {
  public:
    using TNameOf = std::function<std::string(const Tcommondiskfile&)>;
    // True when two items have the same disk name.
    bool HasDuplicateNames(const TNameOf& nameOf) const;
    // Bytes of all items counted in whole allocation units.
    std::int64_t SizeInBlocks(int blockSize) const;
};
