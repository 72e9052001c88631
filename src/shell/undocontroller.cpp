// SPDX-License-Identifier: GPL-3.0-or-later
#include "undocontroller.h"

#include "model/blocklisttext.h"

namespace {

constexpr std::string_view kUndoHintPrefix = "$undo";
constexpr std::string_view kRedoHintPrefix = "$redo";

} // namespace

TUndoController::TUndoController(TSpectrumFile& file, int range) : file_(file) {
    list_.SetRange(range);
}

bool TUndoController::WriteSnapshot() {
    // States are kept as the blocks themselves, which share their data with
    // the list, so recording one costs what the blocks' texts take rather
    // than the size of the list's data. A state whose text could not be
    // written (values that do not fit their type) is not recorded, as before.
    snapshot_.reset();
    if (!file_.AllValuesReadable()) return false;
    snapshot_ = file_.TakeImage();
    return true;
}

bool TUndoController::Snapshot(int code, const TBlockSelection& selection) {
    if (!WriteSnapshot()) return false;
    list_.AddImage(std::move(snapshot_), code, selection);
    return true;
}

bool TUndoController::RecordUndoPoint(int code, const TBlockSelection& selection) {
    bool recorded = true;
    if (code == ucRestart) {
        list_.Reset();
        pending_ = ucRestart;
    } else if (code == ucUndo) {
        if (pending_ != ucUndo) {
            recorded = Snapshot(pending_, selection);
            if (recorded) pending_ = ucUndo;
        }
    } else if (IsUndoCode(code) && code != ucIgnore && code != pending_) {
        if (pending_ == ucUndo && list_.Count() > 0) {
            // An undo or redo loaded the state shown from the item at the
            // position: the new snapshot takes that item's place, keeping the
            // name of the operation that produced it, so that no step holds
            // the same state twice and the hints name the right operations.
            int producer = list_.GetCode(list_.Position());
            recorded = WriteSnapshot();
            if (recorded) {
                list_.Truncate(list_.Position());
                list_.AddImage(std::move(snapshot_), producer, selection);
            }
        } else {
            recorded = Snapshot(pending_ != ucUndo ? pending_ : code, selection);
        }
        if (recorded) pending_ = code;
    }
    if (OnStateChanged) OnStateChanged();
    return recorded;
}

TUndoResult TUndoController::Undo(const TBlockSelection& current) {
    // The state shown is newer than every stored one until it is recorded.
    bool shownIsNewest = pending_ != ucUndo && list_.Count() > 0;
    if (!RecordUndoPoint(ucUndo, current) && shownIsNewest) {
        // It cannot be written: go back to the last stored state, not past it.
        pending_ = ucUndo;
        return Reload();
    }
    if (list_.Position() <= 0) return {};
    list_.SetPosition(list_.Position() - 1);
    return Reload();
}

TUndoResult TUndoController::Redo(const TBlockSelection& current) {
    if (list_.Position() >= list_.Count() - 1) return {};
    RecordUndoPoint(ucUndo, current);
    if (list_.Position() >= list_.Count() - 1) return {};
    list_.SetPosition(list_.Position() + 1);
    return Reload();
}

TUndoResult TUndoController::Reload() {
    TUndoState state = list_.GetCurrent();
    if (!state.ok) return {};
    TUndoResult result;
    result.done = true;
    {
        TUpdateGuard guard(file_);
        // Only the blocks go: a disk image read with the file stays with it.
        if (state.image) {
            file_.RestoreImage(*state.image);
            result.loadCode = TLmfResult::Ok;
        } else {
            while (file_.Count() > 0) file_.DeleteBlock(file_.Count() - 1);
            std::span<const std::uint8_t> bytes(
                reinterpret_cast<const std::uint8_t*>(state.text.data()), state.text.size());
            result.loadCode = LoadLMF(file_, bytes, "", nullptr, false, 0);
        }
    }
    file_.SetModified(true);
    state.selection.Restore(result.selection, file_.Count());
    result.selection.focused = state.focused < file_.Count() ? state.focused : -1;
    return result;
}

std::string TUndoController::UndoHint() const {
    int code = ucIgnore;
    if (list_.Count() > 0) {
        if (list_.Position() == list_.Count() - 1 && pending_ != ucUndo) code = pending_;
        else if (list_.Position() >= 1) code = list_.GetCode(list_.Position());
    }
    if (code == ucIgnore || !IsUndoCode(code)) return "removes the last changes";
    return "Undo: " + std::string(UndoCodeName(code));
}

std::string TUndoController::RedoHint() const {
    int code = ucIgnore;
    if (list_.Count() > 0 && list_.Position() < list_.Count() - 1)
        code = list_.GetCode(list_.Position() + 1);
    if (code == ucIgnore || !IsUndoCode(code)) return "restores the last changes";
    return "Redo: " + std::string(UndoCodeName(code));
}

std::string TUndoController::HintText(std::string_view hint) const {
    if (hint.starts_with(kUndoHintPrefix)) return UndoHint();
    if (hint.starts_with(kRedoHintPrefix)) return RedoHint();
    return std::string(hint);
}
