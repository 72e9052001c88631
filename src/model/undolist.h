// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The undo list: whole states of the block list (each a meta-file snapshot),
// every one kept as a delta against the state before it, with the operation
// that produced it and the selection shown at the time.

#include "model/selection.h"
#include "model/spectrumfile.h"
#include "model/textdelta.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The operations an undo step is named after.
enum TUndoCode : int {
    ucRestart = 0,
    ucComposeBlocks = 1,
    ucAppendTurboData = 2,
    ucDeleteSelection = 3,
    ucPasteFromClipboard = 4,
    ucCutToClipboard = 5,
    ucUndo = 6, // an undo or redo is in progress
    ucIgnore = 7, // nothing is recorded
    ucMoveBlocksUp = 8,
    ucMoveBlocksDown = 9,
    ucSeparateBlocks = 10,
    ucAppendBlocks = 11,
    ucModifyBlock = 12,
    ucHeaderChanger = 13,
    ucImportFile = 14,
    ucExplodeBlock = 15,
    ucImplodeBlocks = 16,
    ucEditSkipExpand = 17,
    ucDeleteTurboData = 18,
    ucCutTurboData = 19,
    ucReceiveFile = 20,
};
inline constexpr int kUndoCodeCount = 21;

bool IsUndoCode(int code);
// The name shown in the Undo and Redo hints; empty for an unknown code.
std::string_view UndoCodeName(int code);

// Selected rows as a list of values: a lone row r as r, a run first..last as
// first followed by last with bit 31 set.
class TSelectionElements {
public:
    static constexpr std::uint32_t kRunEndBit = 0x80000000u;

    void Store(const TBlockSelection& selection);
    // Selects the stored rows of a list of rowCount rows; rows beyond it are ignored.
    void Restore(TBlockSelection& selection, int rowCount) const;

    const std::vector<std::uint32_t>& Values() const { return values_; }
    void SetValues(std::vector<std::uint32_t> values) { values_ = std::move(values); }

private:
    std::vector<std::uint32_t> values_;
};

struct Tundoitem {
    const Tundoitem* base = nullptr; // the item the delta refers to; none for a whole text
    int code = ucRestart;            // the operation that produced this state
    int focused = -1;
    TSelectionElements selection;
    Ttextanalysiselements delta{Ttextanalysiselements::kBlockSize, Ttextanalysiselements::kStep};
    // A state kept as the blocks themselves instead of a text (no base, no delta).
    std::shared_ptr<const TBlockListImage> image;
};

// One stored state, its text rebuilt.
struct TUndoState {
    bool ok = false;
    std::string text; // empty for a state kept as blocks
    std::shared_ptr<const TBlockListImage> image;
    int code = ucIgnore;
    int focused = -1;
    TSelectionElements selection;
};

class Tundolist {
public:
    Tundolist() = default;
    Tundolist(const Tundolist&) = delete;
    Tundolist& operator=(const Tundolist&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // The item of the state shown (0 when empty).
    int Position() const { return position_; }
    void SetPosition(int position);
    // The most items kept, 0 for no limit.
    int Range() const { return range_; }
    // Ignored for the current range, 1 and negative values; otherwise trims at once.
    void SetRange(int range);

    // Appends a state (dropping the undone states first) with the code of the
    // operation that produced it, and the selection shown with it.
    void Add(std::string_view text, int code, const TBlockSelection& selection);
    // The same for a snapshot in a byte buffer, which is kept as the newest
    // text; the buffer gets back the storage of the text it replaces, so that
    // the next snapshot can be written without allocating.
    void AddSnapshot(std::vector<std::uint8_t>& snapshot, int code,
                     const TBlockSelection& selection);
    // The same for a state kept as the blocks themselves: costs what the
    // blocks' texts take, whatever the size of their data, which they share.
    void AddImage(std::shared_ptr<const TBlockListImage> image, int code,
                  const TBlockSelection& selection);
    // Removes the items from index on (the position moves back onto the list).
    void Truncate(int count);
    void Reset();

    TUndoState GetCurrent() const;
    // The code of an item, ucIgnore outside the list.
    int GetCode(int index) const;
    bool CanUndo() const;
    bool CanRedo() const;

    // The whole text of an item, rebuilt through its chain of bases.
    std::string GetText(int index) const;
    const Tundoitem& Item(int index) const { return *items_[static_cast<std::size_t>(index)]; }

    // Memory held by the items' elements, and by the copy of the newest text
    // kept whole (so that the next state is encoded without rebuilding it)
    // together with the storage kept for trimming.
    std::size_t HeldBytes() const;
    std::size_t CachedBytes() const { return newest_.capacity() + spare_.capacity(); }

private:
    void Append(std::string_view text, int code);
    void Finish(const TBlockSelection& selection);
    void Trim();
    void RebuildText(int index, std::string& out) const;
    std::string_view Newest() const {
        return {reinterpret_cast<const char*>(newest_.data()), newest_.size()};
    }

    std::vector<std::unique_ptr<Tundoitem>> items_;
    int range_ = 0;
    int position_ = 0;
    std::vector<std::uint8_t> newest_; // the text of the last item, when newestValid_
    bool newestValid_ = false;
    TAnchorMemo newestAnchors_; // worked out while encoding the newest text
    std::string spare_; // storage of a dropped whole text, reused when trimming
};
