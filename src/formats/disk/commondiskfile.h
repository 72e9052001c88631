// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One file of a disk image as the disk holds it: its whole content, whether
// it is complete, and the allocation units it occupies in file order.

#include <cstdint>
#include <memory>
#include <vector>

using TDiskBytes = std::vector<std::uint8_t>;

enum TDiskFileState : std::uint8_t {
    dfsComplete = 1,
    dfsFragment = 2, // parts of the file are missing or do not fit
};

class Tcommondiskfile {
  public:
    virtual ~Tcommondiskfile() = default;
    // A copy of the same class, so that a disk can be duplicated through its base.
    virtual std::unique_ptr<Tcommondiskfile> Clone() const {
        return std::make_unique<Tcommondiskfile>(*this);
    }

    TDiskBytes content;
    std::uint8_t state = dfsComplete;

    void SetBlock(int index, int block);
    int GetBlock(int index) const; // 0 when out of range
    int BlockCount() const { return static_cast<int>(blocks_.size()); }
    void SetBlockCount(int count, int fill = 0);
    void AppendBlocks(const Tcommondiskfile& other);
    const std::vector<int>& Blocks() const { return blocks_; }

  private:
    std::vector<int> blocks_;
};
