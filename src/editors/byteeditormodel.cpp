// SPDX-License-Identifier: GPL-3.0-or-later
#include "byteeditormodel.h"

#include <algorithm>

namespace {

// Holds the byte editor's data, selection and search state with no widget involved, and reports to
// the view through callbacks. Every data change goes through SetDataBlock, which asks
// OnDatablockChanging, enforces kMaxDataSize, and passes the buffer to Store. Store ignores a
// buffer equal to the current data, clears the selection when the size changes, and raises
// OnDatablockChanged. Edits build a changed copy first, so a refused change leaves the data as it
// was. The selection is a start and stop index in either order and counts only when both lie
// inside the data. kLineFeed is the byte that FileBytes removes in text mode.
constexpr std::uint8_t kLineFeed = 10;

} // namespace

bool TByteEditorModel::SetDataBlock(TByteBuffer value) {
    // The callback can veto the change before the size limit is checked.
    if (OnDatablockChanging && !OnDatablockChanging(value)) return false;
    if (static_cast<std::int64_t>(value.size()) > kMaxDataSize) return false;
    return Store(std::move(value));
}

bool TByteEditorModel::SetDataSize(std::int64_t size) {
    if (OnDatablockSizeChanging && !OnDatablockSizeChanging(size)) return false;
    // OnDatablockSizeChanging is asked first, then the range 0 to kMaxDataSize is checked. Growing
    // pads with zero bytes and shrinking cuts bytes off the end; asking for the current size
    // changes nothing and returns false.
    if (size < 0 || size > kMaxDataSize) return false;
    TByteBuffer value = data_;
    value.resize(static_cast<std::size_t>(size), 0);
    return Store(std::move(value));
}

bool TByteEditorModel::Store(TByteBuffer value) {
    // An equal buffer returns false and raises no callback, so setting a byte to the value it
    // already has counts as no change.
    if (value == data_) return false;
    const bool sizeChanged = value.size() != data_.size();
    data_ = std::move(value);
    // A same-size change, such as a value edit, keeps the selection.
    if (sizeChanged) ClearSelection();
    if (OnDatablockChanged) OnDatablockChanged();
    return true;
}

const TByteArea* TByteEditorModel::AreaAt(std::int64_t index) const {
    for (const TByteArea& area : areas_)
        if (area.Contains(index)) return &area;
    return nullptr;
}

void TByteEditorModel::SetSelection(std::int64_t start, std::int64_t stop) {
    // Setting the same ends again raises no callback.
    if (start == selStart_ && stop == selStop_) return;
    selStart_ = start;
    selStop_ = stop;
    if (OnSelectionChanged) OnSelectionChanged();
}

void TByteEditorModel::SelectAll() {
    // For example, 5 bytes select 0 through 4; empty data just clears the selection.
    if (data_.empty())
        ClearSelection();
    else
        SetSelection(0, DataSize() - 1);
}

bool TByteEditorModel::SelectionValid() const {
    // Both ends are checked on their own, because start may lie after stop when the selection runs
    // backwards.
    return selStart_ >= 0 && selStop_ >= 0 && selStart_ < DataSize() && selStop_ < DataSize();
}

bool TByteEditorModel::IsSelected(std::int64_t index) const {
    return SelectionValid() && index >= SelLow() && index <= SelHigh();
}

TByteBuffer TByteEditorModel::SelectedBytes() const {
    if (!SelectionValid()) return {};
    return TByteBuffer(data_.begin() + SelLow(), data_.begin() + SelHigh() + 1);
}

int TByteEditorModel::RowCount() const {
    // Rounds up: 2 * kBytesPerRow + 1 bytes give 3 rows, and empty data gives 0 rows.
    return static_cast<int>((DataSize() + kBytesPerRow - 1) / kBytesPerRow);
}

std::int64_t TByteEditorModel::ByteIndex(int row, int column) const {
    // Only the byte columns from kFirstByteColumn up to the text column map to bytes; a cell past
    // the end of a short last row gives -1.
    if (row < 0 || column < kFirstByteColumn || column >= kTextColumn) return -1;
    std::int64_t index =
        static_cast<std::int64_t>(row) * kBytesPerRow + (column - kFirstByteColumn);
    return index < DataSize() ? index : -1;
}

std::int64_t TByteEditorModel::LastByteOfRow(int row) const {
    // The last row is clipped to the final byte of the data.
    return std::min<std::int64_t>(static_cast<std::int64_t>(row) * kBytesPerRow + kBytesPerRow - 1,
                                  DataSize() - 1);
}

std::string TByteEditorModel::CellText(int row, int column) const {
    // Rows outside the data give empty text; the address column shows ShownStartAddress plus the
    // row's first byte offset.
    if (row < 0 || row >= RowCount()) return {};
    const std::int64_t rowStart = static_cast<std::int64_t>(row) * kBytesPerRow;
    if (column == kAddressColumn) return FormatAddress(ShownStartAddress() + rowStart, displayMode_);
    if (column == kTextColumn) {
        std::string text;
        // The text column shows one preview character per byte in the row, so a short last row
        // gives shorter text.
        for (std::int64_t i = rowStart; i <= LastByteOfRow(row); ++i)
            text += TextPreviewChar(data_[static_cast<std::size_t>(i)]);
        return text;
    }
    std::int64_t index = ByteIndex(row, column);
    if (index < 0) return {};
    return FormatByteCell(data_[static_cast<std::size_t>(index)], displayMode_);
}

std::string TByteEditorModel::StatusText() const {
    if (data_.empty()) return "empty";
    std::string text = std::to_string(data_.size()) + " bytes";
    if (!SelectionValid()) return text;
    // With a valid selection the text reads like "N bytes;  selected byte(s): A...B (=k bytes)",
    // and the range part appears only when more than one byte is selected.
    text += ";  selected byte(s): " + FormatAddress(ShownStartAddress() + SelLow(), displayMode_);
    if (SelCount() > 1)
        text += "..." + FormatAddress(ShownStartAddress() + SelHigh(), displayMode_) +
                " (=" + std::to_string(SelCount()) + " bytes)";
    return text;
}

void TByteEditorModel::ClickByte(std::int64_t index, bool shift) {
    if (index < 0 || index >= DataSize()) return;
    // Shift extends the selection from the existing start, which stays the anchor; otherwise the
    // clicked byte alone is selected. Indices outside the data are ignored.
    if (shift && SelectionValid())
        SetSelection(selStart_, index);
    else
        SetSelection(index, index);
}

void TByteEditorModel::MoveRowCursor(int fromRow, int toRow, bool shift, bool ctrl) {
    const int rows = RowCount();
    if (rows == 0) return;
    // Both rows are clamped into the grid, so moving above the first row or below the last one
    // stops at the edge.
    fromRow = std::clamp(fromRow, 0, rows - 1);
    toRow = std::clamp(toRow, 0, rows - 1);
    // Without shift the move clears the selection unless ctrl is held, and selects nothing.
    if (!shift) {
        if (!ctrl) ClearSelection();
        return;
    }
    std::int64_t start = selStart_;
    // With no valid selection the anchor is the first byte of fromRow when moving down or staying
    // on the same row, and the last byte of fromRow when moving up.
    if (!SelectionValid())
        start = toRow >= fromRow ? static_cast<std::int64_t>(fromRow) * kBytesPerRow
                                 : LastByteOfRow(fromRow);
    // The stop is the end of toRow when toRow is at or below the anchor's row, and the start of
    // toRow when it is above, so whole rows are covered.
    std::int64_t stop = toRow >= RowOfByte(start) ? LastByteOfRow(toRow)
                                                  : static_cast<std::int64_t>(toRow) * kBytesPerRow;
    SetSelection(start, stop);
}

std::optional<TValuePrompt> TByteEditorModel::ValuePrompt() const {
    // The prompt is offered only when exactly one byte is selected and editing is not denied.
    if (denied_ || SelCount() != 1) return std::nullopt;
    TValuePrompt prompt;
    prompt.title = "Change value (" + DisplayModeName(displayMode_) + ")";
    prompt.prompt =
        "new value for address " + FormatAddress(ShownStartAddress() + SelLow(), displayMode_) + ":";
    prompt.value = FormatByteCell(data_[static_cast<std::size_t>(SelLow())], displayMode_);
    return prompt;
}

bool TByteEditorModel::ApplyValueText(std::string_view text) {
    // Reuses ValuePrompt's conditions; the text is parsed in the current display mode, and text
    // that does not parse changes nothing.
    if (!ValuePrompt()) return false;
    std::optional<std::uint8_t> value = ParseByteValue(text, displayMode_);
    if (!value) return false;
    TByteBuffer changed = data_;
    changed[static_cast<std::size_t>(SelLow())] = *value;
    return SetDataBlock(std::move(changed));
}

std::size_t TByteEditorModel::Room() const {
    // Never negative: 0 once the data has reached kMaxDataSize.
    return static_cast<std::size_t>(std::max<std::int64_t>(kMaxDataSize - DataSize(), 0));
}

bool TByteEditorModel::InsertAt(std::int64_t position, const TByteBuffer& bytes) {
    // An insertion that does not fit whole is refused outright rather than cut short.
    if (denied_ || bytes.empty() || bytes.size() > Room()) return false;
    TByteBuffer changed = data_;
    changed.insert(changed.begin() + position, bytes.begin(), bytes.end());
    if (!SetDataBlock(std::move(changed))) return false;
    const std::int64_t stop = position + static_cast<std::int64_t>(bytes.size()) - 1;
    // Store cleared the selection because the size changed, so the inserted bytes are selected
    // afresh here.
    if (stop < DataSize()) SetSelection(position, stop);
    return true;
}

bool TByteEditorModel::InsertBytes(const TByteBuffer& bytes) {
    // Inserts before the lower selected byte, or appends when nothing is selected.
    return InsertAt(SelectionValid() ? SelLow() : DataSize(), bytes);
}

bool TByteEditorModel::AddBytes(const TByteBuffer& bytes) {
    return InsertAt(DataSize(), bytes);
}

bool TByteEditorModel::DeleteSelection() {
    if (denied_ || !SelectionValid()) return false;
    TByteBuffer changed = data_;
    // Erases the inclusive range from the lower to the higher selected byte.
    changed.erase(changed.begin() + SelLow(), changed.begin() + SelHigh() + 1);
    if (!SetDataBlock(std::move(changed))) return false;
    ClearSelection();
    return true;
}

TByteBuffer TByteEditorModel::FileBytes(TByteBuffer bytes) const {
    // In text mode every line-feed byte is removed from the bytes written to the file.
    if (textMode_) std::erase(bytes, kLineFeed);
    return bytes;
}

TFindResult TByteEditorModel::SearchFromSelection(const TByteBuffer& sequence) {
    // The search starts one byte past the lower selected byte, so repeated finds move forward; it
    // does not wrap, and a start past the end finds nothing.
    const std::int64_t from = SelectionValid() ? SelLow() + 1 : 0;
    if (from >= DataSize()) return TFindResult::notFound;
    auto hit = std::search(data_.begin() + from, data_.end(), sequence.begin(), sequence.end());
    if (hit == data_.end()) return TFindResult::notFound;
    const std::int64_t start = hit - data_.begin();
    SetSelection(start, start + static_cast<std::int64_t>(sequence.size()) - 1);
    return TFindResult::found;
}

TFindResult TByteEditorModel::FindBytes(const TByteBuffer& sequence) {
    if (sequence.empty()) return TFindResult::nothingToFind;
    // Only a non-empty sequence is remembered for FindNext.
    lastSequence_ = sequence;
    return SearchFromSelection(sequence);
}

TFindResult TByteEditorModel::FindNext() {
    if (lastSequence_.empty()) return TFindResult::nothingToFind;
    return SearchFromSelection(lastSequence_);
}
