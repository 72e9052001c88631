// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/byteeditormodel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The byte cells sit between the address column and kText; in these tests a row holds eight bytes,
// so kFirstByte + 7 is the last byte cell of a row.
constexpr int kFirstByte = TByteEditorModel::kFirstByteColumn;
constexpr int kText = TByteEditorModel::kTextColumn;

// The string_view is built from a literal, so it ends at the first NUL; only NUL-free text can be
// passed this way, and an escape such as \x01 is one byte.
TByteBuffer Bytes(std::string_view text) {
    return TByteBuffer(text.begin(), text.end());
}

// The start address defaults to 0, so unless a test says otherwise addresses count from the
// block's first byte.
TByteEditorModel ModelWith(TByteBuffer bytes, std::int64_t startAddress = 0) {
    TByteEditorModel model;
    model.SetDataBlock(std::move(bytes));
    model.SetStartAddress(startAddress);
    return model;
}

// Nine bytes at eight per row give two rows. 16384 is 0x4000, so row 1 starts at 0x4008 (16392 in
// decimal), and 'H' shows as 48. On a short last row, the cells past the data are empty and map to
// index -1. A byte that is not printable, here 0x01, shows as '.' in the text column. Sixteen
// bytes fill exactly two rows, with no empty third row.
TEST(ByteEditorModel, NineBytesMakeTwoRowsTheSecondWithOneByte) {
    TByteEditorModel model = ModelWith(Bytes("ABCDEFGH\x01"), 16384);
    model.SetDisplayMode(bd_hexadecimal);
    ASSERT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.CellText(0, TByteEditorModel::kAddressColumn), "4000");
    EXPECT_EQ(model.CellText(1, TByteEditorModel::kAddressColumn), "4008");
    EXPECT_EQ(model.CellText(0, kFirstByte + 7), "48");
    EXPECT_EQ(model.CellText(0, kText), "ABCDEFGH");
    EXPECT_EQ(model.CellText(1, kFirstByte), "01");
    EXPECT_EQ(model.ByteIndex(1, kFirstByte), 8);
    for (int column = kFirstByte + 1; column < kText; ++column) {
        EXPECT_EQ(model.CellText(1, column), "") << column;
        EXPECT_EQ(model.ByteIndex(1, column), -1) << column;
    }
    EXPECT_EQ(model.CellText(1, kText), ".");
    EXPECT_EQ(model.CellText(2, kFirstByte), "");
    model.SetDisplayMode(bd_decimal);
    EXPECT_EQ(model.CellText(1, TByteEditorModel::kAddressColumn), "16392");
    EXPECT_EQ(ModelWith({}).RowCount(), 0);
    EXPECT_EQ(ModelWith(TByteBuffer(16)).RowCount(), 2);
}

// Growing the block pads it with zeros and drops the selection. The selection counter reaches 2:
// once for SetSelection and once for the drop.
TEST(ByteEditorModel, DataSizeGrowsWithZerosAndDropsTheSelection) {
    TByteEditorModel model = ModelWith({1, 2, 3, 4});
    int changes = 0;
    int selectionChanges = 0;
    model.OnDatablockChanged = [&] { ++changes; };
    model.OnSelectionChanged = [&] { ++selectionChanges; };
    model.SetSelection(1, 2);
    ASSERT_TRUE(model.SetDataSize(6));
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{1, 2, 3, 4, 0, 0}));
    EXPECT_FALSE(model.SelectionValid());
    EXPECT_EQ(model.SelStart(), TByteEditorModel::kNoSelection);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selectionChanges, 2);
    // The same size again changes nothing.
    EXPECT_FALSE(model.SetDataSize(6));
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(model.SetDataSize(2));
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{1, 2}));
    // A negative size, or one above kMaxDataSize, is refused and leaves the size as it was.
    EXPECT_FALSE(model.SetDataSize(-1));
    EXPECT_FALSE(model.SetDataSize(TByteEditorModel::kMaxDataSize + 1));
    EXPECT_EQ(model.DataSize(), 2);
}

// Both hooks get the new value by reference: they may change it before it is stored, or return
// false to refuse the change.
TEST(ByteEditorModel, ChangingHooksMayAlterOrRefuse) {
    TByteEditorModel model = ModelWith({1, 2});
    model.OnDatablockSizeChanging = [](std::int64_t& size) {
        if (size > 10) return false;
        size = size / 2 * 2; // even sizes only
        return true;
    };
    EXPECT_FALSE(model.SetDataSize(11));
    // The hook turns 5 into 5 / 2 * 2 = 4.
    ASSERT_TRUE(model.SetDataSize(5));
    EXPECT_EQ(model.DataSize(), 4);
    model.OnDatablockChanging = [](TByteBuffer& value) {
        if (value.empty()) return false;
        value[0] = 9;
        return true;
    };
    EXPECT_FALSE(model.SetDataBlock({}));
    ASSERT_TRUE(model.SetDataBlock({1, 1, 1, 1}));
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{9, 1, 1, 1}));
    // A change to the same size keeps the selection.
    model.SetSelection(2, 3);
    ASSERT_TRUE(model.SetDataBlock({5, 5, 5, 5}));
    EXPECT_EQ(model.SelLow(), 2);
    EXPECT_EQ(model.SelHigh(), 3);
}

// The status text shows the block size, plus the selection when it is valid. A range reads
// low...high with a count of high - low + 1, so (5, 2) gives 16386...16389, 4 bytes. Addresses
// follow the display mode, so in hexadecimal 16386 is 4002.
TEST(ByteEditorModel, StatusTexts) {
    TByteEditorModel model = ModelWith({});
    EXPECT_EQ(model.StatusText(), "empty");
    model.SetDataBlock(TByteBuffer(9, 0));
    model.SetStartAddress(16384);
    EXPECT_EQ(model.StatusText(), "9 bytes");
    model.SetSelection(2, 2);
    EXPECT_EQ(model.StatusText(), "9 bytes;  selected byte(s): 16386");
    model.SetSelection(5, 2); // either order
    EXPECT_EQ(model.StatusText(), "9 bytes;  selected byte(s): 16386...16389 (=4 bytes)");
    model.SetDisplayMode(bd_hexadecimal);
    EXPECT_EQ(model.StatusText(), "9 bytes;  selected byte(s): 4002...4005 (=4 bytes)");
    // Stop 9 is past the last index, 8, of a nine-byte block.
    model.SetSelection(2, 9); // past the end: no valid selection
    EXPECT_EQ(model.StatusText(), "9 bytes");
}

// Addresses count from 0 (the start address) unless the toggle asks for the
// block's load address; without a load address the toggle changes nothing.
TEST(ByteEditorModel, AddressesFromTheLoadAddressOnRequest) {
    // With 17 bytes, row 1 starts at index 8 and the selected byte is 9. With load address 32768,
    // these become 32776 and 32777, and row 2 in hexadecimal is 32768 + 16 = 0x8010. StartAddress
    // stays 0 throughout; only the shown addresses move.
    TByteEditorModel model = ModelWith(TByteBuffer(17, 0));
    model.SetSelection(9, 9);
    auto shown = [&] {
        return model.CellText(1, TByteEditorModel::kAddressColumn) + " | " +
               model.StatusText() + " | " + model.ValuePrompt()->prompt;
    };
    EXPECT_EQ(shown(), "8 | 17 bytes;  selected byte(s): 9 | new value for address 9:");
    model.SetAddressesFromLoadAddress(true); // no load address yet
    EXPECT_EQ(model.ShownStartAddress(), 0);
    model.SetLoadAddress(32768);
    EXPECT_EQ(shown(), "32776 | 17 bytes;  selected byte(s): 32777 | new value for address 32777:");
    model.SetDisplayMode(bd_hexadecimal);
    EXPECT_EQ(model.CellText(2, TByteEditorModel::kAddressColumn), "8010");
    model.SetAddressesFromLoadAddress(false);
    EXPECT_EQ(model.CellText(2, TByteEditorModel::kAddressColumn), "10");
    EXPECT_EQ(model.StartAddress(), 0);
}

// In ABCABCAB, AB lies at 0, 3 and 6. FindNext repeats the last sequence from the current
// selection. A miss keeps the selection where it was.
TEST(ByteEditorModel, FindAndFindNext) {
    TByteEditorModel model = ModelWith(Bytes("ABCABCAB"));
    EXPECT_EQ(model.FindNext(), TFindResult::nothingToFind);
    ASSERT_EQ(model.FindBytes(Bytes("AB")), TFindResult::found);
    EXPECT_EQ(model.SelLow(), 0);
    EXPECT_EQ(model.SelHigh(), 1);
    ASSERT_EQ(model.FindNext(), TFindResult::found);
    EXPECT_EQ(model.SelLow(), 3);
    ASSERT_EQ(model.FindNext(), TFindResult::found);
    EXPECT_EQ(model.SelLow(), 6);
    EXPECT_EQ(model.SelHigh(), 7);
    EXPECT_EQ(model.FindNext(), TFindResult::notFound);
    EXPECT_EQ(model.SelLow(), 6);
    // An empty sequence does nothing, not even forget the last one.
    EXPECT_EQ(model.FindBytes({}), TFindResult::nothingToFind);
    EXPECT_EQ(model.LastSequence(), Bytes("AB"));
    EXPECT_EQ(model.SelLow(), 6);
    // The search starts one byte after the selection's start, whichever end that is.
    model.SetSelection(2, 1);
    ASSERT_EQ(model.FindBytes(Bytes("BC")), TFindResult::found);
    EXPECT_EQ(model.SelLow(), 4);
    EXPECT_EQ(model.FindBytes(Bytes("XY")), TFindResult::notFound);
    EXPECT_EQ(model.SelLow(), 4);
    // A sequence longer than the block is never found.
    EXPECT_EQ(model.FindBytes(Bytes("ABCABCABC")), TFindResult::notFound);
    model.ClearSelection();
    // With no selection, the search covers the whole block from index 0.
    ASSERT_EQ(model.FindBytes(Bytes("ABCABCAB")), TFindResult::found);
    EXPECT_EQ(model.SelCount(), 8);
}

// A value can be edited only when exactly one byte is selected and editing is not denied. 'C' is
// 0x43, so the hexadecimal prompt shows 43 and the ASCII mode shows C.
TEST(ByteEditorModel, ChangingOneValue) {
    TByteEditorModel model = ModelWith(Bytes("ABCD"), 16384);
    EXPECT_FALSE(model.ValuePrompt().has_value());
    model.SetSelection(2, 2);
    model.SetDisplayMode(bd_hexadecimal);
    std::optional<TValuePrompt> prompt = model.ValuePrompt();
    ASSERT_TRUE(prompt.has_value());
    EXPECT_EQ(prompt->title, "Change value (hexadecimal)");
    EXPECT_EQ(prompt->prompt, "new value for address 4002:");
    EXPECT_EQ(prompt->value, "43");
    model.SetDisplayMode(bd_ascii);
    EXPECT_EQ(model.ValuePrompt()->value, "C");
    // "#200" stores 200. After that the ASCII prompt shows the byte as "#200", not as a character.
    ASSERT_TRUE(model.ApplyValueText("#200"));
    EXPECT_EQ(model.DataBlock()[2], 200);
    EXPECT_EQ(model.ValuePrompt()->value, "#200");
    // 300 does not fit a byte, so the text is refused and the byte keeps 200.
    EXPECT_FALSE(model.ApplyValueText("#300"));
    EXPECT_EQ(model.DataBlock()[2], 200);
    model.SetSelection(1, 2);
    EXPECT_FALSE(model.ValuePrompt().has_value());
    EXPECT_FALSE(model.ApplyValueText("A"));
    model.SetSelection(0, 0);
    model.SetDenied(true);
    EXPECT_FALSE(model.ValuePrompt().has_value());
    EXPECT_FALSE(model.ApplyValueText("Z"));
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{'A', 'B', 200, 'D'}));
}

// An insert goes in at the low end of the selection and selects the new bytes (1..2). AddBytes
// appends at the end and selects the added byte (index 5).
TEST(ByteEditorModel, InsertAddAndDelete) {
    TByteEditorModel model = ModelWith({1, 2, 3});
    model.SetSelection(1, 1);
    ASSERT_TRUE(model.InsertBytes({7, 8}));
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{1, 7, 8, 2, 3}));
    EXPECT_EQ(model.SelLow(), 1);
    EXPECT_EQ(model.SelHigh(), 2);
    ASSERT_TRUE(model.AddBytes({9}));
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{1, 7, 8, 2, 3, 9}));
    EXPECT_EQ(model.SelLow(), 5);
    EXPECT_EQ(model.SelHigh(), 5);
    EXPECT_EQ(model.SelectedBytes(), (TByteBuffer{9}));
    model.SetSelection(3, 0);
    // The selection (3, 0) covers indices 0..3. Deleting it leaves {3, 9} and no selection.
    ASSERT_TRUE(model.DeleteSelection());
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{3, 9}));
    EXPECT_FALSE(model.SelectionValid());
    EXPECT_FALSE(model.DeleteSelection());
    // Without a selection an insert goes to the end.
    ASSERT_TRUE(model.InsertBytes({4}));
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{3, 9, 4}));
    EXPECT_FALSE(model.InsertBytes({}));
    // Room is kMaxDataSize less the current size; here the size is 3.
    EXPECT_EQ(model.Room(), static_cast<std::size_t>(TByteEditorModel::kMaxDataSize - 3));
    model.SelectAll();
    model.SetDenied(true);
    EXPECT_FALSE(model.InsertBytes({1}));
    EXPECT_FALSE(model.AddBytes({1}));
    EXPECT_FALSE(model.DeleteSelection());
    EXPECT_EQ(model.DataBlock(), (TByteBuffer{3, 9, 4}));
}

// Twenty bytes at eight per row give rows 0..7, 8..15 and 16..19. A plain click selects one byte.
// A click past the end leaves the selection unchanged.
TEST(ByteEditorModel, ClicksAndRowCursor) {
    TByteEditorModel model = ModelWith(TByteBuffer(20));
    model.ClickByte(3, true); // Shift without a selection selects the byte
    EXPECT_EQ(model.SelStart(), 3);
    EXPECT_EQ(model.SelStop(), 3);
    model.ClickByte(12, true);
    EXPECT_EQ(model.SelStart(), 3);
    EXPECT_EQ(model.SelStop(), 12);
    model.ClickByte(20, false); // past the end
    EXPECT_EQ(model.SelStop(), 12);
    model.ClickByte(5, false);
    EXPECT_EQ(model.SelCount(), 1);
    // Shift+Down from the selection's row: to the last byte of the new row;
    // the last row ends at the last byte.
    model.MoveRowCursor(0, 1, true, false);
    EXPECT_EQ(model.SelStart(), 5);
    EXPECT_EQ(model.SelStop(), 15);
    model.MoveRowCursor(1, 2, true, false);
    EXPECT_EQ(model.SelStop(), 19);
    // Shift+Up above the selection's start: to the first byte of that row.
    model.ClickByte(10, false);
    // Moving up from byte 10 with Shift puts the stop at byte 0, the first byte of row 0. Byte 10
    // stays the start, so SelCount is 11.
    model.MoveRowCursor(1, 0, true, false);
    EXPECT_EQ(model.SelStart(), 10);
    EXPECT_EQ(model.SelStop(), 0);
    model.MoveRowCursor(0, 1, false, true); // Ctrl keeps the selection
    EXPECT_EQ(model.SelCount(), 11);
    // A move without Shift or Ctrl drops the selection.
    model.MoveRowCursor(1, 2, false, false);
    EXPECT_FALSE(model.SelectionValid());
    // Shift without a selection starts at the row the cursor leaves.
    model.MoveRowCursor(2, 1, true, false);
    EXPECT_EQ(model.SelStart(), 19);
    EXPECT_EQ(model.SelStop(), 8);
    model.SelectAll();
    EXPECT_EQ(model.SelCount(), 20);
}

// The first area covers 2..5 and the second covers 4..7 (Stop() is 7). At byte 4, where both
// overlap, AreaAt returns the first one pushed.
TEST(ByteEditorModel, AreasAndTextFiles) {
    TByteEditorModel model = ModelWith(TByteBuffer(16));
    model.Areas().push_back({2, 4, {255, 0, 0}, {0, 0, 255}});
    model.Areas().push_back({4, 4, {0, 255, 0}, {0, 0, 0}});
    EXPECT_EQ(model.AreaAt(1), nullptr);
    EXPECT_EQ(model.AreaAt(4), &model.Areas()[0]);
    EXPECT_EQ(model.AreaAt(6), &model.Areas()[1]);
    EXPECT_EQ(model.Areas()[1].Stop(), 7);
    EXPECT_EQ(model.AreaAt(8), nullptr);
    EXPECT_EQ(model.FileBytes(Bytes("a\r\nb\n")), Bytes("a\r\nb\n"));
    model.SetTextMode(true);
    // In text mode "a\r\nb\n" comes out as "a\rb": the CRLF becomes one CR and the final LF is
    // dropped. Without text mode the bytes pass through unchanged.
    EXPECT_EQ(model.FileBytes(Bytes("a\r\nb\n")), Bytes("a\rb"));
}

} // namespace
