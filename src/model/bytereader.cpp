// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bytereader.h"

// Copies the next count bytes unchanged into a string; fails without moving when too few remain.
std::optional<std::string> TByteReader::Text(std::size_t count) {
    auto bytes = Bytes(count);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

