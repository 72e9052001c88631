// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Undo and redo for the main window's block file: records the state before
// each editing operation (consecutive operations of one kind form one step),
// reloads stored states, and words the hints of the Undo and Redo actions.

#include "model/blocklisttext.h"
#include "model/selection.h"
#include "model/spectrumfile.h"
#include "model/undolist.h"

#include <functional>
#include <string>
#include <string_view>

// What Undo and Redo did: whether a state was reloaded, the meta-file reader's
// result for it, and the focused row and selection to show again.
struct TUndoResult {
    bool done = false;
    TLmfResult loadCode = TLmfResult::Ok;
    TBlockSelection selection;
};

class TUndoController {
public:
    static constexpr int kDefaultRange = 20;

    explicit TUndoController(TSpectrumFile& file, int range = kDefaultRange);

    // Called before every editing operation with its code; ucRestart after a
    // load, New or Save as; ucIgnore records nothing. Returns false when the
    // state could not be written (nothing is recorded, the pending code stays).
    bool RecordUndoPoint(int code, const TBlockSelection& selection);
    // current: the selection shown now, stored with the state being left.
    TUndoResult Undo(const TBlockSelection& current);
    TUndoResult Redo(const TBlockSelection& current);

    bool CanUndo() const { return list_.CanUndo(); }
    bool CanRedo() const { return list_.CanRedo(); }
    // The code of the last operation started (ucRestart after a reset).
    int PendingCode() const { return pending_; }
    void SetRange(int range) { list_.SetRange(range); }

    std::string UndoHint() const;
    std::string RedoHint() const;
    // A hint about to be shown: "$undo..." and "$redo..." become the current
    // Undo and Redo hints, anything else stays.
    std::string HintText(std::string_view hint) const;

    const Tundolist& List() const { return list_; }
    // Storage kept whole for speed: the undo list's copies.
    std::size_t CachedBytes() const { return list_.CachedBytes(); }

    // Asks the window to refresh its action states after an undo point.
    std::function<void()> OnStateChanged;

private:
    bool WriteSnapshot();
    bool Snapshot(int code, const TBlockSelection& selection);
    TUndoResult Reload();

    TSpectrumFile& file_;
    Tundolist list_;
    int pending_ = ucRestart;
    // The state taken by the last WriteSnapshot.
    std::shared_ptr<const TBlockListImage> snapshot_;
};
