// SPDX-License-Identifier: GPL-3.0-or-later
#include "commondiskfile.h"

#include <algorithm>

void Tcommondiskfile::SetBlock(int index, int block) {
    // Does not grow the list: an index at or past BlockCount() is dropped, so SetBlockCount must
    // come first.
    if (index < 0 || index >= BlockCount()) return;
    blocks_[static_cast<std::size_t>(index)] = block;
}

int Tcommondiskfile::GetBlock(int index) const {
    if (index < 0 || index >= BlockCount()) return 0;
    return blocks_[static_cast<std::size_t>(index)];
}

void Tcommondiskfile::SetBlockCount(int count, int fill) {
    // Keeps existing entries and gives new ones the fill value; shrinking drops the last units.
    blocks_.resize(static_cast<std::size_t>(std::max(0, count)), fill);
}

void Tcommondiskfile::AppendBlocks(const Tcommondiskfile& other) {
    // Adds the other file's units after this file's own, keeping their order; content and state
    // are left unchanged.
    blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
}
