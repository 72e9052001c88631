// SPDX-License-Identifier: GPL-3.0-or-later
#include "selectionops.h"

#include <algorithm>

// True only for the second block of a group of exactly two rows: with a group of rows 4..5, index
// 5 qualifies and index 4 does not.
bool IsGroupedAddition(const TSpectrumFile& file, int index) {
    if (!AdditionTypes().Contains(file.GetBlockType(index))) return false;
    TBlockGroup group = file.GetBlockGroup(index);
    return group.last - group.first == 1 && group.last == index;
}

void ExtendWithAdditions(const TSpectrumFile& file, TBlockSelection& selection) {
    // Loops over a copy because Select inserts into the vector Rows returns; rows added here are
    // not visited, so partners are added one step only.
    std::vector<int> rows = selection.Rows();
    for (int row : rows) {
        // A selected addition pulls in the block before it, and a selected block pulls in the
        // addition grouped after it.
        if (IsGroupedAddition(file, row)) selection.Select(row - 1);
        if (IsGroupedAddition(file, row + 1)) selection.Select(row + 1);
    }
}

bool NormalizeSelection(const TSpectrumFile& file, TBlockSelection& selection,
                        bool extendAdditions, bool requireContiguous) {
    // Rows that no longer exist take no part.
    while (!selection.Empty() && selection.Last() >= file.Count()) selection.Deselect(selection.Last());
    if (extendAdditions) ExtendWithAdditions(file, selection);
    if (!requireContiguous) return !selection.Empty();
    // Example: rows {2, 3, 5} fail and {2, 3, 4} pass.
    return selection.IsContiguous();
}

TRowRange GetSelectionRange(const TSpectrumFile& file, TBlockSelection& selection,
                            bool extendAdditions) {
    TRowRange range;
    // first and last are filled even when the range is not ok, as -1 for an empty selection.
    range.ok = NormalizeSelection(file, selection, extendAdditions, true);
    range.first = selection.First();
    range.last = selection.Last();
    return range;
}

void SelectBlock(const TSpectrumFile& file, TBlockSelection& selection, int index) {
    if (index < 0 || file.Count() == 0) return;
    // An index past the end selects the last row.
    index = std::min(index, file.Count() - 1);
    selection.Clear();
    selection.Select(index);
    selection.focused = index;
}

void SelectBlockRange(const TSpectrumFile& file, TBlockSelection& selection, int first, int last) {
    if (first < 0 || last < 0 || file.Count() == 0) return;
    first = std::min(first, file.Count() - 1);
    last = std::min(last, file.Count() - 1);
    selection.Clear();
    for (int row = std::min(first, last); row <= std::max(first, last); ++row) selection.Select(row);
    // The focus goes to first as given (after clamping), which is the higher row when first
    // exceeds last.
    selection.focused = first;
}

int DeleteSelection(TSpectrumFile& file, TBlockSelection& selection, bool selectAfter,
                    bool extendAdditions) {
    NormalizeSelection(file, selection, extendAdditions, false);
    if (selection.Empty()) return 0;
    int firstDeleted = selection.First();
    int count = 0;
    {
        TUpdateGuard guard(file);
        std::vector<int> rows = selection.Rows();
        // Deleting from the highest row down keeps the lower rows' indexes valid: with {2, 5},
        // deleting 2 first would move row 5 to 4.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            file.DeleteBlock(*row);
            ++count;
        }
        selection.Clear();
    }
    file.SetModified(true);
    // Selects the row that took the first deleted row's place, or the last row when deletion
    // reached the end; nothing when the list is now empty.
    if (selectAfter) SelectBlock(file, selection, firstDeleted);
    return count;
}

void CopySelection(const TSpectrumFile& file, TBlockSelection& selection, TSpectrumFile& dest,
                   bool clearFirst, bool extendAdditions) {
    NormalizeSelection(file, selection, extendAdditions, false);
    {
        TUpdateGuard guard(dest);
        if (clearFirst) dest.Clear();
        int previousNumber = 0;
        bool first = true;
        for (int row : selection.Rows()) {
            int number = file.GetBlockNumber(row);
            // The first copy always starts a group; later ones join the group before them when
            // their source block number equals the previous copied row's, even when rows between
            // them were not selected.
            bool joins = !first && number == previousNumber;
            dest.AddItem(btNone, joins, {});
            // An empty item is added first with the joining flag, and the block is copied into
            // that new last row.
            file.CopyBlockTo(dest, row, dest.Count() - 1);
            previousNumber = number;
            first = false;
        }
    }
    dest.SetModified(true);
}

void CutSelection(TSpectrumFile& file, TBlockSelection& selection, TSpectrumFile& dest,
                  bool clearFirst, bool extendAdditions, bool selectAfter) {
    {
        // The outer bracket makes the copy and the delete one update of file.
        TUpdateGuard guard(file);
        CopySelection(file, selection, dest, clearFirst, extendAdditions);
        DeleteSelection(file, selection, selectAfter, extendAdditions);
    }
    file.SetModified(true);
}

void AppendBlocks(TSpectrumFile& file, const TSpectrumFile& source, int first, int last) {
    // last below 0 or past the end means the end and first is clamped to 0; when first exceeds
    // last nothing is added, yet the file is still marked modified.
    if (last < 0 || last >= source.Count()) last = source.Count() - 1;
    first = std::max(first, 0);
    {
        TUpdateGuard guard(file);
        for (int k = first; k <= last; ++k) {
            bool joins = k > first && source.GetBlockNumber(k) == source.GetBlockNumber(k - 1);
            file.AddItem(btNone, joins, {});
            source.CopyBlockTo(file, k, file.Count() - 1);
        }
    }
    file.SetModified(true);
}

namespace {
bool IsLoneAddition(const TSpectrumFile& source) {
    return source.Count() == 1 && AdditionTypes().Contains(source.GetBlockType(0));
}
} // namespace

void InsertBlocks(TSpectrumFile& file, TBlockSelection& selection, const TSpectrumFile& source,
                  int position, bool attachLoneAddition, bool startOfGroup, bool selectInserted) {
    int startRow;
    {
        TUpdateGuard guard(file);
        if (position < 0 || position >= file.Count()) {
            startRow = file.Count();
            // A source holding one addition alone is joined onto the file's last block instead of
            // starting a group.
            if (attachLoneAddition && IsLoneAddition(source)) {
                file.AddItem(btNone, true, {});
                source.CopyBlockTo(file, 0, file.Count() - 1);
            } else {
                AppendBlocks(file, source, 0, -1);
            }
        } else {
            // Moving to the group's first row keeps an insert from splitting a group.
            if (startOfGroup) position = file.GetBlockGroup(position).first;
            startRow = position;
            if (attachLoneAddition && IsLoneAddition(source)) {
                file.AddBlock(position, btNone, true, -1, {}, -1, {});
                source.CopyBlockTo(file, 0, position);
            } else {
                // position rises with k, so the source blocks land in their own order.
                for (int k = 0; k < source.Count(); ++k, ++position) {
                    bool joins = k > 0 && source.GetBlockNumber(k) == source.GetBlockNumber(k - 1);
                    file.AddBlock(position, btNone, joins, -1, {}, -1, {});
                    source.CopyBlockTo(file, k, position);
                }
            }
        }
    }
    file.SetModified(true);
    // Appending because no row was given leaves the selection as it was.
    if (position < 0) return;
    // Example: startRow 3 with two source blocks selects rows 3..4.
    if (selectInserted) SelectBlockRange(file, selection, startRow, startRow + source.Count() - 1);
    else SelectBlock(file, selection, startRow);
}

void PasteBlocks(TSpectrumFile& file, TBlockSelection& selection, const TSpectrumFile& source) {
    // With startOfGroup set, the paste goes in front of the whole group of the first selected row.
    int position = selection.Empty() ? -1 : selection.First();
    InsertBlocks(file, selection, source, position, true, true, true);
}

bool MoveSelectionDown(TSpectrumFile& file, TBlockSelection& selection) {
    TRowRange range = GetSelectionRange(file, selection, true);
    // Fails when the extended selection is not one run or already ends at the last row.
    if (!range.ok || range.last >= file.Count() - 1) return false;
    {
        TUpdateGuard guard(file);
        TSpectrumFile transfer;
        CutSelection(file, selection, transfer, true, true, true);
        // The row that followed the selection now stands at its first row.
        int position = range.first;
        TBlockGroup group = file.GetBlockGroup(position);
        // Example: selection 2..3 followed by a group at 4..5; after the cut the group stands at
        // 2..3, so the selection goes back at 4..5, behind the group.
        position += group.isMulti ? group.last - group.first + 1 : 1;
        InsertBlocks(file, selection, transfer, position, false, true, true);
    }
    file.SetModified(true);
    return true;
}

bool MoveSelectionUp(TSpectrumFile& file, TBlockSelection& selection) {
    TRowRange range = GetSelectionRange(file, selection, true);
    if (!range.ok || range.first <= 0) return false;
    {
        TUpdateGuard guard(file);
        // Found before the cut, since rows above the selection do not move; when the row above
        // belongs to a multi-block group, the selection goes in front of that whole group.
        int position = range.first - 1;
        TBlockGroup group = file.GetBlockGroup(position);
        if (group.isMulti) position = group.first;
        TSpectrumFile transfer;
        // No selection after the cut here, as InsertBlocks below selects the moved rows.
        CutSelection(file, selection, transfer, true, true, false);
        InsertBlocks(file, selection, transfer, position, false, true, true);
    }
    file.SetModified(true);
    return true;
}

bool CanEditTurboData(const TSpectrumFile& file, const TBlockSelection& selection) {
    int row = selection.First();
    // Only the first selected row is checked: it must hold no block data of its own and be a
    // grouped addition.
    return row >= 0 && !file.HasBlockData(row) && IsGroupedAddition(file, row);
}

namespace {
TBlockSelection TurboSelection(const TSpectrumFile& file, const TBlockSelection& selection) {
    TBlockSelection additions;
    for (int row : selection.Rows())
        if (IsGroupedAddition(file, row)) additions.Select(row);
    additions.focused = additions.First();
    return additions;
}
} // namespace

int DeleteTurboData(TSpectrumFile& file, TBlockSelection& selection) {
    if (!CanEditTurboData(file, selection)) return 0;
    // The caller's selection is replaced by the additions alone before they are deleted.
    selection = TurboSelection(file, selection);
    return DeleteSelection(file, selection, true, false);
}

void CopyTurboData(const TSpectrumFile& file, TBlockSelection& selection, TSpectrumFile& dest) {
    if (!CanEditTurboData(file, selection)) return;
    TBlockSelection additions = TurboSelection(file, selection);
    // Copies through a local selection, so the caller's selection is left as it was.
    CopySelection(file, additions, dest, true, false);
}

void CutTurboData(TSpectrumFile& file, TBlockSelection& selection, TSpectrumFile& dest) {
    if (!CanEditTurboData(file, selection)) return;
    selection = TurboSelection(file, selection);
    CutSelection(file, selection, dest, true, false, true);
}
