// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An ordered list that owns the files of a disk.

#include "commondiskfile.h"

#include <memory>
#include <vector>

class Tcommondiskfiles {
  public:
    Tcommondiskfiles() = default;
    virtual ~Tcommondiskfiles() = default;
    Tcommondiskfiles(const Tcommondiskfiles& other) { CopyFilesFrom(other); }
    Tcommondiskfiles& operator=(const Tcommondiskfiles& other);
    Tcommondiskfiles(Tcommondiskfiles&&) = default;
    Tcommondiskfiles& operator=(Tcommondiskfiles&&) = default;

    int Count() const { return static_cast<int>(items_.size()); }
    Tcommondiskfile* Item(int index) const;         // nullptr when out of range
    int Add(std::unique_ptr<Tcommondiskfile> file); // the new count
    void Delete(int index);
    // Removes item index and hands it to the caller.
    std::unique_ptr<Tcommondiskfile> Take(int index);
    // Replaces every item by copies of those of other.
    void CopyFilesFrom(const Tcommondiskfiles& other);
    void ClearFiles() { items_.clear(); }

  private:
    std::vector<std::unique_ptr<Tcommondiskfile>> items_;
};
