// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The import dialog's tick table over the blocks of the file being imported,
// its status text, and taking the ticked blocks into the current list.

#include "model/selection.h"
#include "model/spectrumfile.h"

#include <string>
#include <vector>

class TImportSelection {
  public:
    // Every block ticked.
    explicit TImportSelection(int blockCount);

    int Count() const { return static_cast<int>(ticks_.size()); }
    bool IsTicked(int row) const;
    void Toggle(int row);
    void SetTicked(int row, bool ticked);
    void SelectAll();
    void UnSelectAll();
    int TickedCount() const;

    // "all blocks checked", "all blocks unchecked" or "n block(s) of m checked".
    std::string StatusText() const;

    // Deletes every unticked block from imported (last to first); whether any
    // block is left.
    bool KeepTicked(TSpectrumFile& imported) const;

  private:
    std::vector<bool> ticks_;
};

// Removes the file information items ("FILE TYPE", "FILE INFO", "  Version")
// from a file loaded for import: they describe that file, they are no blocks
// to take over.
void RemoveFileInformation(TSpectrumFile& imported);

// Inserts imported's blocks (never its file information items) in front of
// the selected row's group, or appends them when nothing is selected; the
// inserted rows end up selected when they were inserted in front of a row.
void InsertImportedBlocks(TSpectrumFile& file, TBlockSelection& selection,
                          const TSpectrumFile& imported);
