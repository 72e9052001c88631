// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composermodel.h"

#include "formats/basic/basiclister.h"
#include "formats/builders/mgtheaderbuilders.h"
#include "formats/builders/plus3headerbuilders.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "formats/builders/trdosheaderbuilders.h"
#include "formats/disk/dsktestutil.h"
#include "formats/disk/trdostestutil.h"
#include "formats/loadsave.h"
#include "formats/picture/rgbaimage.h"
#include "formats/picture/ulapalette.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using TValues = std::vector<std::pair<std::string, std::string>>;

// Adds the seven geometry items an MGT image needs ahead of any file. Every item except the first
// is added with the flag set to true.
void AddMgtGeometry(TSpectrumFile& file) {
    file.AddItem(btDiskFormatType, false, {"MGT (double-sided, 80 tracks)"});
    file.AddItem(btDiskFormatSides, true, {2});
    file.AddItem(btDiskFormatTracks, true, {80});
    file.AddItem(btDiskFormatSectors, true, {10, 512});
    file.AddItem(btDiskSpecificationBlocks, true, {512, 1600});
    file.AddItem(btDiskSpecificationReserved, true, {20480, 4});
    file.AddItem(btDiskSpecificationFat, true, {20480, 80});
}

TByteBuffer Pattern(std::size_t size) {
    TByteBuffer bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// Composes a type with the values given by label and places it with result.
void ComposeInto(TSpectrumFile& file, TBlockTypeId type, const TValues& values,
                 TComposerResult result, const TByteBuffer* data = nullptr, int selected = -1) {
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(type));
    for (const auto& [label, text] : values) {
        int row = model.FindRow(label);
        ASSERT_GE(row, 0) << label;
        ASSERT_TRUE(model.SetValue(row, text)) << label;
    }
    if (data) model.SetData(*data);
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(model.Compose(composed, prompt)) << prompt.messages;
    EXPECT_EQ(prompt.messages, "");
    // A negative return from PlaceComposedBlocks counts as failure.
    EXPECT_GE(PlaceComposedBlocks(file, composed, result, selected), 0);
    // Placing moves the blocks out of composed, so it must be empty afterwards.
    EXPECT_EQ(composed.Count(), 0);
}

// Gives each block's record, then its data bytes as raw characters, one line per block from index
// from on. Comparing from the first content index leaves out the geometry items.
std::string Blocks(const TSpectrumFile& file, int from = 0) {
    std::string text;
    for (int i = from; i < file.Count(); ++i) {
        text += file.GetBlockRecord(i);
        TByteBuffer data = file.GetBlockDataCopy(i);
        text += "|" + std::string(data.begin(), data.end()) + "\n";
    }
    return text;
}

// One family case: the family name used to choose geometry and reader, the header type with its
// row texts, the body length, and a builder call that must give the same header.
struct TFamilyCase {
    const char* family;
    TBlockTypeId header;
    TValues values;
    int dataLength;
    // The same header made by its builder.
    std::function<bool(TSpectrumFile&)> expected;
};

// A header and its data composed from the rows equal what the builders make,
// and the disk and tape writers take them and their readers give them back.
class ComposerFamilies : public ::testing::TestWithParam<TFamilyCase> {};

TEST_P(ComposerFamilies, HeaderAndDataMatchTheBuildersAndReadBack) {
    const TFamilyCase& c = GetParam();
    const std::string family = c.family;
    // Both the composed and the expected file get the same geometry first, so their content starts
    // at the same index.
    auto geometry = [&](TSpectrumFile& file) {
        if (family == "dsk") dsktest::NewDiskList(file);
        if (family == "trd") trdostest::AddTrdGeometry(file);
        if (family == "mgt") AddMgtGeometry(file);
    };
    // Every family except "tap" is a disk family.
    const bool disk = family != "tap";
    TByteBuffer data = Pattern(static_cast<std::size_t>(c.dataLength));

    TSpectrumFile composed;
    geometry(composed);
    const int firstContent = composed.Count();
    ComposeInto(composed, c.header, c.values, TComposerResult::Add);
    // On a disk the body belongs to its header's group.
    ComposeInto(composed, btStandardData, {{"pause in ms", disk ? "" : "1000"}},
                disk ? TComposerResult::Connect : TComposerResult::Add, &data,
                composed.Count() - 1);

    TSpectrumFile expected;
    geometry(expected);
    ASSERT_TRUE(c.expected(expected));
    // The expected body mirrors that choice: on a disk it is flagged and has pause -1, and on tape
    // it has 1000.
    expected.AddDataBlock(btStandardData, disk, data, disk ? -1 : 1000);
    EXPECT_EQ(Blocks(composed, firstContent), Blocks(expected, firstContent));

    TSpectrumFile read;
    // Each family is written by its own writer and read back by the matching reader. Tape and MGT
    // go through the generic save and load, and must keep their file type.
    if (family == "dsk") {
        dsktest::LoadDsk(read, dsktest::SaveDsk(composed));
    } else if (family == "trd") {
        trdostest::Read(read, ftTrd, trdostest::Write(composed, ftTrd));
    } else {
        TFixedPrompt prompt(TPromptAnswer::Yes);
        const TFileTypeId type = family == "tap" ? ftTap : ftMgt;
        const char* name = family == "tap" ? "x.tap" : "x.mgt";
        TSaveOutcome saved = SaveAsFileType(composed, name, type, prompt);
        ASSERT_EQ(saved.type, type) << saved.message;
        ASSERT_EQ(LoadFile(read, saved.bytes, name, TLoadOptions{}).type, type);
    }
    // Finds the first block of the header type in what was read back. The data must follow
    // directly after it, and its name and info must match the composed header.
    int header = -1;
    for (int i = 0; i < read.Count() && header < 0; ++i)
        if (read.GetBlockType(i) == c.header) header = i;
    ASSERT_GE(header, 0) << Blocks(read);
    EXPECT_EQ(read.GetBlockName(header), composed.GetBlockName(firstContent));
    EXPECT_EQ(read.GetBlockInfo(header), composed.GetBlockInfo(firstContent));
    EXPECT_EQ(read.GetBlockDataCopy(header + 1), data);
}

INSTANTIATE_TEST_SUITE_P(
    Composer, ComposerFamilies,
    ::testing::Values(
        TFamilyCase{
            "tap",
            btCodeHeader,
            {{"code name", "game"}, {"start address", "32768"}, {"code length", "300"}},
            300,
            [](TSpectrumFile& f) { return AddTapeCodeHeader(f, 32768, 300, -1, "game      "); }},
        TFamilyCase{"tap",
                    btProgramLineHeader,
                    {{"program name", "run"},
                     {"program length", "40"},
                     {"autostart line", "10"},
                     {"pause in ms", "500"}},
                    40,
                    [](TSpectrumFile& f) {
                        return AddTapeProgramLineHeader(f, 40, 0, 500, "run       ", 10);
                    }},
        TFamilyCase{
            "dsk",
            btPlus3CodeHeader,
            {{"code name", "game.bin"}, {"start address", "40000"}, {"code length", "1234"}},
            1234,
            [](TSpectrumFile& f) {
                return AddPlus3CodeHeader(f, 40000, 1234, "GAME    .BIN", "...");
            }},
        TFamilyCase{
            "trd",
            btTrDosNumberArrayHeader,
            {{"data name", "nums"}, {"variable name", "n"}, {"data length", "30"}},
            30,
            [](TSpectrumFile& f) { return AddTrdosNumberArrayHeader(f, "N()", 30, "nums    "); }},
        TFamilyCase{"mgt",
                    btMgtCodeHeader,
                    {{"code name", "mcode"}, {"start address", "32768"}, {"code length", "2000"}},
                    2000,
                    [](TSpectrumFile& f) {
                        return AddMgtCodeHeader(f, 32768, 2000, 0, {"mcode", ".."});
                    }}),
    [](const ::testing::TestParamInfo<TFamilyCase>& info) {
        // Names each instance by its family and position, such as "tap0" or "mgt4".
        return std::string(info.param.family) + std::to_string(info.index);
    });

TEST(ComposerValues, NormalisationCases) {
    struct TCase {
        TValueKind kind;
        const char* text;
        const char* normalised;
    } cases[] = {
        {vkAdr, "70000", "7000"},
        {vkAdr, "", "0"},
        {vkPause, "", ""},
        {vkAdr, "12a34", "1234"},
        {vkLine, "99999", "9999"},
        {vkFinalBits, "0", "1"},
        {vkTrdExtent, "-1", "-1"},
        {vkByte, "-5", "5"},
        {vkBlock, "7", "0007"},
        {vkHexByte, "a7f", "A7"},
        {vkNumberArrayVar, "x", "X()"},
        {vkCharArrayVar, "1", "A$()"},
        {vkName, "abc", "abc       "},
        {vkName, "a name too long", "a name too"},
        {vkDskName, "game.bin", "GAME    .BIN"},
        {vkDskName, "noext", "NOEXT   .   "},
        {vkDskName, "a.b.c", "A       .BC "},
        {vkTrdName, "x", "x       "},
        {vkSequence255, "300", "30"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(ValueKindName(c.kind)) + " " + c.text);
        EXPECT_EQ(NormaliseValueText(c.kind, c.text), c.normalised);
    }
    // The third argument caps the length for free text, so "abcdef" becomes "abcd".
    EXPECT_EQ(NormaliseValueText(vkText, "abcdef", 4), "abcd");
    EXPECT_EQ(DefaultValueText(vkBlock), "0001");
    EXPECT_EQ(DefaultValueText(vkHeadType), "3");
    EXPECT_EQ(DefaultValueText(vkDskAttr), "...");
}

TEST(ComposerModel, RowsDefaultsRepeatGroupAndDataLength) {
    TComposerModel model;
    // A call block starts with two rows. Setting the count to 3 grows it to one count row plus
    // three block rows, and each new block row defaults to "0001".
    ASSERT_TRUE(model.SelectType(btCallBlock));
    ASSERT_EQ(model.RowCount(), 2);
    ASSERT_TRUE(model.SetValue(0, "3"));
    std::vector<std::string> captions;
    for (const TComposerRow& row : model.Rows())
        captions.push_back(row.caption);
    EXPECT_EQ(captions,
              (std::vector<std::string>{"count:", "block no #1:", "block no #2:", "block no #3:"}));
    EXPECT_EQ(model.Value(3), "0001");

    ASSERT_TRUE(model.SelectType(btTurboDataAddition));
    EXPECT_EQ(model.Value(model.FindRow("pilot tone pulses")), "8063");
    EXPECT_EQ(model.OfferedButtons(), kPlaceConnect);
    EXPECT_FALSE(model.HasMemoryEditor());

    // The first row of this type is read-only, so SetValue refuses it.
    ASSERT_TRUE(model.SelectType(btUnused168));
    EXPECT_EQ(model.OfferedButtons(), kPlaceAddFirst);
    EXPECT_TRUE(model.Rows()[0].readOnly);
    EXPECT_FALSE(model.SetValue(0, "1"));

    ASSERT_TRUE(model.SelectType(btStandardData));
    // Setting the length row to 10 resizes the data to 10 bytes.
    ASSERT_TRUE(model.SetValue(0, "10"));
    EXPECT_EQ(model.Data().size(), 10u);
    // Data over 65535 bytes is cut to 65535, and the length row follows the new size.
    model.SetData(TByteBuffer(70000, 1));
    EXPECT_EQ(model.Data().size(), 65535u);
    EXPECT_EQ(model.Value(0), "65535");
    EXPECT_EQ(model.OfferedButtons(), kPlaceAdd | kPlaceInsert);
    // In edit mode, no placement buttons are offered.
    model.SetEditMode(true);
    EXPECT_EQ(model.OfferedButtons(), 0);
}

TEST(ComposerModel, PaletteBytesLiveInTheMemoryEditor) {
    // The palette is shared state, so it is reset before use and again at the end. Otherwise the
    // colour set here would leak into other tests.
    TULAColorPalette& shared = SharedPalette();
    shared.ResetToDefault();
    shared.SetColor(true, true, false, 3, PackRgb(96, 224, 128)); // entry 51
    const TUlaPlusBytes current = shared.ExportUlaPlusBytes();
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btUlaPlusPalette));
    EXPECT_TRUE(model.HasMemoryEditor());
    EXPECT_TRUE(model.CanReadFile());
    // A new palette starts as the palette in use, not as 64 black entries.
    EXPECT_EQ(model.Data(), TByteBuffer(current.begin(), current.end()));
    // Too few bytes are filled from it, too many cut; the size is never asked about.
    EXPECT_EQ(model.DataSizeQuestion(3), "");
    // With three bytes given, those bytes stay at the start, and the other 61 are taken from the
    // palette in use.
    model.SetData(TByteBuffer{1, 2, 3});
    ASSERT_EQ(model.Data().size(), 64u);
    EXPECT_EQ(model.Data()[2], 3);
    EXPECT_EQ(model.Data()[3], current[3]);
    EXPECT_EQ(model.Data()[51], current[51]);
    // 65 bytes are cut to the first 64.
    model.SetData(TByteBuffer(65, 9));
    EXPECT_EQ(model.Data(), TByteBuffer(64, 9));
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(model.Compose(composed, prompt)) << prompt.messages;
    EXPECT_EQ(composed.GetBlockDataCopy(0), TByteBuffer(64, 9));
    shared.ResetToDefault();
    // Types without a data source or palette keep the editor off.
    ASSERT_TRUE(model.SelectType(btCodeHeader));
    EXPECT_FALSE(model.HasMemoryEditor());
}

// The type is refused while it has no data, with the same data-length message the dialog test
// expects.
TEST(ComposerModel, CodeInRemLineAndItsRefusal) {
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btUnused275));
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    EXPECT_FALSE(model.Compose(composed, prompt));
    EXPECT_EQ(prompt.messages, std::string(kDataLengthRangeMessage) + "\n");
    EXPECT_EQ(composed.Count(), 0);

    model.SetData({0xF3, 0xC9});
    ASSERT_TRUE(model.SetValue(model.FindRow("line number"), "1"));
    ASSERT_TRUE(model.Compose(composed, prompt));
    ASSERT_EQ(composed.Count(), 2);
    EXPECT_EQ(composed.GetBlockType(0), btProgramHeader);
    EXPECT_EQ(composed.GetBlockType(1), btProgramSection);
    // The body holds line number 1 stored high byte first as 0,1, then length 4 stored low byte
    // first. The length counts the byte 234, the two code bytes and the closing 13.
    EXPECT_EQ(composed.GetBlockDataCopy(1), (TByteBuffer{0, 1, 4, 0, 234, 0xF3, 0xC9, 13}));

    // With "build header" set to 0, only the program body is composed.
    ASSERT_TRUE(model.SetValue(model.FindRow("build header"), "0"));
    ASSERT_TRUE(model.Compose(composed, prompt));
    ASSERT_EQ(composed.Count(), 1);
}

TEST(ComposerModel, CodeInDataLines) {
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btUnused276));
    TByteBuffer data(250);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    model.SetData(data);
    ASSERT_TRUE(model.SetValue(model.FindRow("line step"), "10"));
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(model.Compose(composed, prompt)) << prompt.messages;
    ASSERT_EQ(composed.Count(), 2);
    // The listing right-aligns line numbers; the lines are compared without that.
    auto listed = [&] {
        // The listing is made from the body, which is block 1, the block after the header.
        std::vector<std::string> lines = ListBasicProgram(composed.GetBlockData(1), 1);
        for (std::string& line : lines)
            line.erase(0, line.find_first_not_of(' '));
        return lines;
    };
    std::vector<std::string> listing = listed();
    ASSERT_EQ(listing.size(), 3u);
    EXPECT_TRUE(listing[0].starts_with("10 DATA 0,1,2,")) << listing[0];
    EXPECT_TRUE(listing[1].starts_with("20 DATA 100,")) << listing[1];
    EXPECT_TRUE(listing[2].starts_with("30 DATA 200,")) << listing[2];
    EXPECT_TRUE(listing[2].ends_with(",249")) << listing[2];
    EXPECT_EQ(std::count(listing[2].begin(), listing[2].end(), ','), 49);

    struct TCase {
        const char* output;
        const char* expected;
    } outputs[] = {{"1", "10 DATA VAL \"0\",VAL \"1\",VAL \"2\",VAL \"3\""},
                   {"2", "10 DATA PI-PI,SGN PI,VAL \"2\",INT PI"},
                   {"3", "10 DATA \"00010203\""}};
    model.SetData({0, 1, 2, 3});
    for (const TCase& c : outputs) {
        ASSERT_TRUE(model.SetValue(model.FindRow("output type"), c.output));
        ASSERT_TRUE(model.Compose(composed, prompt)) << prompt.messages;
        EXPECT_EQ(listed().at(0), c.expected);
    }

    struct TRefusal {
        const char* row;
        const char* value;
        const char* message;
    } refusals[] = {{"line step", "0", kStepValueMessage},
                    {"bytes per line", "0", kBytesPerLineMessage},
                    {"start line number", "9999", kEndLineMessage}};
    model.SetData(TByteBuffer(250, 7));
    for (const TRefusal& r : refusals) {
        SCOPED_TRACE(r.row);
        TComposerModel refused;
        ASSERT_TRUE(refused.SelectType(btUnused276));
        refused.SetData(TByteBuffer(250, 7));
        ASSERT_TRUE(refused.SetValue(refused.FindRow(r.row), r.value));
        TFixedPrompt answers(TPromptAnswer::Yes);
        EXPECT_FALSE(refused.Compose(composed, answers));
        EXPECT_EQ(answers.messages, std::string(r.message) + "\n");
        EXPECT_EQ(composed.Count(), 0);
    }
}

TEST(ComposerModel, PlacementModes) {
    auto file = [] {
        auto f = std::make_unique<TSpectrumFile>();
        f->AddItem(btText, false, {"one"});
        f->AddItem(btText, false, {"two"});
        // The flag is cleared so that Modified() below shows each placement marks the file as
        // changed.
        f->SetModified(false);
        return f;
    };
    auto place = [](TSpectrumFile& f, TComposerResult result, int selected) {
        TSpectrumFile composed;
        composed.AddItem(btText, false, {"new"});
        return PlaceComposedBlocks(f, composed, result, selected);
    };
    auto names = [](const TSpectrumFile& f) {
        std::string text;
        for (int i = 0; i < f.Count(); ++i)
            text +=
                f.GetBlockValues(i).values.at(0) + ":" + std::to_string(f.GetBlockNumber(i)) + " ";
        return text;
    };
    struct TCase {
        TComposerResult result;
        int selected;
        const char* expected;
    } cases[] = {
        {TComposerResult::Add, 0, "one:1 two:2 new:3 "},
        {TComposerResult::Insert, 1, "one:1 new:2 two:3 "},
        {TComposerResult::Insert, -1, "one:1 two:2 new:3 "},
        {TComposerResult::AddFirst, 1, "new:1 one:2 two:3 "},
        {TComposerResult::Connect, 0, "one:1 new:1 two:2 "},
        {TComposerResult::Ok, 1, "one:1 new:2 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        std::unique_ptr<TSpectrumFile> f = file();
        EXPECT_GE(place(*f, c.result, c.selected), 0);
        EXPECT_EQ(names(*f), c.expected);
        EXPECT_TRUE(f->Modified());
    }
}

// Every type of the table gets its rows from its descriptor, and composing it
// from the defaults either builds blocks or says why not, leaving nothing.
TEST(ComposerModel, EveryTypeComposesFromDefaultsOrSaysWhy) {
    int built = 0;
    for (const TComposableBlockType& type : ComposableBlockTypes()) {
        SCOPED_TRACE(type.title);
        TComposerModel model;
        ASSERT_TRUE(model.SelectComposable(type));
        for (const TComposerRow& row : model.Rows()) {
            if (row.readOnly) continue;
            // Every default row text must already be in normalised form; otherwise editing the
            // first row would silently change other defaults.
            EXPECT_EQ(NormaliseValueText(row.kind, row.text, row.maxLength), row.text)
                << row.caption;
        }
        TSpectrumFile composed;
        TFixedPrompt prompt(TPromptAnswer::Yes);
        // A refusal must show a message and leave the target empty.
        if (model.Compose(composed, prompt)) {
            EXPECT_GT(composed.Count(), 0);
            ++built;
        } else {
            EXPECT_NE(prompt.messages, "");
            EXPECT_EQ(composed.Count(), 0);
        }
    }
    // Headers of the four families, data blocks, control items and loaders.
    EXPECT_GE(built, 60);
}

TEST(ComposerModel, RecentlyUsedList) {
    TRecentComposerTypes recent;
    // Noting 17 types keeps only kMaxRecentTypes, with the latest at the front. The back is type
    // 1, so type 0 was dropped and the cap here is 16.
    for (int i = 0; i < 17; ++i)
        recent.Note(ComposableBlockTypes()[static_cast<std::size_t>(i)].blockType,
                    TComposerResult::Add);
    ASSERT_EQ(recent.Types().size(), TRecentComposerTypes::kMaxRecentTypes);
    EXPECT_EQ(recent.Types().front(), ComposableBlockTypes()[16].blockType);
    EXPECT_EQ(recent.Types().back(), ComposableBlockTypes()[1].blockType);
    // Noting a type that is already listed moves it to the front without growing the list. The
    // Connect noted afterwards changes nothing.
    recent.Note(ComposableBlockTypes()[5].blockType, TComposerResult::Insert);
    EXPECT_EQ(recent.Types().front(), ComposableBlockTypes()[5].blockType);
    EXPECT_EQ(recent.Types().size(), TRecentComposerTypes::kMaxRecentTypes);
    recent.Note(btTurboDataAddition, TComposerResult::Connect);
    EXPECT_EQ(recent.Types().front(), ComposableBlockTypes()[5].blockType);
}

} // namespace
