// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Operations on the selected rows of a block file: delete, copy, cut, insert
// and move, keeping block groups whole and numbers rising by one per group.

#include "selection.h"
#include "spectrumfile.h"

// Adds to the selection the partner of every selected block that forms a
// two-block group with an addition (turbo or pure data) as its second block.
void ExtendWithAdditions(const TSpectrumFile& file, TBlockSelection& selection);
// With requireContiguous: whether the (extended) selection is one non-empty run.
bool NormalizeSelection(const TSpectrumFile& file, TBlockSelection& selection,
                        bool extendAdditions, bool requireContiguous);

struct TRowRange {
    bool ok = false;
    int first = -1;
    int last = -1;
};
TRowRange GetSelectionRange(const TSpectrumFile& file, TBlockSelection& selection,
                            bool extendAdditions);

// Exactly this row selected and focused (beyond the end: the last row; negative: no change).
void SelectBlock(const TSpectrumFile& file, TBlockSelection& selection, int index);
void SelectBlockRange(const TSpectrumFile& file, TBlockSelection& selection, int first, int last);

// Whether the block is an addition forming a two-block group with the block before it.
bool IsGroupedAddition(const TSpectrumFile& file, int index);

int DeleteSelection(TSpectrumFile& file, TBlockSelection& selection, bool selectAfter,
                    bool extendAdditions);
void CopySelection(const TSpectrumFile& file, TBlockSelection& selection, TSpectrumFile& dest,
                   bool clearFirst, bool extendAdditions);
void CutSelection(TSpectrumFile& file, TBlockSelection& selection, TSpectrumFile& dest,
                  bool clearFirst, bool extendAdditions, bool selectAfter);
// Copies of source's blocks first..last (last < 0: to the end), with source's grouping.
void AppendBlocks(TSpectrumFile& file, const TSpectrumFile& source, int first, int last);
void InsertBlocks(TSpectrumFile& file, TBlockSelection& selection, const TSpectrumFile& source,
                  int position, bool attachLoneAddition, bool startOfGroup, bool selectInserted);
// Paste: in front of the selected row's group, or appended when nothing is selected.
void PasteBlocks(TSpectrumFile& file, TBlockSelection& selection, const TSpectrumFile& source);

bool MoveSelectionUp(TSpectrumFile& file, TBlockSelection& selection);
bool MoveSelectionDown(TSpectrumFile& file, TBlockSelection& selection);

// The turbo data actions work on the selected addition alone.
bool CanEditTurboData(const TSpectrumFile& file, const TBlockSelection& selection);
int DeleteTurboData(TSpectrumFile& file, TBlockSelection& selection);
void CopyTurboData(const TSpectrumFile& file, TBlockSelection& selection, TSpectrumFile& dest);
void CutTurboData(TSpectrumFile& file, TBlockSelection& selection, TSpectrumFile& dest);
