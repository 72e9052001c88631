// SPDX-License-Identifier: GPL-3.0-or-later
// Every composable type composed from its default values (plus data where a
// type needs some), read back through the file format that stores it, and
// edited again through LoadBlock.

#include "editors/composermodel.h"

#include "editors/composer/pulsetexts.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "formats/loadsave.h"
#include "formats/snapshot/rampages.h"
#include "formats/snapshot/snapshotregisters.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using TValues = std::vector<std::pair<std::string, std::string>>;

TByteBuffer Pattern(std::size_t size, int seed = 3) {
    TByteBuffer bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed));
    return bytes;
}

// The records and bytes of blocks from..to, with each block's number given as
// its step from the block before (0: same group), so lists numbered from
// different starts compare equal.
std::string Blocks(const TSpectrumFile& file, int from = 0, int to = -1) {
    if (to < 0) to = file.Count() - 1;
    std::string text;
    for (int i = from; i <= to; ++i) {
        std::string record = file.GetBlockRecord(i);
        std::string fields;
        for (int field = 1; field <= kRecordFieldCount; ++field) {
            if (field == rfNumber)
                fields +=
                    i > from && file.GetBlockNumber(i) == file.GetBlockNumber(i - 1) ? "=" : "+";
            else
                fields += std::string(RecordField(record, field));
            fields += '|';
        }
        // The bytes by size and hash, so a difference shows without printing them.
        TByteBuffer data = file.GetBlockDataCopy(i);
        text += fields + std::to_string(data.size()) + ":" +
                std::to_string(std::hash<std::string>{}(std::string(data.begin(), data.end()))) +
                "\n";
    }
    return text;
}

// What a case needs beyond the defaults, and the file type whose writer and
// reader must give the composed blocks back unchanged (ftNone: none).
struct TTypeCase {
    TValues values;
    std::size_t dataSize = 0;
    TFileTypeId readBack = ftNone;
    bool connect = false; // a timing addition: composed onto a data block
};

const std::map<TBlockTypeId, TTypeCase>& Cases() {
    static const std::map<TBlockTypeId, TTypeCase> cases = {
        {btTrDosProgramLineHeader, {{{"autostart line", "10"}}}},
        {btPureDataAddition, {{}, 0, ftTzx, true}},
        {btTurboDataAddition, {{}, 0, ftTzx, true}},
        {btPureTone, {{{"pulses count", "100"}, {"T-state length", "2168"}}, 0, ftTzx}},
        {btPulseTextSequence, {{{"pulse sequence", "667, 735 *2"}}, 0, ftTzx}},
        {btDirectRecording, {{{"pause in ms", "100"}}, 40, ftTzx}},
        {btUnused256,
         {{{"pilot/sync symbols", "#0: Pol.:Opposite as current; Pulses:2168\r\n"
                                  "#1: Pol.:Opposite as current; Pulses:667, 735"},
           {"pilot/sync stream", "#0 *3223, #1"},
           {"data symbols", "#0: Pol.:Opposite as current; Pulses:855, 855\r\n"
                            "#1: Pol.:Opposite as current; Pulses:1710, 1710"},
           {"pause in ms", "1000"}},
          20,
          ftTzx}},
        {btPilotSyncSymbol, {{{"pulses #1", "2168"}}}},
        {btMgtAutostartCodeHeader, {{{"autorun address", "32768"}}}},
        {btMgtAutostartScreenHeader, {{{"autorun address", "32768"}}}},
        {btDataSymbol,
         {{{"count of symbols", "2"}, {"pulses #1", "855, 855"}, {"pulses #2", "1710, 1710"}}}},
        {btTapePause, {{{"delay in ms", "500"}}, 0, ftTzx}},
        {btStopTape, {{}, 0, ftTzx}},
        {btStopTapeIn48k, {{}, 0, ftTzx}},
        {btJumpToBlock, {{{"block no", "3"}}, 0, ftTzx}},
        {btLoop, {{{"loop count", "3"}}, 0, ftTzx}},
        {btLoopEnd, {{}, 0, ftTzx}},
        {btCallBlock, {{{"count", "2"}, {"block no #1", "3"}, {"block no #2", "5"}}, 0, ftTzx}},
        {btReturn, {{}, 0, ftTzx}},
        {btSelectBlock,
         {{{"count", "2"},
           {"block no #1", "3"},
           {"title #1", "one"},
           {"block no #2", "4"},
           {"title #2", "two"}},
          0,
          ftTzx}},
        {btGroupStart, {{{"description", "start"}}, 0, ftTzx}},
        {btGroupEnd, {{}, 0, ftTzx}},
        {btText, {{{"text", "hello"}}, 0, ftTzx}},
        {btMessage, {{{"text", "line"}, {"display time in seconds", "5"}}, 0, ftTzx}},
        {btArchiveInfo,
         {{{"count", "3"},
           {"description #1", "Game"},
           {"class #2", "3"},
           {"description #2", "Someone"},
           {"class #3", "11"},
           {"description #3", "note"}},
          0,
          ftTzx}},
        {btHardwareInfo,
         {{{"count", "2"},
           {"hardware ID #1", "1"},
           {"hardware type #2", "3"},
           {"run ability #2", "2"}},
          0,
          ftTzx}},
        {btCustomInfo, {{{"identification", "Extra"}}, 30, ftTzx}},
        {btCswRecording, {{{"pause in ms", "0"}}, 0, ftTzx}},
        {btSetSignalLevel, {{{"signal level", "1"}}, 0, ftTzx}},
        {btLevelPause, {{{"delay in ms", "100"}, {"signal level", "1"}}, 0, ftPzx}},
        {btPulseDataStream, {{}, 16, ftPzx}},
        {btBrowsePoint, {{{"description", "here"}}, 0, ftPzx}},
        {btDescription, {{{"description", "a tape"}}}},
        {btMsxHeader, {{{"header name", "game"}}, 0, ftTzx}},
        {btMsxData, {{}, 30, ftTzx}},
        {btKcsCustom, {{{"pause in ms", "100"}}, 30, ftTzx}},
        {btMetaBlock, {{{"description", "meta"}}, 10}},
        {btUlaPlusPalette, {{}, 64}},
        {btBifrostCtile, {{}, 64}},
        {btNirvanaBtile, {{}, 48}},
        {btNirvanaWtile, {{}, 72}},
        {btScreenWithBorder, {{}, 6912}},
        {btSnapshotData, {{}, 49179}},
        {btOldQuillpadText, {{}, 20}},
        {btPictureData, {{}, 20}},
        {btUnused275, {{}, 20}},
        {btUnused276, {{}, 20}},
        {btUnused152, {{{"image file format", "1"}}}},
        {btUnused153, {{{"image file format", "2"}}}},
        {btUnused157, {{{"image file format", "1"}}}},
        {btUnused158, {{{"image file format", "2"}}}},
        {btPokeTrainerList,
         {{{"general description", "Cheats"},
           {"count of trainers", "2"},
           {"trainer description #1", "Lives"},
           {"pokes list #1", "POKE 40000,0; RAM:?; Old:3\r\nPOKE 40001,?; RAM:5; Old:?"},
           {"trainer description #2", "Time"},
           {"pokes list #2", "POKE 41000,201; RAM:0; Old:200"}}}},
        {btTrainerPoke, {{{"count of POKEs", "2"}, {"POKE address #2", "32768"}}}},
        {btRegisters, {{{"a register", "12"}, {"pc register", "32768"}, {"interrupt mode", "2"}}}},
        {btPort7FFD, {{{"OUT 7FFDh value", "23"}}}},
    };
    return cases;
}

// Blocks whose texts are the types' own default ones need data to be more than empty.
std::size_t DefaultDataSize(const TComposerModel& model) {
    for (const TComposerRow& row : model.Rows())
        if (DataLengthMaximum(row.kind) > 0 && row.kind != vkUlaBytes) return 100;
    return 0;
}

struct TComposed {
    bool ok = false;
    std::string messages;
};

TComposed ComposeCase(const TComposableBlockType& type, const TTypeCase& c, TSpectrumFile& out) {
    TComposerModel model;
    EXPECT_TRUE(model.SelectComposable(type));
    for (const auto& [label, text] : c.values) {
        int row = model.FindRow(label);
        EXPECT_GE(row, 0) << label;
        EXPECT_TRUE(model.SetValue(row, text)) << label;
    }
    const std::size_t size = c.dataSize ? c.dataSize : DefaultDataSize(model);
    if (size) model.SetData(Pattern(size));
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TComposed composed;
    composed.ok = model.Compose(out, prompt);
    composed.messages = prompt.messages;
    return composed;
}

// Composing, placing and editing every composable type: the table test.
TEST(ComposerBuilders, EveryTypeComposesReadsBackAndEditsUnchanged) {
    int composedTypes = 0, readBackTypes = 0, editedTypes = 0;
    std::set<TBlockTypeId> notEditable;
    for (const TComposableBlockType& type : ComposableBlockTypes()) {
        SCOPED_TRACE(std::string(type.title) + " (" +
                     std::to_string(static_cast<int>(type.blockType)) + ")");
        auto found = Cases().find(type.blockType);
        const TTypeCase c = found == Cases().end() ? TTypeCase{} : found->second;
        TSpectrumFile composed;
        TComposed result = ComposeCase(type, c, composed);
        if (!UnbuildableTypeMessage(type.blockType).empty()) {
            // Listed, and saying why it cannot be built.
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.messages, std::string(kBetaBasicLoaderMessage) + "\n");
            continue;
        }
        if (type.blockType == btMgtSnp48Header || type.blockType == btMgtSp128Header) {
            // Without a snapshot file chosen there is nothing to build from (see below).
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.messages, "You must select a snapshot file as data source!\n");
            continue;
        }
        EXPECT_TRUE(result.ok) << result.messages;
        EXPECT_EQ(result.messages, "");
        if (!result.ok || composed.Count() == 0) continue;
        ++composedTypes;

        // Through the writer and reader of the format that stores the type.
        if (c.readBack != ftNone) {
            // Numbered as the reader numbers it, behind its two information items,
            // so that block numbers in jumps and calls mean the same blocks.
            TSpectrumFile list;
            list.AddFileInfoItems("Tape files", {"tzx"}, "00000000", true, 0);
            const int first = list.Count();
            TSpectrumFile copy;
            ComposeCase(type, c, copy);
            if (c.connect) {
                list.AddDataBlock(btStandardData, false, Pattern(20, 0xFF), 1000);
                PlaceComposedBlocks(list, copy, TComposerResult::Connect, first);
            } else {
                PlaceComposedBlocks(list, copy, TComposerResult::Add, -1);
            }
            TFixedPrompt prompt(TPromptAnswer::No);
            const std::string name = c.readBack == ftPzx ? "x.pzx" : "x.tzx";
            TSaveOutcome saved = SaveAsFileType(list, name, c.readBack, prompt);
            EXPECT_EQ(saved.type, c.readBack) << saved.message << prompt.questions;
            TSpectrumFile read;
            TLoadOptions options;
            options.pzxCompatibility = false;
            EXPECT_EQ(LoadFile(read, saved.bytes, name, options).type, c.readBack);
            int at = 0;
            while (at < read.Count() && read.GetBlockType(at) != list.GetBlockType(first))
                ++at;
            EXPECT_LT(at, read.Count()) << Blocks(read);
            if (at < read.Count()) {
                const int count = list.Count() - first;
                EXPECT_EQ(Blocks(read, at, std::min(read.Count() - 1, at + count - 1)),
                          Blocks(list, first));
                EXPECT_EQ(read.GetBlockNumber(at), list.GetBlockNumber(first));
                ++readBackTypes;
            }
        }

        // Edited again without changes: the same blocks, byte for byte.
        TComposerModel editor;
        if (!editor.LoadBlock(composed, 0)) {
            notEditable.insert(type.blockType);
            continue;
        }
        EXPECT_TRUE(editor.EditMode());
        if (editor.Type()->blockType != type.blockType) {
            // Loaders and code in BASIC lines: their blocks are edited as what they are.
            EXPECT_TRUE(type.blockType == btUnused76 || type.blockType == btUnused77 ||
                        type.blockType == btUnused78 || type.blockType == btUnused79 ||
                        type.blockType == btUnused275 || type.blockType == btUnused276)
                << static_cast<int>(editor.Type()->blockType);
            notEditable.insert(type.blockType);
            continue;
        }
        EXPECT_EQ(editor.EditedFirst(), 0);
        EXPECT_EQ(editor.EditedLast(), composed.Count() - 1);
        TSpectrumFile again;
        TFixedPrompt prompt(TPromptAnswer::Yes);
        EXPECT_TRUE(editor.Compose(again, prompt)) << prompt.messages;
        EXPECT_EQ(Blocks(again), Blocks(composed));
        ++editedTypes;
    }
    EXPECT_EQ(composedTypes, 131); // all but the Beta BASIC loader and the MGT snapshots
    EXPECT_GE(readBackTypes, 30);
    std::string left;
    for (TBlockTypeId type : notEditable)
        left += std::to_string(static_cast<int>(type)) + " ";
    EXPECT_EQ(left, "76 77 78 79 275 276 ");
    EXPECT_EQ(editedTypes, composedTypes - 6);
}

} // namespace

namespace {

// Blocks made by the readers of real and generated files, edited without
// changes: composing them again gives the same blocks, byte for byte.
TEST(ComposerBuilders, EditingReaderMadeBlocksLeavesThemIdentical) {
    int editCount = 0;
    std::set<int> editedTypes;
    for (const char* folder : {"tzx", "pzx", "csw", "tap", "dsk", "trd", "mgt", "sna", "z80"}) {
        std::vector<std::filesystem::path> files = SampleFiles(folder, std::string(".") + folder);
        if (files.size() > 12) files.resize(12);
        for (const std::filesystem::path& path : files) {
            SCOPED_TRACE(path.filename().string());
            TSpectrumFile file, edited;
            TLoadOptions options;
            options.pzxCompatibility = false;
            TByteBuffer bytes = ReadBytes(path);
            if (LoadFile(file, bytes, path.filename().string(), options).type == ftNone) continue;
            LoadFile(edited, bytes, path.filename().string(), options);
            for (int i = 0; i < file.Count(); ++i) {
                TComposerModel model;
                if (!model.LoadBlock(file, i)) continue;
                SCOPED_TRACE(std::to_string(i) + " " + file.GetBlockRecord(i));
                TSpectrumFile again;
                TFixedPrompt prompt(TPromptAnswer::Yes);
                if (file.GetBlockType(i) == btCswRecording && file.GetBlockLength(i) == 0) {
                    // An empty recording is refused as when it is composed new.
                    EXPECT_FALSE(model.Compose(again, prompt));
                    EXPECT_EQ(prompt.messages, "Empty CSW datablock is not allowed!\n");
                    continue;
                }
                ASSERT_TRUE(model.Compose(again, prompt)) << prompt.messages;
                ASSERT_GE(model.EditedFirst(), 0);
                EXPECT_EQ(Blocks(again), Blocks(file, model.EditedFirst(), model.EditedLast()));
                EXPECT_EQ(model.PlaceResult(edited, again, TComposerResult::Ok, i),
                          model.EditedFirst());
                ++editCount;
                editedTypes.insert(static_cast<int>(file.GetBlockType(i)));
                i = std::max(i, model.EditedLast());
            }
            // Placed back over the blocks they came from, the list is as it was.
            EXPECT_EQ(Blocks(edited), Blocks(file));
        }
    }
    EXPECT_GT(editCount, 0) << "no block of any sample was edited";
    EXPECT_GE(editedTypes.size(), 20u);
}

// In edit mode OK replaces only the edited blocks: a disk header keeps the
// data that follows it in its group.
TEST(ComposerBuilders, EditReplacesOnlyTheEditedBlocks) {
    TSpectrumFile file;
    file.AddItem(btText, false, {"before"});
    ASSERT_TRUE(AddTapeCodeHeader(file, 32768, 3, 1000, "code"));
    file.AddDataBlock(btStandardData, true, {1, 2, 3}, 1000);
    file.AddItem(btText, false, {"after"});
    TComposerModel model;
    ASSERT_TRUE(model.LoadBlock(file, 1));
    EXPECT_EQ(model.EditedFirst(), 1);
    EXPECT_EQ(model.EditedLast(), 1);
    EXPECT_EQ(model.Value(model.FindRow("start address")), "32768");
    ASSERT_TRUE(model.SetValue(model.FindRow("start address"), "40000"));
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(model.Compose(composed, prompt));
    EXPECT_EQ(model.PlaceResult(file, composed, TComposerResult::Ok, 1), 1);
    ASSERT_EQ(file.Count(), 4);
    EXPECT_EQ(file.GetBlockName(1), "BYTES \"code\" CODE 40000,3");
    EXPECT_EQ(file.GetBlockType(2), btStandardData);
    EXPECT_EQ(file.GetBlockNumber(2), file.GetBlockNumber(1));
    EXPECT_EQ(file.GetBlockNumber(3), file.GetBlockNumber(1) + 1);
}

// Sister types: a header becomes another header of its family, keeping the
// values of rows with the same label; symbol blocks are edited as generalized data.
TEST(ComposerBuilders, SisterTypesAndEditAs) {
    TSpectrumFile file;
    ASSERT_TRUE(AddTapeCodeHeader(file, 32768, 300, 1000, "code"));
    TComposerModel model;
    ASSERT_TRUE(model.LoadBlock(file, 0));
    std::vector<TBlockTypeId> offered = model.EditTypes();
    EXPECT_EQ(offered, (std::vector<TBlockTypeId>{btCodeHeader, btScreenHeader, btPlus3CodeHeader,
                                                  btPlus3ScreenHeader, btTrDosCodeHeader,
                                                  btTrDosScreenHeader, btMgtCodeHeader,
                                                  btMgtAutostartCodeHeader, btMgtScreenHeader,
                                                  btMgtAutostartScreenHeader}));
    EXPECT_FALSE(model.SelectEditType(btProgramHeader));
    ASSERT_TRUE(model.SelectEditType(btTrDosCodeHeader));
    EXPECT_TRUE(model.EditMode());
    EXPECT_EQ(model.Value(model.FindRow("start address")), "32768");
    EXPECT_EQ(model.Value(model.FindRow("code length")), "300");
    EXPECT_EQ(model.OfferedButtons(), 0);

    TSpectrumFile tape;
    ASSERT_TRUE(AddTapeProgramHeader(tape, 10, 0, 1000, "prog"));
    ASSERT_TRUE(model.LoadBlock(tape, 0));
    EXPECT_EQ(model.EditTypes().size(), 8u);

    TSpectrumFile gdb;
    TComposerModel composer;
    ASSERT_TRUE(composer.SelectType(btUnused256));
    const TTypeCase& c = Cases().at(btUnused256);
    for (const auto& [label, text] : c.values)
        ASSERT_TRUE(composer.SetValue(composer.FindRow(label), text));
    composer.SetData(Pattern(c.dataSize));
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(composer.Compose(gdb, prompt));
    for (int i = 0; i < gdb.Count(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(model.LoadBlock(gdb, i));
        EXPECT_EQ(model.Type()->blockType, btUnused256);
        EXPECT_EQ(model.EditTypes(), std::vector<TBlockTypeId>{btUnused256});
    }
}

} // namespace

namespace {

// An MGT snapshot from a snapshot file: the entry, the registers and the
// memory; written to an MGT image and read back it gives the same memory and
// registers, and editing it without a file rebuilds it from its own blocks.
TEST(ComposerBuilders, MgtSnapshotFromSnapshotFile) {
    std::vector<std::filesystem::path> snapshots = SampleFiles("sna", ".sna");
    REQUIRE_SAMPLES(!snapshots.empty(), "SNA snapshots");
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btMgtSnp48Header));
    ASSERT_TRUE(model.SetValue(model.FindRow("header name"), "snap"));
    ASSERT_TRUE(model.SetValue(model.FindRow("read from snapshot"), snapshots.front().string()));
    TSpectrumFile composed;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    ASSERT_TRUE(model.Compose(composed, prompt)) << prompt.messages;
    ASSERT_GE(composed.Count(), 3);
    EXPECT_EQ(composed.GetBlockType(0), btMgtSnp48Header);
    EXPECT_EQ(composed.GetBlockName(0), "SNP48 \"snap\"");

    TSpectrumFile snapshot;
    TByteBuffer bytes = ReadBytes(snapshots.front());
    ASSERT_EQ(LoadFile(snapshot, bytes, "x.sna", TLoadOptions{}).type, ftSna);
    TCollectedRegisters expected = CollectRegisters(snapshot, 0, snapshot.Count() - 1);

    TSpectrumFile image;
    image.AddItem(btDiskFormatType, false, {"MGT (double-sided, 80 tracks)"});
    image.AddItem(btDiskFormatSides, true, {2});
    image.AddItem(btDiskFormatTracks, true, {80});
    image.AddItem(btDiskFormatSectors, true, {10, 512});
    image.AddItem(btDiskSpecificationBlocks, true, {512, 1600});
    image.AddItem(btDiskSpecificationReserved, true, {20480, 4});
    image.AddItem(btDiskSpecificationFat, true, {20480, 80});
    PlaceComposedBlocks(image, composed, TComposerResult::Add, -1);
    TSaveOutcome saved = SaveAsFileType(image, "x.mgt", ftMgt, prompt);
    ASSERT_EQ(saved.type, ftMgt) << saved.message;
    TSpectrumFile read;
    ASSERT_EQ(LoadFile(read, saved.bytes, "x.mgt", TLoadOptions{}).type, ftMgt);
    const int header = read.FindBlockOfType(0, btMgtSnp48Header);
    ASSERT_GE(header, 0);
    TCollectedRegisters back = CollectRegisters(read, header + 1, read.Count() - 1);
    EXPECT_EQ(back.a, expected.a);
    EXPECT_EQ(back.hl, expected.hl);
    EXPECT_EQ(back.sp, expected.sp);
    EXPECT_EQ(back.pc, expected.pc);
    // The entry keeps PC, AF and R on the stack: only the six bytes below SP may differ.
    std::optional<TByteBuffer> memoryBack = Find48kMemory(read, header + 1, read.Count() - 1);
    std::optional<TByteBuffer> memory = Find48kMemory(snapshot, 0, snapshot.Count() - 1);
    ASSERT_TRUE(memoryBack && memory && expected.sp);
    ASSERT_EQ(memoryBack->size(), memory->size());
    int differing = 0;
    for (std::size_t i = 0; i < memory->size(); ++i) {
        if ((*memory)[i] == (*memoryBack)[i]) continue;
        ++differing;
        const std::size_t address = i + kRamStart;
        EXPECT_TRUE(address + 6 >= *expected.sp && address < *expected.sp) << address;
    }
    EXPECT_LE(differing, 6);

    // Edited without a file chosen: rebuilt from the blocks after the entry.
    const int first = image.FindBlockOfType(0, btMgtSnp48Header);
    TComposerModel editor;
    ASSERT_TRUE(editor.LoadBlock(image, first));
    EXPECT_EQ(editor.EditedLast(), image.Count() - 1);
    TSpectrumFile again;
    ASSERT_TRUE(editor.Compose(again, prompt)) << prompt.messages;
    EXPECT_EQ(Blocks(again), Blocks(image, first));

    // A 48K snapshot is no 128K one.
    ASSERT_TRUE(editor.SelectType(btMgtSp128Header));
    EXPECT_FALSE(editor.Compose(again, prompt));
}

} // namespace

namespace {

// A CSW file read into the memory editor is decoded first and sets the
// sampling rate; the recording composed from it is the CSW reader's block.
TEST(ComposerBuilders, CswFileReadIntoTheEditor) {
    std::vector<std::filesystem::path> files = SampleFiles("csw", ".csw");
    int compared = 0;
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        TByteBuffer bytes = ReadBytes(path);
        TSpectrumFile read;
        if (LoadFile(read, bytes, "x.csw", TLoadOptions{}).type != ftCsw) continue;
        const int recording = read.FindBlockOfType(0, btCswRecording);
        if (recording < 0 || read.GetBlockLength(recording) == 0) continue;
        TComposerModel model;
        ASSERT_TRUE(model.SelectType(btCswRecording));
        TFixedPrompt prompt(TPromptAnswer::Yes);
        ASSERT_TRUE(model.ReadFileIntoEditor(bytes, path.filename().string(), prompt));
        EXPECT_EQ(model.Value(model.FindRow("read from file")), path.filename().string());
        TSpectrumFile composed;
        ASSERT_TRUE(model.Compose(composed, prompt)) << prompt.messages;
        ASSERT_EQ(composed.Count(), 1);
        EXPECT_EQ(composed.GetBlockInfo(0), read.GetBlockInfo(recording));
        EXPECT_EQ(composed.GetBlockDataCopy(0), read.GetBlockDataCopy(recording));
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no CSW recording was compared";

    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btCswRecording));
    TFixedPrompt prompt(TPromptAnswer::No);
    const TByteBuffer notCsw = Pattern(40);
    EXPECT_FALSE(model.ReadFileIntoEditor(notCsw, "x.csw", prompt));
    EXPECT_NE(prompt.messages, "");
}

} // namespace
