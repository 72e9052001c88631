// SPDX-License-Identifier: GPL-3.0-or-later
#include "undolist.h"

#include "deltachain.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by TUndoCode value, so the order must follow the enum. The array size is kUndoCodeCount,
// so a name left out would show as an empty view.
constexpr std::array<std::string_view, kUndoCodeCount> kUndoCodeNames = {
    "Restart",
    "Compose block(s)",
    "Append turbo data",
    "Delete selection",
    "Paste from clipboard",
    "Cut to clipboard",
    "Undo",
    "Ignore",
    "Move block(s) up",
    "Move block(s) down",
    "Separate block(s)",
    "Append block(s)",
    "Modify block",
    "Header changer",
    "Import file",
    "Explode block",
    "Implode blocks",
    "Edit skip/expand values",
    "Delete turbo data",
    "Cut turbo data to clipboard",
    "Receive file",
};

} // namespace

bool IsUndoCode(int code) {
    return code >= 0 && code < kUndoCodeCount;
}

std::string_view UndoCodeName(int code) {
    return IsUndoCode(code) ? kUndoCodeNames[static_cast<std::size_t>(code)] : std::string_view();
}

// Rows that follow each other by one are merged into runs. For example, rows 2, 3, 4, 7 are stored
// as 2, 4|kRunEndBit, 7.
void TSelectionElements::Store(const TBlockSelection& selection) {
    values_.clear();
    const std::vector<int>& rows = selection.Rows();
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        values_.push_back(static_cast<std::uint32_t>(rows[first]));
        if (last > first) values_.push_back(static_cast<std::uint32_t>(rows[last]) | kRunEndBit);
        first = last + 1;
    }
}

// A value followed by one that carries kRunEndBit selects the whole run, capped at rowCount - 1. A
// lone row at or beyond rowCount is skipped. For example, 2, 4|kRunEndBit with rowCount 4 select
// rows 2 and 3.
void TSelectionElements::Restore(TBlockSelection& selection, int rowCount) const {
    std::int64_t rows = rowCount;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        std::int64_t row = values_[i];
        if (i + 1 < values_.size() && (values_[i + 1] & kRunEndBit)) {
            std::int64_t last = std::min<std::int64_t>(values_[i + 1] & ~kRunEndBit, rows - 1);
            for (; row <= last; ++row)
                selection.Select(static_cast<int>(row));
            ++i;
        } else if (row < rows) {
            selection.Select(static_cast<int>(row));
        }
    }
}

void Tundolist::SetPosition(int position) {
    // The position is clamped to 0..Count()-1, and is 0 when the list is empty.
    position_ = std::clamp(position, 0, std::max(0, Count() - 1));
}

void Tundolist::SetRange(int range) {
    if (range == range_ || range == 1 || range < 0) return;
    range_ = range;
    Trim();
}

void Tundolist::Append(std::string_view text, int code) {
    // Redo states after the position are dropped before the new state is added.
    if (position_ < Count() - 1) Truncate(position_);
    auto item = std::make_unique<Tundoitem>();
    item->code = code;
    if (items_.empty()) {
        item->delta.SetLiteral(std::string(text));
        newestAnchors_.valid = false;
    } else {
        // The base pointer stays valid while items_ grows, because each item lives behind its own
        // unique_ptr.
        item->base = items_.back().get();
        if (newestValid_) {
            item->delta.Encode(Newest(), text, newestAnchors_);
        } else {
            std::string baseText;
            RebuildText(Count() - 1, baseText);
            // The anchors belong to newest_, not to the text rebuilt here, so they are marked
            // invalid before encoding.
            newestAnchors_.valid = false;
            item->delta.Encode(baseText, text, newestAnchors_);
        }
    }
    items_.push_back(std::move(item));
}

// Callers must set newest_ to the added text before calling this, since the cache is declared
// valid here. Trim runs before the new item is read back, because trimming can shift indexes.
void Tundolist::Finish(const TBlockSelection& selection) {
    newestValid_ = true;
    Trim();
    Tundoitem& added = *items_.back();
    added.focused = selection.focused;
    added.selection.Store(selection);
    position_ = Count() - 1;
}

void Tundolist::Add(std::string_view text, int code, const TBlockSelection& selection) {
    Append(text, code);
    // newest_ is replaced only after Append, because Append encodes against the previous newest
    // text.
    newest_.assign(text.begin(), text.end());
    Finish(selection);
}

void Tundolist::AddSnapshot(std::vector<std::uint8_t>& snapshot, int code,
                            const TBlockSelection& selection) {
    Append({reinterpret_cast<const char*>(snapshot.data()), snapshot.size()}, code);
    // The swap hands the caller the old newest text's storage, and clear keeps that capacity for
    // the next snapshot.
    std::swap(newest_, snapshot);
    snapshot.clear();
    Finish(selection);
}

void Tundolist::AddImage(std::shared_ptr<const TBlockListImage> image, int code,
                         const TBlockSelection& selection) {
    if (position_ < Count() - 1) Truncate(position_);
    auto item = std::make_unique<Tundoitem>();
    item->code = code;
    item->image = std::move(image);
    items_.push_back(std::move(item));
    // The newest text, if any, no longer belongs to the last item.
    newest_ = {};
    newestValid_ = false;
    newestAnchors_ = {};
    Trim();
    Tundoitem& added = *items_.back();
    added.focused = selection.focused;
    added.selection.Store(selection);
    position_ = Count() - 1;
}

void Tundolist::Truncate(int count) {
    count = std::max(count, 0);
    if (count >= Count()) return;
    items_.resize(static_cast<std::size_t>(count));
    // The last item changes, so the cached newest text no longer matches it.
    newestValid_ = false;
    SetPosition(position_);
}

void Tundolist::Reset() {
    items_.clear();
    position_ = 0;
    newest_ = {};
    newestValid_ = false;
    newestAnchors_ = {};
    spare_ = {};
}

void Tundolist::Trim() {
    while (range_ > 0 && Count() > range_ && Count() > 1) {
        // The position moves down with each dropped item, so it stays on the same state.
        if (items_[1]->base == nullptr) {
            // Already whole (a literal text or blocks): the first just goes.
            items_.erase(items_.begin());
            if (position_ > 0) --position_;
            continue;
        }
        // The second item becomes whole so that the first can go; the first
        // one's storage receives the next whole text.
        std::string text = std::move(spare_);
        // Item 1 is rebuilt before item 0 is erased, because item 1's chain of bases runs through
        // item 0.
        RebuildText(1, text);
        items_[1]->delta.SetLiteral(std::move(text));
        items_[1]->base = nullptr;
        spare_ = items_[0]->delta.ReleaseLiteral();
        items_.erase(items_.begin());
        if (position_ > 0) --position_;
    }
}

TUndoState Tundolist::GetCurrent() const {
    TUndoState state;
    if (position_ < 0 || position_ >= Count()) return state;
    const Tundoitem& item = Item(position_);
    state.ok = true;
    if (item.image)
        state.image = item.image;
    else
        state.text = GetText(position_);
    state.code = item.code;
    state.focused = item.focused;
    state.selection = item.selection;
    return state;
}

int Tundolist::GetCode(int index) const {
    return index >= 0 && index < Count() ? Item(index).code : ucIgnore;
}

bool Tundolist::CanUndo() const {
    // A single item at position 0 still counts as undoable. Otherwise, position 0 means there is
    // nothing left to undo.
    return (Count() == 1 && position_ == 0) || (Count() > 0 && position_ > 0);
}

bool Tundolist::CanRedo() const {
    return Count() > 0 && position_ < Count() - 1;
}

std::string Tundolist::GetText(int index) const {
    std::string text;
    if (index >= 0 && index < Count()) RebuildText(index, text);
    return text;
}

void Tundolist::RebuildText(int index, std::string& out) const {
    if (Item(index).image) {
        out.clear();
        return;
    }
    // The newest item's text is served from the cache without walking its chain.
    if (index == Count() - 1 && newestValid_) {
        out.assign(Newest());
        return;
    }
    // Follows the base pointers back to a whole text, then reverses the list so the chain starts
    // from the literal and applies each delta in order.
    std::vector<const Ttextanalysiselements*> links;
    for (const Tundoitem* item = &Item(index); item; item = item->base)
        links.push_back(&item->delta);
    std::reverse(links.begin(), links.end());
    TDeltaChain(std::move(links)).TextInto(out);
}

std::size_t Tundolist::HeldBytes() const {
    std::size_t bytes = 0;
    for (const auto& item : items_) {
        bytes += sizeof(Tundoitem) + item->delta.HeldBytes() +
                 item->selection.Values().size() * sizeof(std::uint32_t);
        // The blocks' texts and data are shared with the list and the other states.
        if (item->image) bytes += item->image->capacity() * sizeof(TSpectrumBlock);
    }
    return bytes;
}
