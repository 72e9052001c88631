// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/crc32.h"
#include "model/spectrumfile.h"
#include "model/blocklistview.h"

#include "support/blockbytes.h"

#include <gtest/gtest.h>

namespace {

// A list whose block numbers are the given ones (standard data blocks, 2 bytes each).
void FillNumbers(TSpectrumFile& file, std::initializer_list<int> numbers) {
    // A block is appended to the previous one's group when its number repeats the one before.
    // Because previous starts at 0, the first block always opens a new number. For example, {1, 2,
    // 2} gives three blocks, and the third joins the second's group.
    int previous = 0;
    for (int number : numbers) {
        file.AddDataBlock(btStandardData, number == previous, Bytes("ab"), -1);
        previous = number;
    }
}

// Collects every block's number so that a whole numbering can be compared in one assertion.
std::vector<int> Numbers(const TSpectrumFile& file) {
    std::vector<int> numbers;
    for (int i = 0; i < file.Count(); ++i) numbers.push_back(file.GetBlockNumber(i));
    return numbers;
}

TEST(SpectrumFile, AppendNumbering) {
    TSpectrumFile file;
    // The first block of an empty list gets number 1.
    EXPECT_EQ(file.AddDataBlock(btStandardData, false, Bytes("a"), -1), 1);
    FillNumbers(file, {2, 3, 4, 5});
    // Joining the last group returns that group's number, 5, instead of the next one.
    EXPECT_EQ(file.AddDataBlock(btStandardData, true, Bytes("a"), -1), 5);
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 3, 4, 5, 5}));

    TSpectrumFile empty;
    // With the flag set and no block to join, an item added to an empty list is expected to get
    // number 0.
    EXPECT_EQ(empty.AddItem(btFileType, true, {"x"}), 0);
}

TEST(SpectrumFile, InsertNumbering) {
    // Groups 1, 2, 3 3, 4.
    TSpectrumFile before;
    FillNumbers(before, {1, 2, 3, 3, 4});
    // Inserting at index 2 without the flag opens group 3 there and moves every later group up by
    // one: {1, 2, 3, 3, 4} becomes {1, 2, 3, 4, 4, 5}.
    EXPECT_EQ(before.InsertDataBlock(2, btStandardData, false, Bytes("x"), -1), 3);
    EXPECT_EQ(Numbers(before), (std::vector<int>{1, 2, 3, 4, 4, 5}));

    TSpectrumFile inside;
    FillNumbers(inside, {1, 2, 3, 3, 4});
    // Index 3 lies between the two blocks of group 3, so the new block takes number 3 and no later
    // number moves.
    EXPECT_EQ(inside.InsertDataBlock(3, btStandardData, false, Bytes("x"), -1), 3);
    EXPECT_EQ(Numbers(inside), (std::vector<int>{1, 2, 3, 3, 3, 4}));

    // appendToPrevious before a group's first block joins the group before it
    // and leaves the numbering without a gap.
    TSpectrumFile joined;
    FillNumbers(joined, {1, 2, 3});
    // Index 2 is the first block of group 3, so with the flag set the new block joins group 2 and
    // nothing is shifted.
    EXPECT_EQ(joined.InsertDataBlock(2, btStandardData, true, Bytes("x"), -1), 2);
    EXPECT_EQ(Numbers(joined), (std::vector<int>{1, 2, 2, 3}));
    // Inside a group it joins that group whatever the flag says.
    EXPECT_EQ(joined.InsertDataBlock(2, btStandardData, true, Bytes("y"), -1), 2);
    EXPECT_EQ(Numbers(joined), (std::vector<int>{1, 2, 2, 2, 3}));
    // Before the first block there is no group to join.
    EXPECT_EQ(joined.InsertDataBlock(0, btStandardData, true, Bytes("z"), -1), 1);
    EXPECT_EQ(Numbers(joined), (std::vector<int>{1, 2, 3, 3, 3, 4}));
}

TEST(SpectrumFile, DeleteNumbering) {
    TSpectrumFile file;
    FillNumbers(file, {1, 2, 3, 3});
    // Block 1 was alone in group 2, so the later groups move down: {1, 2, 3, 3} becomes {1, 2, 2}.
    file.DeleteBlock(1);
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 2}));
    file.DeleteBlock(1); // one of a group: nothing renumbered
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2}));
    // An index past the end is ignored.
    file.DeleteBlock(7);
    EXPECT_EQ(file.Count(), 2);
}

TEST(SpectrumFile, DeleteBlocksOfTypesAndJoin) {
    TSpectrumFile file;
    // The file-type item takes number 1, and the version item joins group 3, giving {1, 2, 3, 3}.
    // Deleting both renumbers the two data blocks from 1.
    file.AddItem(btFileType, false, {"Tape "});
    FillNumbers(file, {2, 3});
    file.AddItem(btVersionInfo, true, {"1.20"});
    file.DeleteBlocksOfTypes({btFileType, btVersionInfo});
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2}));
    // The last block joins the group before it, so the highest number drops to 1 and the next free
    // number is 2.
    file.JoinLastToPrevious();
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 1}));
    EXPECT_EQ(file.MaxBlockNumber(), 1);
    EXPECT_EQ(file.NextBlockNumber(), 2);
}

TEST(SpectrumFile, GroupsAndFinders) {
    TSpectrumFile file;
    FillNumbers(file, {1, 2, 2, 2, 3});
    // In {1, 2, 2, 2, 3}, index 2 belongs to group 2, whose blocks are at indexes 1 to 3.
    TBlockGroup group = file.GetBlockGroup(2);
    EXPECT_TRUE(group.isMulti);
    EXPECT_EQ(group.first, 1);
    EXPECT_EQ(group.last, 3);
    group = file.GetBlockGroup(4);
    EXPECT_FALSE(group.isMulti);
    EXPECT_EQ(group.first, 4);
    // An out-of-range index gives a single-block group made of that index alone.
    group = file.GetBlockGroup(9);
    EXPECT_FALSE(group.isMulti);
    EXPECT_EQ(group.first, 9);
    EXPECT_EQ(group.last, 9);

    file.SetBlockType(3, btTurboDataAddition);
    // The search runs forward from the given index, so starting past index 3 finds nothing.
    EXPECT_EQ(file.FindBlockOfType(0, btTurboDataAddition), 3);
    EXPECT_EQ(file.FindBlockOfType(4, btTurboDataAddition), -1);
    EXPECT_EQ(file.FindBlockOfTypes(0, AdditionTypes()), 3);
    // Group 3 holds only index 4 after the renumbering, so the search by number returns that
    // index.
    EXPECT_EQ(file.FindBlockByNumber(3), 4);
    EXPECT_EQ(file.FindBlockByNumber(8), -1);
}

TEST(SpectrumFile, OutOfRangeDefaults) {
    TSpectrumFile file;
    FillNumbers(file, {1});
    // -1 and both indexes past the single block are all out of range. Each getter returns its
    // default, and each setter, delete or CRC update leaves the list unchanged.
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(file.GetBlockType(index), 0);
        EXPECT_EQ(file.GetBlockNumber(index), -1);
        // The default number -1 formatted to four digits.
        EXPECT_EQ(file.GetBlockNumberText(index), "-0001");
        EXPECT_EQ(file.GetBlockName(index), "");
        EXPECT_EQ(file.GetBlockInfo(index), "");
        EXPECT_EQ(file.GetBlockLength(index), 0);
        EXPECT_EQ(file.GetBlockAddress(index, true), -1);
        EXPECT_EQ(file.GetBlockSkip(index), 0);
        EXPECT_EQ(file.GetBlockExpand(index), -1);
        EXPECT_EQ(file.GetBlockPause(index), -1);
        EXPECT_TRUE(file.GetBlockData(index).empty());
        EXPECT_TRUE(file.GetBlockDataCopy(index).empty());
        EXPECT_EQ(file.GetBlockRecord(index), "");
        file.SetBlockName(index, "x");
        file.SetBlockAddress(index, 5);
        file.DeleteBlock(index);
        file.UpdateBlockCRC(index);
    }
    EXPECT_EQ(file.Count(), 1);
    // Fields that are empty or not numbers read as their defaults.
    EXPECT_EQ(file.GetBlockAddress(0), -1);
    EXPECT_EQ(file.GetBlockExpand(0), -1);
    // Text that is not a number stores a pause that reads back as -1.
    file.SetBlockPause(0, "soon");
    EXPECT_EQ(file.GetBlockPause(0), -1);
}

TEST(SpectrumFile, RecordFields) {
    TSpectrumFile file;
    file.AddDataBlock(btCodeHeader, false, Bytes("abc"), 1000, {"name\t1", 32768, 3});
    // The tab in the name shows as "?", and the header text is built from the name, address and
    // length.
    EXPECT_EQ(file.GetBlockName(0), "BYTES \"name?1\" CODE 32768,3");
    EXPECT_EQ(file.GetBlockInfo(0), "");
    EXPECT_EQ(file.GetBlockLength(0), 3);
    EXPECT_EQ(file.GetBlockPause(0), 1000);
    EXPECT_EQ(file.GetBlockPauseText(0), "1000");
    // A leading number followed by other text still reads as that number, unlike "soon" above.
    file.SetBlockPause(0, "1000 ms");
    EXPECT_EQ(file.GetBlockPause(0), 1000);

    file.SetBlockAddress(0, 16384);
    file.SetBlockSkip(0, -2);
    file.SetBlockExpand(0, 5);
    EXPECT_EQ(file.GetBlockAddress(0), 16384);
    EXPECT_EQ(file.GetBlockSkip(0), -2);
    EXPECT_EQ(file.GetBlockExpand(0), 5);
    // The address -1, skip 0 and a negative expand each clear their field, as the empty fields
    // below show.
    file.SetBlockAddress(0, -1);
    file.SetBlockSkip(0, 0);
    file.SetBlockExpand(0, -3);
    std::string record = file.GetBlockRecord(0);
    EXPECT_EQ(RecordField(record, rfAddress), "");
    EXPECT_EQ(RecordField(record, rfSkip), "");
    EXPECT_EQ(RecordField(record, rfExpand), "");
    // The record is ten fields joined by nine '\0' separators.
    EXPECT_EQ(std::count(record.begin(), record.end(), '\0'), 9);

    TBlockValuesResult values = file.GetBlockValues(0);
    EXPECT_TRUE(values.ok);
    EXPECT_EQ(values.type, btCodeHeader);
    EXPECT_EQ(values.length, 3);
    // The values are the name with its tab already replaced, followed by address and length as
    // text.
    EXPECT_EQ(values.values, (TBlockValues{"name?1", "32768", "3"}));

    // A CR stays, a character 0 becomes "?".
    file.SetBlockInfo(0, std::string("a\0b\rc", 5));
    EXPECT_EQ(file.GetBlockInfo(0), "a?b\rc");
}

TEST(SpectrumFile, Crc) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, Bytes("abc"), -1);
    file.AddItem(btFileType, false, {"x"});
    // "352441C2" is the CRC-32 of "abc". An item with no data has an empty CRC field.
    EXPECT_EQ(RecordField(file.GetBlockRecord(0), rfCrc), "352441C2");
    EXPECT_EQ(RecordField(file.GetBlockRecord(1), rfCrc), "");
    EXPECT_EQ(Crc32({}), 0u);
    // CBF43926 is the standard CRC-32 check value for "123456789".
    EXPECT_EQ(Crc32Text(Bytes("123456789")), "CBF43926");
    file.SetBlockData(0, Bytes("abcd"));
    // The length follows the new data at once; the CRC field is checked here only after
    // UpdateBlockCRC.
    EXPECT_EQ(file.GetBlockLength(0), 4);
    file.UpdateBlockCRC(0);
    EXPECT_EQ(RecordField(file.GetBlockRecord(0), rfCrc), Crc32Text(Bytes("abcd")));
}

TEST(SpectrumFile, InheritedAddress) {
    TSpectrumFile file;
    // A screen section followed by two sections in the same group.
    file.AddDataBlock(btScreenSection, false, TByteBuffer(6912), -1);
    file.AddDataBlock(BlockTypeOfNumber(btFirstSection + 2), true, TByteBuffer(768), -1);
    file.AddDataBlock(BlockTypeOfNumber(btFirstSection + 7), true, TByteBuffer(10), -1);
    file.SetBlockAddress(0, 16384);
    // Each section in the group without its own address starts where the one before ends. Block 1
    // starts at 16384 + 6912 = 23296, and block 2 starts at 23296 + 768 = 24064.
    EXPECT_EQ(file.GetBlockAddress(2, true), 24064);
    EXPECT_EQ(file.GetBlockAddress(1, true), 23296);
    // Without inheritance, block 2 has no address of its own.
    EXPECT_EQ(file.GetBlockAddress(2, false), -1);
    file.SetBlockAddress(1, 30000);
    // An address set on block 1 takes over from there: 30000 + 768 = 30768.
    EXPECT_EQ(file.GetBlockAddress(2, true), 30768);
    // No inheritance across groups.
    file.AddDataBlock(btStandardData, false, TByteBuffer(3), -1);
    EXPECT_EQ(file.GetBlockAddress(3, true), -1);
}

TEST(SpectrumFile, ReplaceCopyAndInsertRecord) {
    TSpectrumFile file;
    FillNumbers(file, {1, 2});
    std::string record = Record({"18", "9", "  Standard data", "", "3", "", "", "", "", ""});
    // The record's second field says 9, but the replaced block keeps its number, 2.
    file.ReplaceBlock(1, record, Bytes("xyz"));
    EXPECT_EQ(file.GetBlockNumber(1), 2);
    EXPECT_EQ(file.GetBlockNumberText(1), "0002");
    EXPECT_EQ(file.GetBlockDataCopy(1), Bytes("xyz"));

    TSpectrumFile dest;
    FillNumbers(dest, {1, 2, 3});
    // CopyBlockTo overwrites dest's block 2, which keeps its number 3. The insert below shows dest
    // still has three blocks.
    file.CopyBlockTo(dest, 1, 2);
    EXPECT_EQ(dest.GetBlockNumber(2), 3);
    EXPECT_EQ(dest.GetBlockDataCopy(2), Bytes("xyz"));

    // A short record from outside is completed to ten fields; its number is computed.
    int number = dest.InsertBlockRecord(0, Record({"19", "77", "  Custom data", "Flag:1"}), false,
                                        Bytes("q"));
    // The record's number field 77 is ignored. The block opens group 1 at index 0, and the other
    // groups move up.
    EXPECT_EQ(number, 1);
    EXPECT_EQ(Numbers(dest), (std::vector<int>{1, 2, 3, 4}));
    std::string inserted = dest.GetBlockRecord(0);
    EXPECT_EQ(std::count(inserted.begin(), inserted.end(), '\0'), 9);
    EXPECT_TRUE(dest.GetBlockDataCopy(0).empty()); // no length field: no data
}

TEST(SpectrumFile, FileInfoItems) {
    TSpectrumFile file;
    // Three items: the format name, then the extensions with a CRC text and a size, then the
    // version.
    file.AddFileInfoItems("Simple tape files (*.tap;*.blk)", {"tap", "blk"}, "0A0B0C0D", true, 1234,
                          "1.20");
    ASSERT_EQ(file.Count(), 3);
    // The format name is cut before its parenthesised pattern, and the trailing space stays.
    EXPECT_EQ(file.GetBlockValues(0).values, TBlockValues{"Simple tape files "});
    // The extensions are joined in upper case with "/".
    EXPECT_EQ(file.GetBlockValues(1).values, (TBlockValues{"TAP/BLK", "0A0B0C0D", "1234"}));
    EXPECT_EQ(file.GetBlockInfo(2), "1.20");
    EXPECT_EQ(file.GetBlockLength(0), 0);
    EXPECT_TRUE(file.GetBlockData(1).empty());
}

TEST(SpectrumFile, FillListItem) {
    TSpectrumFile file;
    file.AddDataBlock(btCustomData, false, Bytes("abc"), 500, {7});
    file.SetBlockAddress(0, 40000);
    // The row's image index is the block type, and its caption is the number text. The sub-items
    // include the type name, the flag text, the length, the address, the CRC and the pause.
    TListRow row = file.FillListItem(0);
    EXPECT_EQ(row.imageIndex, btCustomData);
    EXPECT_EQ(row.caption, "0001");
    EXPECT_EQ(row.subItems,
              (std::array<std::string, 8>{"  Custom data", "Flag:7", "3", "40000", "", "", "352441C2",
                                          "500"}));
}

TEST(ApplySkipExpand, Cases) {
    TByteBuffer abc = Bytes("ABC");
    // A negative skip puts that many zero bytes in front, and expand sets the total length,
    // padding after the data. For example, -2 and 5 give 0, 0, A, B, C.
    EXPECT_EQ(ApplySkipExpand(abc, -2, 5), (TByteBuffer{0, 0, 'A', 'B', 'C'}));
    EXPECT_EQ(ApplySkipExpand(abc, 1, 1), Bytes("B"));
    EXPECT_EQ(ApplySkipExpand(abc, 0, -1), abc);
    EXPECT_EQ(ApplySkipExpand(abc, 0, 5), (TByteBuffer{'A', 'B', 'C', 0, 0}));
    // A skip past the end leaves nothing.
    EXPECT_EQ(ApplySkipExpand(abc, 9, -1), TByteBuffer{});
    // Four zero bytes of padding already reach past expand 2, so the result is the padding alone,
    // with none of the data.
    EXPECT_EQ(ApplySkipExpand(abc, -4, 2), (TByteBuffer{0, 0, 0, 0}));
    // Empty data gives an empty result whatever the padding.
    EXPECT_EQ(ApplySkipExpand({}, -4, 8), TByteBuffer{});
    // Lying values are capped rather than allocating gigabytes.
    EXPECT_LE(ApplySkipExpand(abc, INT32_MIN, -1).size(), static_cast<std::size_t>(kMaxViewFiller) + 3);
    EXPECT_LE(ApplySkipExpand(abc, 0, INT32_MAX).size(), static_cast<std::size_t>(kMaxViewFiller) + 3);
}

// Logs each view call as a letter, and SetItemCount also logs its count, so the order of calls can
// be compared as one string.
class RecordingView : public TBlockListView {
public:
    void SuspendUpdates() override { events += "S"; }
    void SetItemCount(int count) override {
        events += 'C';
        events += std::to_string(count);
    }
    void ResumeUpdates() override { events += "R"; }
    std::string events;
};

TEST(SpectrumFile, UpdateBracketsAndModified) {
    TSpectrumFile file;
    RecordingView view;
    file.SetListView(&view);
    int fired = 0;
    file.OnModified = [&](TSpectrumFile&) { ++fired; };
    view.events.clear();
    {
        // Nested guards suspend the view once and resume it once, and item counts are pushed in
        // between. OnModified does not fire while they are open.
        TUpdateGuard outer(file);
        TUpdateGuard inner(file);
        FillNumbers(file, {1, 2, 3});
        EXPECT_EQ(fired, 0);
    }
    EXPECT_EQ(view.events, "SC0C0C3C3R");
    EXPECT_TRUE(file.Modified());
    file.SetModified(false);
    // Closing the guards did not fire the handler; this single call did.
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(file.Modified());
    file.SetModified(false); // fires also without a change
    EXPECT_EQ(fired, 2);
    file.Clear();
    EXPECT_EQ(file.Count(), 0);
    // Clearing the list marks it modified.
    EXPECT_TRUE(file.Modified());
    file.SetListView(nullptr);
}

TEST(GetRecordValues, RejectsBadTypeField) {
    // A type field of 300 or one that is not a number makes the record unreadable.
    EXPECT_FALSE(GetRecordValues(Record({"300", "1", "x"})).ok);
    EXPECT_FALSE(GetRecordValues(Record({"abc", "1", "x"})).ok);
    auto good = GetRecordValues(Record({"19", "1", "  Custom data", "Flag:9"}));
    EXPECT_TRUE(good.ok);
    // For custom data, the value is the number after "Flag:".
    EXPECT_EQ(good.values, TBlockValues{"9"});
}

} // namespace

namespace {

// True only for a non-empty part whose memory lies wholly within whole's range, so an empty span
// is never inside.
bool Inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    return !part.empty() && part.data() >= whole.data() &&
           part.data() + part.size() <= whole.data() + whole.size();
}

} // namespace

TEST(SpectrumFile, BlocksReferToTheAdoptedInputAndCopiesShareTheirBytes) {
    TSpectrumFile file;
    std::span<const std::uint8_t> source = file.AdoptSource(Bytes("0123456789"), 0x1234u);
    // The remembered CRC is given only for the exact adopted span, not for a piece of it.
    EXPECT_EQ(file.SourceCrc(source), 0x1234u);
    EXPECT_FALSE(file.SourceCrc(source.first(3)).has_value());
    // A span inside the adopted source is referred to. A span from any other buffer, like the next
    // one, is copied.
    file.AddDataBlockFrom(btStandardData, false, source.subspan(2, 4), -1);
    TByteBuffer elsewhere = Bytes("xyz");
    file.AddDataBlockFrom(btStandardData, false, elsewhere, -1);
    EXPECT_TRUE(Inside(file.GetBlockData(0), source));
    EXPECT_FALSE(Inside(file.GetBlockData(1), elsewhere)); // a copy
    EXPECT_EQ(file.GetBlockDataCopy(0), Bytes("2345"));
    EXPECT_EQ(file.GetBlockDataCopy(1), Bytes("xyz"));
    // The block's CRC field is computed from its own four bytes, not taken from the source's
    // remembered value.
    EXPECT_EQ(RecordField(file.GetBlockRecord(0), rfCrc), Crc32Text(Bytes("2345")));

    // Copies share the bytes; changing the copy's data leaves the original alone.
    TSpectrumFile dest;
    dest.AddItem(btNone, false, {});
    file.CopyBlockTo(dest, 0, 0);
    // The copy shares the same bytes; setting the copy's data gives it a buffer of its own.
    EXPECT_EQ(dest.GetBlockData(0).data(), file.GetBlockData(0).data());
    dest.SetBlockData(0, Bytes("new"));
    EXPECT_EQ(file.GetBlockDataCopy(0), Bytes("2345"));

    // Clearing lets the input go while the blocks taken from it keep theirs.
    TSpectrumFile kept;
    kept.AddItem(btNone, false, {});
    file.CopyBlockTo(kept, 0, 0);
    file.Clear();
    // The bytes shared with kept stay valid after file drops its source.
    EXPECT_EQ(kept.GetBlockDataCopy(0), Bytes("2345"));
}

TEST(SpectrumFile, ImagesRestoreBlocksNumbersAndValues) {
    TSpectrumFile file;
    FillNumbers(file, {1, 2, 2, 3});
    file.SetBlockAddress(1, 16384);
    std::vector<std::string> records;
    for (int i = 0; i < file.Count(); ++i) records.push_back(file.GetBlockRecord(i));
    // The image holds the four blocks with their numbers and records. Deleting, renumbering and
    // renaming after it are all undone by RestoreImage.
    auto image = file.TakeImage();
    file.DeleteBlock(0);
    file.SetBlockNumber(0, 9);
    file.SetBlockName(1, "changed");
    file.RestoreImage(*image);
    ASSERT_EQ(file.Count(), 4);
    for (int i = 0; i < file.Count(); ++i) EXPECT_EQ(file.GetBlockRecord(i), records[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_TRUE(file.AllValuesReadable());
    file.SetBlockType(3, btCodeHeader); // a standard data block's texts do not fit a header
    // A standard data block's values do not parse as a code header, so after the type change not
    // every block is readable.
    EXPECT_FALSE(file.AllValuesReadable());
}

TEST(SpectrumFile, ReadabilityAgreesWithReadingTheValues) {
    TSpectrumFile file;
    file.AddItem(btProgramHeader, false, {"game", 10, 20});       // name and info
    file.AddItem(btText, false, {"  Text", "a \"quoted\" text"});
    file.AddItem(btCodeHeader, false, {"code", 32768, 100});
    file.AddDataBlock(btStandardData, false, Bytes("abc"), -1);   // no values at all
    file.AddItem(btVersionInfo, false, {});                         // empty info
    file.SetBlockInfo(2, "CODE 32768,x");                           // no longer fits
    file.SetBlockName(1, "");                                       // an empty name
    for (int i = 0; i < file.Count(); ++i)
        EXPECT_EQ(file.BlockValuesReadable(i), file.GetBlockValues(i).ok) << i;
    EXPECT_FALSE(file.BlockValuesReadable(2));
    EXPECT_TRUE(file.BlockValuesReadable(0));
}

TEST(SpectrumFile, NumberChangesTouchOnlyWhatTheySay) {
    TSpectrumFile file;
    FillNumbers(file, {1, 2, 3, 4});
    file.SetBlockNumber(1, 7); // that block alone
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 7, 3, 4}));
    // Every block from index 2 on gets 5 added: 3 and 4 become 8 and 9.
    file.ShiftBlockNumbers(2, 5); // from there to the end
    EXPECT_EQ(Numbers(file), (std::vector<int>{1, 7, 8, 9}));
    file.SetBlockNumber(3, 8);
    // Block 0 had number 1 alone, so {1, 7, 8, 8} becomes {6, 7, 7}.
    file.DeleteBlock(0); // alone in its group: the rest moves down
    EXPECT_EQ(Numbers(file), (std::vector<int>{6, 7, 7}));
    file.InsertDataBlock(1, btStandardData, false, Bytes("q"), -1);
    // The new block opens a group after 6, and the later group moves up to 8.
    EXPECT_EQ(Numbers(file), (std::vector<int>{6, 7, 8, 8}));
}

namespace {

// Opening a file builds a second list and hands its content over only when
// the load worked; the list's view and handlers stay, numbers and bytes come along.
TEST(SpectrumFile, ReplaceContentTakesBlocksBytesAndNumbers) {
    TSpectrumFile shown;
    int modifications = 0;
    shown.OnModified = [&](TSpectrumFile&) { ++modifications; };
    shown.AddDataBlock(btStandardData, false, TByteBuffer{9, 9}, -1);

    TSpectrumFile loaded;
    std::span<const std::uint8_t> source = loaded.AdoptSource(TByteBuffer{1, 2, 3, 4, 5, 6});
    loaded.AddDataBlockFrom(btStandardData, false, source.subspan(0, 3), -1);
    loaded.AddDataBlockFrom(btStandardData, true, source.subspan(3, 3), -1);
    loaded.AddDataBlock(btStandardData, false, TByteBuffer{7}, -1);

    // The loaded list is emptied. Its two joined blocks keep sharing one number, the next block
    // follows it, and the shown list fires its own OnModified.
    shown.ReplaceContent(loaded);
    EXPECT_EQ(loaded.Count(), 0);
    ASSERT_EQ(shown.Count(), 3);
    EXPECT_EQ(shown.GetBlockNumber(0), shown.GetBlockNumber(1));
    EXPECT_EQ(shown.GetBlockNumber(2), shown.GetBlockNumber(1) + 1);
    EXPECT_EQ(shown.GetBlockDataCopy(1), (TByteBuffer{4, 5, 6}));
    EXPECT_GT(modifications, 0);
    // The old list's bytes are gone with it; the new ones outlive the loader.
    loaded.AddDataBlock(btStandardData, false, TByteBuffer{8}, -1);
    // The shown block still reads the loader's source bytes even after the loader is used again.
    EXPECT_EQ(shown.GetBlockDataCopy(0), (TByteBuffer{1, 2, 3}));
}

} // namespace

// A CRC taken piece by piece, empty pieces (with or without storage) among
// them, equals the CRC of the whole.
TEST(Crc32, PiecesGiveTheCrcOfTheWhole) {
    TByteBuffer whole{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc32(whole), 0xCBF43926u);
    std::span<const std::uint8_t> all(whole);
    TByteBuffer none;
    // The running CRC starts at 0, and empty spans, with or without storage, leave it unchanged.
    std::uint32_t crc = Crc32Update(0, all.first(4));
    crc = Crc32Update(crc, std::span<const std::uint8_t>());
    crc = Crc32Update(crc, none);
    crc = Crc32Update(crc, all.subspan(4, 0));
    crc = Crc32Update(crc, all.subspan(4));
    EXPECT_EQ(crc, Crc32(whole));
}

// Two CRCs combined give the CRC of the pieces one after the other, at
// every split of the whole, empty pieces included, also when the second
// length was combined before (and when other lengths were in between); a
// remembered CRC stands for the bytes' own.
TEST(Crc32, CombinedCrcsGiveTheCrcOfTheWhole) {
    TByteBuffer whole(1000);
    // Fills the buffer with i * 37 + 11 cut to a byte, so the bytes vary across every split.
    for (std::size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::span<const std::uint8_t> all(whole);
    // Two passes check that combining a length that was already combined before gives the same
    // result.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t split = 0; split <= whole.size(); ++split) {
            // The third argument is the length of the second piece. Split 0 and split 1000 test
            // the empty first and empty second piece.
            std::uint32_t combined = Crc32Combine(Crc32(all.first(split)), Crc32(all.subspan(split)), whole.size() - split);
            ASSERT_EQ(combined, Crc32(whole)) << "split " << split << ", pass " << pass;
        }
    TBlockBytes bytes(whole);
    bytes.RememberCrc32(0x12345678);
    // A remembered CRC is returned as is, while a piece of the bytes computes its own.
    EXPECT_EQ(bytes.Crc32(), 0x12345678u);
    EXPECT_EQ(bytes.First(10).Crc32(), Crc32(all.first(10)));
}
