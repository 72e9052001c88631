// SPDX-License-Identifier: GPL-3.0-or-later
#include "importselection.h"

#include "model/blocktypes.h"
#include "model/selectionops.h"

#include <algorithm>

namespace {

// A row counts as file information when its block type is in the FileInformationTypes set; both
// removal and insertion below use this test.
bool IsFileInformation(const TSpectrumFile& file, int row) {
    return FileInformationTypes().Contains(file.GetBlockType(row));
}

} // namespace

// A negative count is held to 0, giving an empty table.
TImportSelection::TImportSelection(int blockCount)
    : ticks_(static_cast<std::size_t>(std::max(blockCount, 0)), true) {}

// Rows outside the table read as unticked rather than failing.
bool TImportSelection::IsTicked(int row) const {
    return row >= 0 && row < Count() && ticks_[static_cast<std::size_t>(row)];
}

void TImportSelection::Toggle(int row) {
    SetTicked(row, !IsTicked(row));
}

void TImportSelection::SetTicked(int row, bool ticked) {
    if (row >= 0 && row < Count()) ticks_[static_cast<std::size_t>(row)] = ticked;
}

void TImportSelection::SelectAll() {
    std::fill(ticks_.begin(), ticks_.end(), true);
}

void TImportSelection::UnSelectAll() {
    std::fill(ticks_.begin(), ticks_.end(), false);
}

int TImportSelection::TickedCount() const {
    return static_cast<int>(std::count(ticks_.begin(), ticks_.end(), true));
}

std::string TImportSelection::StatusText() const {
    int ticked = TickedCount();
    // Tested before the full case, so an empty table reads "all blocks unchecked".
    if (ticked == 0) return "all blocks unchecked";
    if (ticked == Count()) return "all blocks checked";
    return std::to_string(ticked) + " block(s) of " + std::to_string(Count()) + " checked";
}

bool TImportSelection::KeepTicked(TSpectrumFile& imported) const {
    {
        // The guard has its own scope so the update bracket closes before the remaining count is
        // read.
        TUpdateGuard guard(imported);
        int last = std::min(Count(), imported.Count()) - 1;
        // Rows past the end of the tick table have no tick and are always deleted; going from last
        // to first keeps the lower row numbers valid while deleting.
        for (int row = imported.Count() - 1; row > last; --row)
            imported.DeleteBlock(row);
        for (int row = last; row >= 0; --row)
            if (!IsTicked(row)) imported.DeleteBlock(row);
    }
    return imported.Count() > 0;
}

void RemoveFileInformation(TSpectrumFile& imported) {
    TUpdateGuard guard(imported);
    // Walking backwards means a deletion never shifts a row still to be visited.
    for (int row = imported.Count() - 1; row >= 0; --row)
        if (IsFileInformation(imported, row)) imported.DeleteBlock(row);
}

void InsertImportedBlocks(TSpectrumFile& file, TBlockSelection& selection,
                          const TSpectrumFile& imported) {
    TBlockSelection blocks;
    for (int row = 0; row < imported.Count(); ++row)
        if (!IsFileInformation(imported, row)) blocks.Select(row);
    // A file holding nothing but file information inserts nothing.
    if (blocks.Empty()) return;
    int position = selection.Empty() ? -1 : selection.First();
    // When every row is a block, imported is inserted as it stands; otherwise the blocks are first
    // copied into a temporary file.
    if (blocks.Count() == imported.Count()) {
        InsertBlocks(file, selection, imported, position, false, true, true);
        return;
    }
    TSpectrumFile taken;
    CopySelection(imported, blocks, taken, true, false);
    InsertBlocks(file, selection, taken, position, false, true, true);
}
