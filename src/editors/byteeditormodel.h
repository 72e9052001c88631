// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte editor without its window: a byte string shown as rows of eight
// bytes with an address and a text column, a selection as a byte range,
// coloured areas, a read-only switch, the edits the editor offers, its status
// text and its byte search.

#include "editors/bytesequence.h"
#include "model/spectrumfile.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A colour as red, green and blue; the window turns it into its own.
struct TByteColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct TByteArea {
    std::int64_t Start = 0;
    std::int64_t Count = 0;
    TByteColor TextColor;
    TByteColor CellColor;

    std::int64_t Stop() const { return Start + Count - 1; }
    bool Contains(std::int64_t index) const { return index >= Start && index <= Stop(); }
};
using TByteAreas = std::vector<TByteArea>;

// What the change-value box shows.
struct TValuePrompt {
    std::string title;
    std::string prompt;
    std::string value;
};

enum class TFindResult { nothingToFind, found, notFound };

inline constexpr const char* kDeleteBytesQuestion =
    "Do you really want to delete the selected bytes?";
inline constexpr const char* kSequenceNotFound = "Sequence not found!";
inline constexpr const char* kNoFurtherOccurrences = "No further occurrences found!";
inline constexpr const char* kEditorFullMessage = "The data would grow beyond 100000000 bytes!";

class TByteEditorModel {
  public:
    static constexpr int kBytesPerRow = 8;
    static constexpr int kAddressColumn = 0;
    static constexpr int kFirstByteColumn = 1;
    static constexpr int kTextColumn = kFirstByteColumn + kBytesPerRow;
    static constexpr int kColumnCount = kTextColumn + 1;
    static constexpr std::int64_t kNoSelection = -1;
    // Above the largest data length any block editor offers (99999999), and
    // small enough that no edit asks for an unreasonable allocation.
    static constexpr std::int64_t kMaxDataSize = 100000000;

    const TByteBuffer& DataBlock() const { return data_; }
    // OnDatablockChanging may change or refuse the value; returns whether the
    // bytes changed.
    bool SetDataBlock(TByteBuffer value);
    std::int64_t DataSize() const { return static_cast<std::int64_t>(data_.size()); }
    // Cuts, or extends with zero bytes; OnDatablockSizeChanging may change or
    // refuse the size. Sizes outside 0..kMaxDataSize are refused.
    bool SetDataSize(std::int64_t size);

    std::int64_t StartAddress() const { return startAddress_; }
    void SetStartAddress(std::int64_t address) { startAddress_ = address; }
    // The load address of the block the bytes are, when known; a toggle shows
    // the addresses from there instead of from StartAddress (the default).
    std::optional<std::int64_t> LoadAddress() const { return loadAddress_; }
    void SetLoadAddress(std::optional<std::int64_t> address) { loadAddress_ = address; }
    bool AddressesFromLoadAddress() const { return addressesFromLoad_; }
    void SetAddressesFromLoadAddress(bool on) { addressesFromLoad_ = on; }
    // The address shown for byte 0: the load address while the toggle is on
    // and there is one, StartAddress otherwise.
    std::int64_t ShownStartAddress() const {
        return addressesFromLoad_ && loadAddress_ ? *loadAddress_ : startAddress_;
    }
    TByteDisplayMode DisplayMode() const { return displayMode_; }
    void SetDisplayMode(TByteDisplayMode mode) { displayMode_ = mode; }
    bool Denied() const { return denied_; }
    void SetDenied(bool denied) { denied_ = denied; }
    // Line-feed bytes are removed from files read in.
    bool TextMode() const { return textMode_; }
    void SetTextMode(bool textMode) { textMode_ = textMode; }

    TByteAreas& Areas() { return areas_; }
    const TByteAreas& Areas() const { return areas_; }
    // The first area holding the byte, or nullptr.
    const TByteArea* AreaAt(std::int64_t index) const;

    // Selection: ends in either order, kNoSelection for none.
    std::int64_t SelStart() const { return selStart_; }
    std::int64_t SelStop() const { return selStop_; }
    void SetSelection(std::int64_t start, std::int64_t stop);
    void ClearSelection() { SetSelection(kNoSelection, kNoSelection); }
    void SelectAll();
    bool SelectionValid() const;
    std::int64_t SelLow() const { return std::min(selStart_, selStop_); }
    std::int64_t SelHigh() const { return std::max(selStart_, selStop_); }
    std::int64_t SelCount() const { return SelectionValid() ? SelHigh() - SelLow() + 1 : 0; }
    bool IsSelected(std::int64_t index) const;
    TByteBuffer SelectedBytes() const;

    // Rows of eight bytes.
    int RowCount() const;
    // The byte shown in a cell, or -1 for the address and text columns and
    // for cells past the end.
    std::int64_t ByteIndex(int row, int column) const;
    int RowOfByte(std::int64_t index) const { return static_cast<int>(index / kBytesPerRow); }
    std::string CellText(int row, int column) const;
    std::string StatusText() const;

    // Mouse and keyboard: a click selects the byte, with Shift it moves the
    // selection's stop there. Moving the row cursor with Shift extends the
    // selection by whole rows; without Shift or Ctrl it clears the selection.
    void ClickByte(std::int64_t index, bool shift);
    void MoveRowCursor(int fromRow, int toRow, bool shift, bool ctrl);

    // Changing one byte: only with exactly one byte selected and not Denied.
    std::optional<TValuePrompt> ValuePrompt() const;
    // Replaces the selected byte when the text gives a value 0..255.
    bool ApplyValueText(std::string_view text);

    // User edits; none when Denied. Inserted and added bytes become the
    // selection. Without a selection, inserting adds at the end.
    bool InsertBytes(const TByteBuffer& bytes);
    bool AddBytes(const TByteBuffer& bytes);
    bool DeleteSelection();
    // A file's bytes, without line feeds in text mode.
    TByteBuffer FileBytes(TByteBuffer bytes) const;
    // How many bytes an insert or add may still bring.
    std::size_t Room() const;

    // Searching from one byte after the selection's start (from the first
    // byte without a selection); a hit becomes the selection. An empty
    // sequence does nothing.
    TFindResult FindBytes(const TByteBuffer& sequence);
    TFindResult FindNext();
    const TByteBuffer& LastSequence() const { return lastSequence_; }

    std::function<bool(TByteBuffer& newValue)> OnDatablockChanging;
    std::function<bool(std::int64_t& newSize)> OnDatablockSizeChanging;
    std::function<void()> OnDatablockChanged;
    std::function<void()> OnSelectionChanged;

  private:
    bool Store(TByteBuffer value);
    bool InsertAt(std::int64_t position, const TByteBuffer& bytes);
    TFindResult SearchFromSelection(const TByteBuffer& sequence);
    std::int64_t LastByteOfRow(int row) const;

    TByteBuffer data_;
    std::int64_t startAddress_ = 0;
    std::optional<std::int64_t> loadAddress_;
    bool addressesFromLoad_ = false;
    TByteDisplayMode displayMode_ = bd_decimal;
    bool denied_ = false;
    bool textMode_ = false;
    TByteAreas areas_;
    std::int64_t selStart_ = kNoSelection;
    std::int64_t selStop_ = kNoSelection;
    TByteBuffer lastSequence_;
};
