// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's refusals and questions: every builder message, the text
// limits, the memory editor's size questions, drop-down lists, the file
// attributes dialog and the placements that ask or join.

#include "editors/composermodel.h"

#include "editors/composer/composerbuilder.h"
#include "editors/composerdropdowns.h"
#include "editors/fileattributes.h"
#include "model/blocktypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using TValues = std::vector<std::pair<std::string, std::string>>;

// Fills each byte with i * 7 + 3 kept to 8 bits, so the data is varied and mostly nonzero: index 0
// gives 3, index 1 gives 10, and index 37 gives 262, stored as 6.
TByteBuffer Pattern(std::size_t size) {
    TByteBuffer bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// Writes one line per block, its block number and its record text, so a test can compare a whole
// file before and after a step as one string.
std::string Blocks(const TSpectrumFile& file) {
    std::string text;
    for (int i = 0; i < file.Count(); ++i)
        text += std::to_string(file.GetBlockNumber(i)) + " " + file.GetBlockRecord(i) + "\n";
    return text;
}

} // namespace

namespace {

// One refusal: the type to select, row texts set by their labels, how many pattern bytes go to
// SetData, and the exact message the prompt must receive.
struct TMessageCase {
    TBlockTypeId type;
    TValues values;
    std::size_t dataSize;
    const char* message;
};

// Every refusal of a builder shows its message and leaves nothing composed.
TEST(ComposerDialog, EveryBuilderMessage) {
    // A file name in the temporary directory that is not created, so the snapshot builder takes
    // its branch for a snapshot that is gone.
    const std::string missing = (std::filesystem::temp_directory_path() / "no-such.sna").string();
    // A test source file: it exists but is not a snapshot, so the builder reaches its snapshot
    // type check and refuses there.
    const std::string notSnapshot =
        std::string(TAPELOOM_TEST_DATA) + "/../editors/composerbuilders_test.cpp";
    const TMessageCase cases[] = {
        {btUnused275, {}, 0, kDataLengthRangeMessage},
        {btUnused276, {}, 0, kDataLengthRangeMessage},
        {btUnused276, {{"line step", "0"}}, 10, kStepValueMessage},
        {btUnused276, {{"bytes per line", "0"}}, 10, kBytesPerLineMessage},
        {btUnused276, {{"start line number", "9990"}, {"line step", "10"}}, 250, kEndLineMessage},
        {btUnused276,
         {{"bytes per line", "250"}, {"line step", "10"}},
         40000,
         kBasicTooLongMessage},
        {btImageFormat, {{"X-pixels", "0"}}, 0, "X and Y pixel size must be >0!"},
        {btScreenWithBorder, {}, 100, "Block length must be 6912 bytes!"},
        {btOldQuillpadText, {}, 0, "Missing *.QOL file content!"},
        {btPictureData, {}, 0, "Missing picture file content!"},
        {btCswRecording, {}, 0, "Empty CSW datablock is not allowed!"},
        {btMetaBlock, {}, 0, "Empty LMF datablock is not allowed!"},
        {btSnapshotData, {}, 0, "Missing *.Z80 or *.SNA snapshot file!"},
        {btMgtSnp48Header, {}, 0, "You must select a snapshot file as data source!"},
        {btMgtSnp48Header,
         {{"read from snapshot", missing}},
         0,
         "Selected snapshot file not longer exists!"},
        {btMgtSnp48Header, {{"read from snapshot", notSnapshot}}, 0, "Invalid snapshot type!"},
        {btPulseDataStream,
         {{"bit 0 pulses", ""}},
         10,
         "At least one pulse needed for bit 0 and bit 1!"},
        {btPulseDataStream,
         {{"bit 1 pulses", "1710, x"}},
         10,
         "Invalid durations and/or repeat value found!"},
        {btPulseTextSequence,
         {{"pulse sequence", "100 *0"}},
         0,
         "Invalid durations and/or repeat value found!"},
        {btPulseTextSequence, {}, 0, "At least one pulse entry needed!"},
        {btUnused256, {}, 0, "At least a pilot/sync or data definition needed!"},
        {btUnused256,
         {{"pilot/sync symbols", "#0: Pol.:Same as current; Pulses:2168"}},
         0,
         "At least 1 pilot/sync symbol needed!"},
        {btUnused256,
         {{"data symbols", "#0: Pol.:Same as current; Pulses:855, 855"}},
         10,
         "At least 2 data symbols needed!"},
        {btUnused256,
         {{"data symbols",
           "#0: Pol.:Same as current; Pulses:855\r\n#1: Pol.:Force low; Pulses:1710"}},
         0,
         "Missing data symbols!"},
        {btPilotSyncSymbol, {}, 0, "There must be at least one pilot/sync symbol!"},
        {btDataSymbol, {{"pulses #1", "855, 855"}}, 0, "There must be at least two data symbols!"},
        {btUnused152, {}, 0, "Please select an image format!"},
        {btProgramHeader,
         {{"program length", "40000"}, {"variables length", "30000"}},
         0,
         "Program + variables length exceeds 65535 bytes!"},
        {btUnused80, {}, 0, kBetaBasicLoaderMessage},
    };
    // Each case gets a fresh model, so values set for one refusal cannot satisfy or break another.
    for (const TMessageCase& c : cases) {
        // The message alone can repeat across types, so the numeric type is added to tell the
        // failing case apart.
        SCOPED_TRACE(std::string(c.message) + " " + std::to_string(static_cast<int>(c.type)));
        TComposerModel model;
        ASSERT_TRUE(model.SelectType(c.type));
        for (const auto& [label, text] : c.values) {
            // A negative row means the label is not among the rows of the selected type; the
            // assertion stops the case before SetValue gets a bad index.
            int row = model.FindRow(label);
            ASSERT_GE(row, 0) << label;
            ASSERT_TRUE(model.SetValue(row, text)) << label;
        }
        // A size of 0 hands over an empty buffer, which many of the cases above need in order to
        // reach their missing-content messages.
        model.SetData(Pattern(c.dataSize));
        TSpectrumFile composed;
        // The target already holds an item, so the count of 0 checked below shows that a refused
        // Compose empties the target rather than leaving it unchanged.
        composed.AddItem(btText, false, {"left over"});
        // The prompt answers Yes to every question and collects each shown message followed by a
        // newline. Comparing against one message plus a newline therefore also proves that no
        // second message appeared.
        TFixedPrompt prompt(TPromptAnswer::Yes);
        EXPECT_FALSE(model.Compose(composed, prompt));
        EXPECT_EQ(prompt.messages, std::string(c.message) + "\n");
        EXPECT_EQ(composed.Count(), 0);
    }

    // Sizes the memory editor never lets through still meet the builders' checks.
    const std::pair<TBlockTypeId, const char*> sized[] = {
        {btUlaPlusPalette, "Palette data must have 64 bytes!"},
        {btBifrostCtile, "Bifrost*ColorTiles must have 64 bytes!"},
        {btNirvanaBtile, "NIRVANA tiles must have 48 bytes!"},
        {btNirvanaWtile, "NIRVANA+ tiles must have 72 bytes!"},
    };
    // Here the builders are called directly, without the model. The model adjusts these types'
    // data sizes before composing, so only a direct call with 10 bytes can reach the builders' own
    // size checks.
    for (const auto& [type, message] : sized) {
        SCOPED_TRACE(message);
        // A null result means no builder is registered for the type; the assertion keeps the loop
        // from dereferencing it.
        const TComposerBuilder* builder = FindComposerBuilder(type);
        ASSERT_NE(builder, nullptr);
        TSpectrumFile out;
        TFixedPrompt prompt(TPromptAnswer::Yes);
        // A single row text of "10", matching the 10 data bytes passed with it.
        std::vector<std::string> texts = {"10"};
        TByteBuffer data = Pattern(10);
        // The builder receives one argument holding the type, the row texts, the data and the
        // prompt, and writes its blocks into out.
        EXPECT_FALSE(builder->compose(out, {type, TRowValues(texts), data, prompt}));
        EXPECT_EQ(prompt.messages, std::string(message) + "\n");
    }
}

// A TR-DOS program that starts at line 0 is composed like one at any other
// line; the marker after it, not the line, tells that it starts itself.
TEST(ComposerDialog, TrDosProgramStartingAtLineZero) {
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btTrDosProgramLineHeader));
    ASSERT_TRUE(model.SetValue(model.FindRow("program name"), "boot"));
    ASSERT_TRUE(model.SetValue(model.FindRow("program length"), "20"));
    ASSERT_TRUE(model.SetValue(model.FindRow("autostart line"), "0"));
    model.SetData(Pattern(20));
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(model.Compose(composed, prompt)) << prompt.messages;
    EXPECT_EQ(prompt.messages, "");
    // The search starts at index 0, so it finds the first header of this type that Compose
    // produced.
    int header = composed.FindBlockOfType(0, btTrDosProgramLineHeader);
    ASSERT_GE(header, 0);
    EXPECT_EQ(composed.GetBlockName(header), "PROGR \"boot\" LINE 0");
}

// A snapshot of the other machine than the block type is refused, naming both.
TEST(ComposerDialog, MgtSnapshotOfTheOtherMachine) {
    // The test depends on at least one .sna sample. The expected message below shows that the
    // first sample is a 48k snapshot, while the selected block type is 128k.
    std::vector<std::filesystem::path> snapshots = SampleFiles("sna", ".sna");
    REQUIRE_SAMPLES(!snapshots.empty(), "SNA snapshots");
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btMgtSp128Header));
    ASSERT_TRUE(model.SetValue(model.FindRow("read from snapshot"), snapshots.front().string()));
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    EXPECT_FALSE(model.Compose(composed, prompt));
    EXPECT_EQ(prompt.messages, "Type of snapshot (48k) does not match to block type (128k)!\n");
}

// One text limit: the type, the row texts that break it, and the single question the prompt must
// be asked.
struct TLimitCase {
    TBlockTypeId type;
    TValues values;
    const char* question;
};

// Texts beyond what players show: one question; Yes builds the block with the
// text cut to 255 characters, No builds nothing and says nothing more.
TEST(ComposerDialog, TextLimitQuestions) {
    // 31 characters is one past the 30-character limit named in the questions. 300 characters is
    // past the 255-character cut that Yes applies.
    const std::string long31(31, 'x');
    const std::string long300(300, 'y');
    const TLimitCase cases[] = {
        {btGroupStart,
         {{"description", long300}},
         "You should not use more than 30 characters. Create block anyway?"},
        {btText,
         {{"text", long31}},
         "You should not use more than 30 characters. Create block anyway?"},
        {btMessage,
         {{"text", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9"}},
         "You should not use more than 30 characters per line and more than 8 lines. Create "
         "block anyway?"},
        {btSelectBlock,
         {{"count", "2"}, {"title #1", long31}, {"title #2", long31}},
         "You should not use more than 1 line and 30 characters for each title. Create block "
         "anyway?"},
        {btPokeTrainerList,
         {{"general description", long31}, {"trainer description #1", long31}},
         "You should not use more than 30 characters for each description. Create block anyway?"},
    };
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.question);
        // Both answers run on a fresh model, so the same question is asked once per answer.
        // Compose returns true only when the answer is Yes.
        for (TPromptAnswer answer : {TPromptAnswer::Yes, TPromptAnswer::No}) {
            TComposerModel model;
            ASSERT_TRUE(model.SelectType(c.type));
            for (const auto& [label, text] : c.values)
                ASSERT_TRUE(model.SetValue(model.FindRow(label), text)) << label;
            TSpectrumFile composed;
            TFixedPrompt prompt(answer);
            EXPECT_EQ(model.Compose(composed, prompt), answer == TPromptAnswer::Yes);
            EXPECT_EQ(prompt.questions, std::string(c.question) + "\n");
            // Only a question is expected, never a message, in either branch.
            EXPECT_EQ(prompt.messages, "");
            if (answer == TPromptAnswer::No) {
                EXPECT_EQ(composed.Count(), 0);
                continue;
            }
            ASSERT_GT(composed.Count(), 0);
            TBlockValues values = composed.GetBlockValues(0).values;
            ASSERT_FALSE(values.empty());
            // Only the group description is checked for the cut: 300 'y' characters come back as
            // the first 255.
            if (c.type == btGroupStart) EXPECT_EQ(values[0], std::string(255, 'y'));
        }
    }
}

// Drop-downs hold values by entry, so equal texts stay apart.
TEST(ComposerDialog, DropDownsMapValuesByIndex) {
    // The video sync list has four entries, and entries 0 and 2 have the same text. IndexOf(2)
    // still returns 2, which shows that values map to entries by position and not by looking up
    // text.
    TDropDown sync = DropDownOf(vkVideoSync);
    ASSERT_EQ(sync.items.size(), 4u);
    EXPECT_EQ(sync.items[0], sync.items[2]);
    EXPECT_EQ(sync.IndexOf(2), 2);
    // The run-ability list maps entry 0 to value 1 and has no entry for value 0, so IndexOf
    // answers -1 for it.
    EXPECT_EQ(DropDownOf(vkRunAbility).ValueOf(0), 1);
    EXPECT_EQ(DropDownOf(vkRunAbility).IndexOf(0), -1);
    EXPECT_EQ(DropDownOf(vkHeadType).items.size(), 256u);
    EXPECT_EQ(DropDownOf(vkHeadType).items[200], "200 (custom)");
    // The TR-DOS extent list has 257 entries, and its first entry maps to -1. This matches
    // NormaliseValueText keeping "-1" for this kind.
    EXPECT_EQ(DropDownOf(vkTrdExtent).ValueOf(0), -1);
    EXPECT_EQ(DropDownOf(vkTrdExtent).items.size(), 257u);
    EXPECT_EQ(DropDownOf(vkMgtFileType).items.size(), 32u);
    EXPECT_FALSE(DropDownOf(vkHardwareId, 0).items.empty());
    // Address rows get no drop-down list at all.
    EXPECT_TRUE(DropDownOf(vkAdr).items.empty());
    // Converting '#' to a head-type index and back returns '#' itself.
    EXPECT_EQ(TrdHeadTypeLetter(TrdHeadTypeIndex('#')), '#');

    // Video sync "Normal" twice: the high one composes and reads back as itself.
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btEmulationInfo));
    // The value is set as text "3", and it must come back as "3" once the block is read back.
    ASSERT_TRUE(model.SetValue(model.FindRow("video synchronization"), "3"));
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(model.Compose(composed, prompt));
    TComposerModel editor;
    // A second model loads the composed block at index 5. Reading the value from that model shows
    // the round trip through composing, not just the value that was set.
    ASSERT_TRUE(editor.LoadBlock(composed, 5));
    EXPECT_EQ(editor.Value(editor.FindRow("video synchronization")), "3");
}

TEST(ComposerDialog, FileAttributesDialog) {
    // The archive box comes back ticked but disabled. FileAttributesText below then gives "R"
    // alone, so a disabled box adds nothing to the text even when it is ticked.
    TFileAttributes boxes = FileAttributesOf("RA", true, false, true);
    EXPECT_TRUE(boxes.readOnly.ticked && boxes.readOnly.enabled);
    EXPECT_TRUE(boxes.archive.ticked);
    EXPECT_FALSE(boxes.archive.enabled);
    EXPECT_FALSE(boxes.hidden.ticked);
    EXPECT_EQ(FileAttributesText(boxes), "R");
    boxes.hidden.ticked = true;
    EXPECT_EQ(FileAttributesText(boxes), "RH");
    // The letters come out in the fixed order R, H, A, whatever order the input text uses: "AHR"
    // becomes "RHA".
    EXPECT_EQ(FileAttributesText(FileAttributesOf("AHR", true, true, true)), "RHA");
}

// A disk format over an existing one asks first; Yes removes the old format
// group and the file-type items, No leaves everything.
TEST(ComposerDialog, DiskFormatReplacesTheOldOneOnlyWhenConfirmed) {
    // Composes one type, then places it first in file only when PrepareDiskFormatPlacement agrees.
    // It returns the questions asked, so a caller can check both the question and what happened to
    // file.
    auto compose = [](TSpectrumFile& file, TBlockTypeId type, TPromptAnswer answer) {
        TComposerModel model;
        EXPECT_TRUE(model.SelectType(type));
        // The image file format row is set to "1" only for types that have that row.
        if (model.FindRow("image file format") >= 0)
            EXPECT_TRUE(model.SetValue(model.FindRow("image file format"), "1"));
        TSpectrumFile composed;
        TFixedPrompt prompt(answer);
        EXPECT_TRUE(model.Compose(composed, prompt));
        EXPECT_TRUE(ComposesDiskFormat(type));
        // When the answer is No, preparation returns false, and file must stay exactly as it was.
        if (!PrepareDiskFormatPlacement(file, prompt)) return prompt.questions;
        PlaceComposedBlocks(file, composed, TComposerResult::AddFirst, -1);
        return prompt.questions;
    };
    TSpectrumFile file;
    // The first disk format goes into an empty file, so nothing is asked.
    EXPECT_EQ(compose(file, btUnused152, TPromptAnswer::Yes), "");
    file.AddItem(btText, false, {"kept"});
    const std::string before = Blocks(file);
    EXPECT_EQ(compose(file, btUnused153, TPromptAnswer::No),
              std::string(kReplaceDiskFormatQuestion) + "\n");
    EXPECT_EQ(Blocks(file), before);
    // With Yes, the old format group is replaced. The kept text item ends up last at index 8 of 9,
    // and a file-type item comes first.
    EXPECT_EQ(compose(file, btUnused153, TPromptAnswer::Yes),
              std::string(kReplaceDiskFormatQuestion) + "\n");
    ASSERT_EQ(file.Count(), 9);
    EXPECT_EQ(file.GetBlockType(0), btFileType);
    EXPECT_EQ(file.GetBlockValues(3).values.at(0), "80");
    EXPECT_EQ(file.GetBlockType(8), btText);
    // A tape program header does not compose a disk format, so it never reaches this question.
    EXPECT_FALSE(ComposesDiskFormat(btProgramHeader));
}

// The turbo addition joins the block it is connected to; Connect does not
// enter the recently used list.
TEST(ComposerDialog, AppendTurboBlockJoinsTheSelectedGroup) {
    TSpectrumFile file;
    // The data block is item 0, with a pause of 1000. It is followed by an unrelated text item,
    // whose numbering shows what the placement did.
    file.AddDataBlock(btStandardData, false, Pattern(10), 1000);
    file.AddItem(btText, false, {"next"});
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btTurboDataAddition));
    // This type offers only the Connect placement.
    EXPECT_EQ(model.OfferedButtons(), kPlaceConnect);
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(model.Compose(composed, prompt));
    // PlaceResult returns the index of the placed block. With item 0 selected it lands at 1,
    // directly after the block it connects to.
    EXPECT_EQ(model.PlaceResult(file, composed, TComposerResult::Connect, 0), 1);
    ASSERT_EQ(file.Count(), 3);
    EXPECT_EQ(file.GetBlockType(1), btTurboDataAddition);
    // The addition shares the block number of the data block, and the text item after it keeps the
    // next number.
    EXPECT_EQ(file.GetBlockNumber(1), file.GetBlockNumber(0));
    EXPECT_EQ(file.GetBlockNumber(2), file.GetBlockNumber(0) + 1);
    TRecentComposerTypes recent;
    // Connect placements are not recorded, so the list stays empty.
    recent.Note(btTurboDataAddition, TComposerResult::Connect);
    EXPECT_TRUE(recent.Types().empty());
}

} // namespace
namespace {

TEST(ComposerDialog, DataSizeQuestions) {
    // A null question means the question text is not checked. An empty one means no question is
    // expected. taken is what TakeData must return, and kept is the data size that must result
    // when it accepts.
    struct TCase {
        TBlockTypeId type;
        std::size_t size;
        TPromptAnswer answer;
        const char* question;
        bool taken;
        std::size_t kept;
    } cases[] = {
        {btBifrostCtile, 64, TPromptAnswer::Yes, "", true, 64},
        {btBifrostCtile, 10, TPromptAnswer::Yes,
         "The new block size 10 is unequal to the usual\nvalue of 64 bytes. Do you want to adjust "
         "the block size?",
         true, 64},
        {btBifrostCtile, 10, TPromptAnswer::No, nullptr, true, 10},
        {btBifrostCtile, 10, TPromptAnswer::Cancel, nullptr, false, 64},
        {btScreenWithBorder, 6000, TPromptAnswer::Yes,
         "The new block size 6000 is unequal to the usual\nvalue of 6912 bytes. Do you want to "
         "adjust the block size?",
         true, 6912},
        {btStandardData, 70000, TPromptAnswer::Yes,
         "The new block size 70000 exceeds the maximum\nvalue of 65535 bytes. Do you want to "
         "truncate the new data block?",
         true, 65535},
        {btStandardData, 70000, TPromptAnswer::No, nullptr, false, 0},
        {btStandardData, 300, TPromptAnswer::Yes, "", true, 300},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " " + std::to_string(c.size));
        TComposerModel model;
        ASSERT_TRUE(model.SelectType(c.type));
        // The size before TakeData is kept so a refusal can be shown to leave the data untouched.
        const std::size_t before = model.Data().size();
        if (c.question) EXPECT_EQ(model.DataSizeQuestion(c.size), c.question);
        TFixedPrompt prompt(c.answer);
        EXPECT_EQ(model.TakeData(Pattern(c.size), prompt), c.taken);
        EXPECT_EQ(model.Data().size(), c.taken ? c.kept : before);
    }
}

} // namespace
