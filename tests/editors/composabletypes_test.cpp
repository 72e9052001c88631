// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composabletypes.h"
#include "editors/valuedescriptor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Looks up the record and parses its descriptor. A missing record or a failed parse is reported as
// a test failure, and a missing record yields no rows so the caller can carry on.
std::vector<TValueDescriptorRow> RowsOf(TBlockTypeId type) {
    const TComposableBlockType* record = FindComposableBlockType(type);
    EXPECT_NE(record, nullptr) << type;
    if (record == nullptr) return {};
    TValueDescriptorParse parse = ParseValueDescriptor(record->descriptor);
    EXPECT_TRUE(parse.ok) << record->title;
    return parse.rows;
}

// Expands the type's rows for the given repetition count using the record's repeatGroup; the tests
// below show that the count is held to the count row's range.
std::vector<std::string> Captions(TBlockTypeId type, int count) {
    const TComposableBlockType* record = FindComposableBlockType(type);
    std::vector<TValueDescriptorRow> rows = RowsOf(type);
    std::vector<std::string> captions;
    for (const TValueRow& row : ExpandValueRows(rows, record->repeatGroup, count))
        captions.push_back(row.caption);
    return captions;
}

// Linear scan that stops at the first row of the given kind.
bool HasKind(const std::vector<TValueDescriptorRow>& rows, TValueKind kind) {
    for (const TValueDescriptorRow& row : rows)
        if (row.kind == kind) return true;
    return false;
}

TEST(ComposableTypes, EveryRecordIsThereAndEveryDescriptorParses) {
    std::span<const TComposableBlockType> types = ComposableBlockTypes();
    // 134 records over 132 distinct block types, because two types appear twice.
    ASSERT_EQ(types.size(), 134u);
    // Only the program and variables data types are listed twice, under other titles.
    std::map<int, int> seen;
    std::set<TValueKind> kindsUsed;
    for (const TComposableBlockType& type : types) {
        // Names the record in any failure raised inside this iteration.
        SCOPED_TRACE(type.title);
        EXPECT_TRUE(IsValidBlockType(type.blockType));
        EXPECT_NE(std::string(type.title), "");
        EXPECT_NE(type.tabs, 0) << "listed on no tab";
        // The recently-used tab is never among a record's tab bits.
        EXPECT_FALSE(type.IsOnTab(ctRecentlyUsed));
        ++seen[type.blockType];
        TValueDescriptorParse parse = ParseValueDescriptor(type.descriptor);
        // ASSERT stops at the first descriptor that fails to parse, reporting its message and the
        // failing row.
        ASSERT_TRUE(parse.ok) << parse.message << " in row " << parse.failedRow;
        for (const TValueDescriptorRow& row : parse.rows) {
            kindsUsed.insert(row.kind);
            // Each kind in use must map to a name and back to the same kind, so descriptor names
            // and the kind enumeration agree.
            EXPECT_EQ(ValueKindOfName(ValueKindName(row.kind)), row.kind);
        }
    }
    for (const auto& [type, count] : seen)
        EXPECT_EQ(count, type == btProgramSection || type == btVariablesSection ? 2 : 1) << type;
    EXPECT_EQ(seen.size(), 132u);
    // Every kind but TRIPLE (kept for completeness, used by no type) is used.
    EXPECT_EQ(kindsUsed.size(), static_cast<std::size_t>(kValueKindCount) - 1);
    EXPECT_EQ(kindsUsed.count(vkTriple), 0u);
    // Every kind, used or not, has a name of its own that reads back as it.
    std::set<std::string_view> kindNames;
    // Covers every enumerator from 0 to kValueKindCount - 1. A false result from insert would mean
    // two kinds share a name.
    for (int k = 0; k < kValueKindCount; ++k) {
        auto kind = static_cast<TValueKind>(k);
        EXPECT_TRUE(kindNames.insert(ValueKindName(kind)).second) << ValueKindName(kind);
        EXPECT_EQ(ValueKindOfName(ValueKindName(kind)), kind);
    }

    EXPECT_EQ(std::string(FindComposableBlockType(btProgramSection)->title), "program data");
    EXPECT_EQ(std::string(FindComposableBlockType(btVariablesSection)->title), "variables data");
    // A block type with no composable record gives nullptr.
    EXPECT_EQ(FindComposableBlockType(btRamPage0), nullptr);
    // The first and last entries fix the order of the list.
    EXPECT_EQ(std::string(types.front().title), "program header");
    EXPECT_EQ(types.back().blockType, btKcsCustom);
}

TEST(ComposableTypes, ValueRowsKeepLabelsKindsAndDefaults) {
    std::vector<TValueDescriptorRow> header = RowsOf(btProgramLineHeader);
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[3].label, "autostart line");
    EXPECT_EQ(header[3].kind, vkLine);
    // A row without a default part has no defaultText at all, which differs from the empty string
    // given by an empty default part.
    EXPECT_FALSE(header[3].defaultText.has_value());

    std::vector<TValueDescriptorRow> stream = RowsOf(btPulseDataStream);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream[3].defaultText, "855, 855");
    EXPECT_EQ(stream[5].kind, vkSignalLevel);
    EXPECT_EQ(stream[5].defaultText, "1");

    std::vector<TValueDescriptorRow> custom = RowsOf(btTrDosCustomHeader);
    ASSERT_EQ(custom.size(), 5u);
    EXPECT_EQ(custom[1].defaultText, "\"C\"");
    EXPECT_EQ(custom[4].label, "parameter 2 (optional)");
    EXPECT_EQ(custom[4].kind, vkOptWord);

    std::vector<TValueDescriptorRow> registers = RowsOf(btRegisters);
    ASSERT_EQ(registers.size(), 19u);
    EXPECT_EQ(registers[5].label, "a\xB4 register"); // Latin-1 acute accent
    EXPECT_EQ(registers[18].kind, vkBit);

    // An empty descriptor gives a type with no value rows.
    EXPECT_TRUE(RowsOf(btStopTape).empty());
    EXPECT_EQ(RowsOf(btUnused152).size(), 11u);
    EXPECT_EQ(RowsOf(btEmulationInfo)[8].label, "auto type LOAD\"\" in 128k mode");
    EXPECT_EQ(RowsOf(btKcsCustom).size(), 13u);
}

TEST(ComposableTypes, RepeatGroupsFollowTheirCountRow) {
    // Maps each type to its repeatGroup, the number of rows repeated per count; every type not
    // listed must have 0.
    const std::map<int, int> groups = {
        {btCallBlock, 1},    {btSelectBlock, 2},     {btArchiveInfo, 2},
        {btHardwareInfo, 3}, {btPulseSequence, 1},   {btPokeTrainerList, 2},
        {btTrainerPoke, 4},  {btPilotSyncSymbol, 2}, {btDataSymbol, 2},
    };
    for (const TComposableBlockType& type : ComposableBlockTypes()) {
        SCOPED_TRACE(type.title);
        auto expected = groups.find(type.blockType);
        EXPECT_EQ(type.repeatGroup, expected == groups.end() ? 0 : expected->second);
        std::vector<TValueDescriptorRow> rows = ParseValueDescriptor(type.descriptor).rows;
        // A count row is a SEQUENCE255 or SEQUENCE256 row, and it must appear exactly in the types
        // that have a repeat group.
        const bool hasCountRow = HasKind(rows, vkSequence255) || HasKind(rows, vkSequence256);
        EXPECT_EQ(hasCountRow, type.repeatGroup > 0);
        if (type.repeatGroup == 0) continue;
        // CountRowIndex finds the row that holds the count for the group, and that row's kind must
        // allow at least one repetition.
        std::optional<std::size_t> count = CountRowIndex(rows, type.repeatGroup);
        ASSERT_TRUE(count.has_value());
        EXPECT_GT(MaxRepeatCount(rows[*count].kind), 0);
    }

    // The count row comes first, then each repetition of the group with "#n" appended to its
    // captions; btSelectBlock, with a group of 2, interleaves block number and title.
    EXPECT_EQ(Captions(btCallBlock, 3),
              (std::vector<std::string>{"count:", "block no #1:", "block no #2:", "block no #3:"}));
    EXPECT_EQ(Captions(btSelectBlock, 2),
              (std::vector<std::string>{
                  "count:", "block no #1:", "title #1:", "block no #2:", "title #2:"}));
    // Rows before the count row stay unnumbered.
    EXPECT_EQ(Captions(btPokeTrainerList, 1),
              (std::vector<std::string>{"general description:", "count of trainers:",
                                        "trainer description #1:", "pokes list #1:"}));
    // Counts are held to the count row's range.
    EXPECT_EQ(Captions(btCallBlock, 0).size(), 2u);
    // The btCallBlock count row allows at most 255 repetitions; btPilotSyncSymbol allows 256,
    // giving 1 + 2 * 256 captions.
    EXPECT_EQ(Captions(btCallBlock, 100000).size(), 1u + 255u);
    EXPECT_EQ(Captions(btPilotSyncSymbol, 100000).size(), 1u + 2u * 256u);
    // btPureTone has no repeat group, so the count is ignored and only its two own rows come back.
    EXPECT_EQ(Captions(btPureTone, 7),
              (std::vector<std::string>{"pulses count:", "T-state length:"}));
}

TEST(ComposableTypes, PlacementButtons) {
    const std::set<int> connect = {btPureDataAddition, btTurboDataAddition};
    const std::set<int> addFirst = {btUnused152, btUnused153, btUnused157, btUnused158,
                                    btUnused168, btUnused169, btUnused170, btUnused171,
                                    btUnused268, btUnused269};
    for (const TComposableBlockType& type : ComposableBlockTypes()) {
        SCOPED_TRACE(type.title);
        // Each type offers exactly one button set: connect for the two timing additions, add-first
        // for the listed unused types, and add plus insert for all others.
        const std::uint8_t offered = OfferedPlacements(type.placement);
        if (connect.count(type.blockType)) {
            EXPECT_EQ(offered, kPlaceConnect);
        } else if (addFirst.count(type.blockType)) {
            EXPECT_EQ(offered, kPlaceAddFirst);
        } else {
            EXPECT_EQ(offered, kPlaceAdd | kPlaceInsert);
        }
    }
    EXPECT_EQ(OfferedPlacements(kPlaceAddInsert), kPlaceAdd | kPlaceInsert);
}

TEST(ComposableTypes, DataSourcesFileModesAndFilters) {
    int reading = 0;
    for (const TComposableBlockType& type : ComposableBlockTypes()) {
        SCOPED_TRACE(type.title);
        std::vector<TValueDescriptorRow> rows = ParseValueDescriptor(type.descriptor).rows;
        // A type with a READ row is limited to reading files and must name a data source; six
        // types do this.
        const bool readsFile = HasKind(rows, vkRead);
        reading += readsFile;
        EXPECT_EQ(type.fileMode, readsFile ? fmOnlyFileReading : fmAllFileActions);
        if (readsFile) EXPECT_NE(type.dataSource, dsNone);
        // The memory editor is shown exactly when the type has a data source, and only
        // btInstructions edits its data as ASCII text.
        EXPECT_EQ(type.memoryEditor, type.dataSource != dsNone ? meShown : meHidden);
        EXPECT_EQ(type.textMode, type.blockType == btInstructions ? tmAsciiText : tmBytes);
        // A source has a non-empty file filter exactly when it is not dsNone.
        EXPECT_NE(DataSourceFileFilter(type.dataSource).empty(), type.dataSource != dsNone);
    }
    EXPECT_EQ(reading, 6);
    EXPECT_EQ(FindComposableBlockType(btSnapshotData)->dataSource, dsSnapshot);
    EXPECT_EQ(FindComposableBlockType(btInstructions)->dataSource, dsAsciiText);
    EXPECT_EQ(FindComposableBlockType(btScreenWithBorder)->dataSource, dsScreen);
    EXPECT_EQ(FindComposableBlockType(btOldQuillpadText)->dataSource, dsQolDocument);
    EXPECT_EQ(FindComposableBlockType(btPictureData)->dataSource, dsPictureFile);
    EXPECT_EQ(FindComposableBlockType(btCswRecording)->dataSource, dsCswFile);
    EXPECT_EQ(FindComposableBlockType(btMetaBlock)->dataSource, dsLmfFile);
    EXPECT_EQ(FindComposableBlockType(btCustomData)->dataSource, dsAnyFile);
    EXPECT_EQ(FindComposableBlockType(btMsxHeader)->dataSource, dsAnyFile);

    // Filters are description|pattern pairs with patterns separated by semicolons. Out-of-range
    // sources such as 9 and -1 give an empty filter rather than failing.
    EXPECT_EQ(DataSourceFileFilter(dsAnyFile), "All files (*.*)|*.*");
    EXPECT_EQ(DataSourceFileFilter(dsSnapshot), "Compatible snapshots (*.sna, *.z80)|*.sna;*.z80");
    EXPECT_EQ(DataSourceFileFilter(dsPictureFile),
              "Compatible picture files (*.gif, *.jpg, *.jpeg, *.png, *.kol, *.kot)|"
              "*.gif;*.jpg;*.jpeg;*.png;*.kol;*.kot");
    EXPECT_EQ(DataSourceFileFilter(dsLmfFile), "LMF files (*.lmf)|*.lmf");
    EXPECT_EQ(DataSourceFileFilter(dsNone), "");
    EXPECT_EQ(DataSourceFileFilter(9), "");
    EXPECT_EQ(DataSourceFileFilter(-1), "");
}

TEST(ComposableTypes, Tabs) {
    EXPECT_EQ(ComposerTabCaption(ctRecentlyUsed), "recently used");
    EXPECT_EQ(ComposerTabCaption(ctDatablocks), "datablocks");
    EXPECT_EQ(ComposerTabCaption(ctSnapshots), "snapshots");
    // One past the last tab has no caption.
    EXPECT_EQ(ComposerTabCaption(kComposerTabCount), "");
    const TComposableBlockType* standard = FindComposableBlockType(btStandardData);
    for (int tab : {ctTzx, ctTap, ctDsk, ctTrd, ctScl, ctMgt, ctDatablocks})
        EXPECT_TRUE(standard->IsOnTab(tab)) << tab;
    for (int tab : {ctBasic, ctPzx, ctCsw, ctDisks, ctInfo, ctGraphics, ctDeprecated, ctSnapshots})
        EXPECT_FALSE(standard->IsOnTab(tab)) << tab;
    // IsOnTab is false for -1 and kComposerTabCount, so out-of-range tabs are refused rather than
    // read.
    EXPECT_FALSE(standard->IsOnTab(-1));
    EXPECT_FALSE(standard->IsOnTab(kComposerTabCount));
    // tabs is a bit set of kTab flags, one per tab.
    EXPECT_EQ(FindComposableBlockType(btRegisters)->tabs, kTabSnapshots);
    EXPECT_EQ(FindComposableBlockType(btUnused80)->tabs,
              kTabBasic | kTabTzx | kTabTap | kTabDisks | kTabMgt);
}

TEST(ValueDescriptor, ParsesAndRefuses) {
    TValueDescriptorParse empty = ParseValueDescriptor("");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rows.empty());

    // Rows are separated by '|' and parts by ':' as label, kind, default and maximum length.
    // "TEXT::30" gives an empty default, and a row with no length part has maxLength 0.
    TValueDescriptorParse parse = ParseValueDescriptor("title:TEXT::30|count:SEQUENCE255:4|x:VAR$");
    ASSERT_TRUE(parse.ok) << parse.message;
    ASSERT_EQ(parse.rows.size(), 3u);
    EXPECT_EQ(parse.rows[0].defaultText, "");
    EXPECT_EQ(parse.rows[0].maxLength, 30);
    EXPECT_EQ(parse.rows[1].defaultText, "4");
    EXPECT_EQ(parse.rows[1].maxLength, 0);
    EXPECT_EQ(parse.rows[2].kind, vkCharArrayVar);

    struct Case {
        const char* descriptor;
        std::size_t failedRow;
    };
    // failedRow is the zero-based index of the row that broke the parse, and every refusal carries
    // a message.
    const Case refused[] = {
        {"a:WORD||b:WORD", 1},               // empty row
        {"a:WORD|b:NOSUCHKIND", 1},          // unknown kind
        {"a:word", 0},                       // kind names are exact
        {":WORD", 0},                        // no label
        {"a", 0},                            // no kind
        {"a:WORD:1:5", 0},                   // a maximum length only on TEXT rows
        {"a:TEXT::0", 0},                    // a maximum length of at least 1
        {"a:TEXT::x", 0},                    // a number
        {"a:TEXT::99999999999999999999", 0}, // of a sane length
        {"a:TEXT:b:5:6", 0},                 // at most four parts
        {"a:WORD|", 1},                      // a trailing separator is an empty row
    };
    for (const Case& c : refused) {
        TValueDescriptorParse result = ParseValueDescriptor(c.descriptor);
        EXPECT_FALSE(result.ok) << c.descriptor;
        EXPECT_EQ(result.failedRow, c.failedRow) << c.descriptor;
        EXPECT_FALSE(result.message.empty()) << c.descriptor;
    }
    // One past the last kind has an empty name, and an empty name maps to no kind.
    EXPECT_EQ(ValueKindName(static_cast<TValueKind>(kValueKindCount)), "");
    EXPECT_FALSE(ValueKindOfName("").has_value());
}

} // namespace
