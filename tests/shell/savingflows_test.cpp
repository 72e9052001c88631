// SPDX-License-Identifier: GPL-3.0-or-later
// Save as into another format, the not-convertible question, and keeping
// the blocks of a damaged tape, through the document flows.

#include "formats/builders/tapeheaderbuilders.h"
#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/crc32.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"
#include "shell/damagedtape.h"
#include "shell/documentflows.h"
#include "shell/droppedblocks.h"
#include "shell/fileio.h"
#include "support/scriptedhost.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// A standard tape record's bytes: flag, data, checksum.
TByteBuffer Record(std::uint8_t flag, TByteBuffer data) {
    TByteBuffer bytes{flag};
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(static_cast<std::uint8_t>(XorOf(data) ^ flag));
    return bytes;
}

// count standard data blocks of distinct content.
void AddTapeBlocks(TSpectrumFile& file, int count) {
    for (int i = 0; i < count; ++i)
        AddStandardTapeBlock(file,
                             Record(255, TByteBuffer(static_cast<std::size_t>(20 + i),
                                                     static_cast<std::uint8_t>(i + 1))),
                             -1);
}

TByteBuffer Written(const TSpectrumFile& file, TFileTypeId type) {
    TFixedPrompt yes(TPromptAnswer::Yes);
    TSaveOutcome saved = SaveAsFileType(file, type == ftTap ? "x.tap" : "x.tzx", type, yes);
    EXPECT_EQ(saved.type, type);
    return std::move(saved.bytes);
}

std::vector<int> NonInformationTypes(const TSpectrumFile& file) {
    std::vector<int> types;
    for (int row = 0; row < file.Count(); ++row)
        if (!FileInformationTypes().Contains(file.GetBlockType(row)))
            types.push_back(file.GetBlockType(row));
    return types;
}

// The blocks other than the information items: type, name, info and data.
using TBlockContent = std::tuple<int, std::string, std::string, TByteBuffer>;
std::vector<TBlockContent> Blocks(const TSpectrumFile& file) {
    std::vector<TBlockContent> blocks;
    for (int row = 0; row < file.Count(); ++row)
        if (!FileInformationTypes().Contains(file.GetBlockType(row)))
            blocks.emplace_back(file.GetBlockType(row), file.GetBlockName(row),
                                file.GetBlockInfo(row), file.GetBlockDataCopy(row));
    return blocks;
}

// Every row as the list shows it: its record and its data.
using TRow = std::pair<std::string, TByteBuffer>;
std::vector<TRow> Rows(const TSpectrumFile& file) {
    std::vector<TRow> rows;
    for (int row = 0; row < file.Count(); ++row)
        rows.emplace_back(file.GetBlockRecord(row), file.GetBlockDataCopy(row));
    return rows;
}

bool HasDiskFormatRows(const TSpectrumFile& file) {
    for (int row = 0; row < file.Count(); ++row)
        if (file.GetBlockType(row) >= btDiskFormatType &&
            file.GetBlockType(row) <= btDiskSpecificationFat)
            return true;
    return false;
}

class SavingFlows : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = scratch_.Path();
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    std::string Write(const std::string& name, std::span<const std::uint8_t> bytes) {
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(Path(name), bytes, error)) << error;
        return Path(name);
    }

    TScratchFolder scratch_;
    fs::path folder;
    TSettings settings;
    TScriptedHost host;
    TDocument document{settings, host};
    TBlockSelection selection;
};

TEST_F(SavingFlows, SaveAsWithAChosenTypeAndNoExtensionWritesThatType) {
    TSpectrumFile tape;
    AddTapeBlocks(tape, 3);
    struct TCase {
        TFileTypeId loaded, chosen;
        const char* loadedName;
        const char* written;
    };
    for (const TCase& c :
         {TCase{ftTzx, ftTap, "a.tzx", "out1.tap"}, TCase{ftTap, ftTzx, "b.tap", "out2.tzx"}}) {
        ASSERT_TRUE(document.Open(Write(c.loadedName, Written(tape, c.loaded)), true, selection));
        host.saveName = Path(std::string(c.written).substr(0, 4));
        host.saveType = c.chosen;
        ASSERT_TRUE(document.SaveAs()) << c.written;
        EXPECT_EQ(document.Name().FileName(), Path(c.written));
        EXPECT_EQ(document.Name().FileType(), c.chosen);
        EXPECT_FALSE(fs::exists(Path(c.written).substr(0, Path(c.written).size() - 4)));
        // What is on disk is that type, with the same blocks.
        TSpectrumFile reread;
        TFileReadResult read = ReadWholeFile(Path(c.written));
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.bytes.Copy(), Written(tape, c.chosen));
        TLoadOutcome loaded = LoadFile(reread, read.bytes.Span(), Path(c.written), {});
        EXPECT_EQ(loaded.type, c.chosen);
        EXPECT_EQ(Blocks(reread), Blocks(tape));
    }
}

TEST_F(SavingFlows, FileInformationAfterSaveAsDescribesTheWrittenFile) {
    TSpectrumFile tape;
    AddTapeBlocks(tape, 2);
    ASSERT_TRUE(document.Open(Write("a.tap", Written(tape, ftTap)), true, selection));
    host.saveName = Path("b.tzx");
    ASSERT_TRUE(document.SaveAs());
    EXPECT_FALSE(document.File().Modified());

    // Exactly the information rows an Open of the new file shows: type, size,
    // CRC and version; the blocks after them stay as they were.
    TSpectrumFile opened;
    TFileReadResult read = ReadWholeFile(Path("b.tzx"));
    ASSERT_TRUE(LoadFile(opened, read.bytes.Span(), Path("b.tzx"), {}).type == ftTzx);
    ASSERT_EQ(document.File().Count(), opened.Count());
    int rows = 0;
    for (; rows < opened.Count() && FileInformationTypes().Contains(opened.GetBlockType(rows));
         ++rows)
        EXPECT_EQ(document.File().GetBlockRecord(rows), opened.GetBlockRecord(rows)) << rows;
    EXPECT_EQ(rows, 3); // type, info and the TZX version
    EXPECT_EQ(Blocks(document.File()), Blocks(tape));
    std::string info = document.File().GetBlockInfo(document.File().FindBlockOfType(0, btFileInfo));
    EXPECT_NE(info.find(HexText(Crc32(read.bytes.Span()), 8)), std::string::npos) << info;
    EXPECT_NE(info.find(std::to_string(read.bytes.Size())), std::string::npos) << info;
}

TEST_F(SavingFlows, NotConvertibleQuestionNamesTheDroppedBlocks) {
    TSpectrumFile& file = document.File();
    AddTapeBlocks(file, 2);
    for (int i = 0; i < 13; ++i)
        file.AddItem(btPureTone, false, {100 + i, 2168});
    AddTapeBlocks(file, 1);
    std::vector<int> dropped = DroppedBlocks(file, ftTap, "x.tap");
    std::vector<int> tones;
    for (int row = 2; row < 15; ++row)
        tones.push_back(row);
    EXPECT_EQ(dropped, tones);

    host.saveName = Path("t.tap");
    host.answers = {TPromptAnswer::Cancel};
    EXPECT_FALSE(document.SaveAs());
    EXPECT_FALSE(fs::exists(Path("t.tap")));
    ASSERT_EQ(host.questions.size(), 1u);
    const std::string& question = host.questions.front();
    EXPECT_EQ(question.rfind(std::string(kNotConvertibleQuestion), 0), 0u) << question;
    // The first ten by number and name, then how many more.
    for (int row = 2; row < 12; ++row)
        EXPECT_NE(
            question.find("\r\n" + file.GetBlockNumberText(row) + "  " + file.GetBlockName(row)),
            std::string::npos)
            << row << question;
    EXPECT_EQ(question.find("\r\n" + file.GetBlockNumberText(12) + "  "), std::string::npos)
        << question;
    EXPECT_NE(question.find("... and 3 more"), std::string::npos) << question;
    EXPECT_EQ(question.find(file.GetBlockNumberText(0) + "  "), std::string::npos) << question;

    // Nothing dropped: the plain question stays as it was.
    EXPECT_EQ(NotConvertibleQuestionText(file, {}), kNotConvertibleQuestion);
}

TEST_F(SavingFlows, TheIntactBlocksOfATruncatedTapeCanBeKept) {
    for (TFileTypeId type : {ftTap, ftTzx}) {
        SCOPED_TRACE(type);
        TSpectrumFile five, six;
        AddTapeBlocks(five, 5);
        AddTapeBlocks(six, 6);
        TByteBuffer whole = Written(five, type);
        TByteBuffer longer = Written(six, type);
        ASSERT_EQ(TByteBuffer(longer.begin(), longer.begin() + static_cast<long>(whole.size())),
                  whole);
        // Cut inside the sixth block's data.
        TByteBuffer cut(longer.begin(), longer.begin() + static_cast<long>(whole.size() + 10));
        std::string name = type == ftTap ? "cut.tap" : "cut.tzx";
        std::string path = Write(name, cut);

        TSpectrumFile expected;
        ASSERT_NE(LoadFile(expected, whole, name, {}).type, 0);

        // No: nothing changes.
        TSpectrumFile& file = document.File();
        file.Clear();
        file.SetModified(false);
        document.Name().Assign("", false, ftNone);
        host.questions.clear();
        host.answers = {TPromptAnswer::No};
        EXPECT_FALSE(document.Open(path, true, selection));
        EXPECT_EQ(file.Count(), 0);
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_NE(host.questions.back().find(path), std::string::npos) << host.questions.back();
        EXPECT_NE(host.questions.back().find("Keep the 5 blocks read before the error?"),
                  std::string::npos);

        // Yes: exactly the five whole blocks, as a new unsaved document.
        host.answers = {TPromptAnswer::Yes};
        ASSERT_TRUE(document.Open(path, true, selection));
        EXPECT_EQ(Blocks(file), Blocks(expected));
        EXPECT_EQ(NonInformationTypes(file).size(), 5u);
        EXPECT_TRUE(file.Modified());
        EXPECT_EQ(document.Name().FileName(), name);
        EXPECT_TRUE(document.Name().NeedsSaveAs());
        EXPECT_EQ(ReadWholeFile(path).bytes.Copy(), cut); // the original is untouched
        file.SetModified(false);
    }
}

TEST(DamagedTape, QuestionCountsTheBlocks) {
    EXPECT_EQ(KeepRecoveredBlocksQuestion(5), "Keep the 5 blocks read before the error?");
    EXPECT_EQ(KeepRecoveredBlocksQuestion(1), "Keep the 1 block read before the error?");
}

TEST(DamagedTape, OnlyTapesAreRecovered) {
    TSpectrumFile tape;
    AddTapeBlocks(tape, 3);
    TByteBuffer bytes = Written(tape, ftTap);
    bytes.resize(bytes.size() - 5);
    TSpectrumFile kept;
    TRecoveredTape recovered = RecoverBlocksBeforeError(kept, bytes, "cut.tap", {});
    EXPECT_EQ(recovered.type, ftTap);
    EXPECT_EQ(recovered.blockCount, 2);
    // The same bytes named as a snapshot are not a tape to take blocks from.
    EXPECT_EQ(RecoverBlocksBeforeError(kept, bytes, "cut.sna", {}).type, 0);
    EXPECT_EQ(kept.Count(), 0);
}

TEST_F(SavingFlows, AFileWithNothingToKeepOnlyNamesTheFile) {
    std::string path = Write("empty.tap", TByteBuffer{0xFF, 0xFF, 1});
    EXPECT_FALSE(document.Open(path, true, selection));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find(path), std::string::npos) << host.messages.back();
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(SavingFlows, TheSavedStateIsKnownAgainAfterChanges) {
    TSpectrumFile tape;
    AddTapeBlocks(tape, 3);
    ASSERT_TRUE(document.Open(Write("a.tap", Written(tape, ftTap)), true, selection));
    EXPECT_TRUE(document.AtSavedState());
    TByteBuffer kept = document.File().GetBlockDataCopy(3);
    document.File().SetBlockData(3, TByteBuffer{1, 2, 3});
    EXPECT_FALSE(document.AtSavedState());
    document.File().SetBlockData(3, kept); // the same bytes again, though not shared
    EXPECT_TRUE(document.AtSavedState());
    document.File().DeleteBlock(4);
    EXPECT_FALSE(document.AtSavedState());
    host.saveName = Path("b.tzx");
    ASSERT_TRUE(document.SaveAs());
    EXPECT_TRUE(document.AtSavedState());
    document.New();
    EXPECT_FALSE(document.AtSavedState());
}

// Save as into another type shows the file written exactly as opening it
// shows it (rows, name, type, disk image, selection), unmodified, with the
// undo list starting again: what the new type cannot hold is gone from the
// list, and a disk saved as a tape leaves its disk rows behind.
TEST_F(SavingFlows, SaveAsAnotherTypeShowsTheWrittenFileAsOpeningItWould) {
    int reloads = 0;
    int basePoints = 0;
    TBlockSelection reloadedSelection;
    document.onReloaded = [&](const TBlockSelection& rows) {
        ++reloads;
        reloadedSelection = rows;
    };
    document.onBaseUndoPoint = [&] { ++basePoints; };

    TSpectrumFile tape;
    AddTapeBlocks(tape, 2);
    // A screen-sized block, which opening the file selects.
    AddStandardTapeBlock(tape, Record(255, TByteBuffer(6912, 0x38)), -1);
    TSpectrumFile toned;
    AddTapeBlocks(toned, 1);
    toned.AddItem(btPureTone, false, {100, 2168});
    AddTapeBlocks(toned, 1);
    std::string disk =
        (fs::path(TAPELOOM_SHARED_TESTDATA) / "dsk" / "peer_libdsk_plus3.dsk").string();
    ASSERT_TRUE(fs::exists(disk)) << disk;

    struct TCase {
        std::string source;
        const char* target;
        TFileTypeId type;
        std::deque<TPromptAnswer> answers; // Yes: save what can be converted
    };
    const TCase cases[] = {
        {Write("screen.tap", Written(tape, ftTap)), "screen.tzx", ftTzx, {}},
        {Write("toned.tzx", Written(toned, ftTzx)), "toned.tap", ftTap, {TPromptAnswer::Yes}},
        {disk, "disk.tap", ftTap, {TPromptAnswer::Yes}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(document.Open(c.source, true, selection));
        host.saveName = Path(c.target);
        host.answers = c.answers;
        reloads = basePoints = 0;
        ASSERT_TRUE(document.SaveAs());
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(basePoints, 1);

        TSettings sameSettings = settings;
        TScriptedHost otherHost;
        TDocument opened(sameSettings, otherHost);
        TBlockSelection openedSelection;
        ASSERT_TRUE(opened.Open(Path(c.target), false, openedSelection));
        EXPECT_EQ(Rows(document.File()), Rows(opened.File()));
        EXPECT_EQ(document.Name().FileName(), Path(c.target));
        EXPECT_EQ(document.Name().FileType(), c.type);
        EXPECT_EQ(opened.Name().FileType(), c.type);
        EXPECT_EQ(reloadedSelection.Rows(), openedSelection.Rows());
        EXPECT_EQ(reloadedSelection.focused, openedSelection.focused);
        EXPECT_EQ(document.File().DiskImage() != nullptr, opened.File().DiskImage() != nullptr);
        EXPECT_FALSE(document.File().Modified());
        EXPECT_TRUE(document.AtSavedState());
        EXPECT_EQ(settings.LastUsedFiles.front(), Path(c.target));
    }
    // The checks above compared something: the screen was selected, the tone
    // and the disk's own rows are gone.
    ASSERT_TRUE(document.Open(Path("screen.tzx"), false, selection));
    EXPECT_EQ(selection.Count(), 1);
    ASSERT_TRUE(document.Open(Path("toned.tap"), false, selection));
    for (int type : NonInformationTypes(document.File()))
        EXPECT_NE(type, btPureTone);
    ASSERT_TRUE(document.Open(Path("disk.tap"), false, selection));
    EXPECT_FALSE(HasDiskFormatRows(document.File()));
    EXPECT_EQ(document.File().DiskImage(), nullptr);
}

// A disk saved as another disk and then as a tape ends as that tape: no disk
// rows and no disk image are left from the types before.
TEST_F(SavingFlows, ADiskSavedAsAnotherDiskThenAsATapeEndsAsTheTape) {
    std::string disk =
        (fs::path(TAPELOOM_SHARED_TESTDATA) / "dsk" / "peer_libdsk_plus3.dsk").string();
    ASSERT_TRUE(document.Open(disk, true, selection));
    ASSERT_NE(document.File().DiskImage(), nullptr);
    std::vector<TByteBuffer> bodies;
    for (int row = 0; row < document.File().Count(); ++row)
        if (DataBodyTypes().Contains(document.File().GetBlockType(row)))
            bodies.push_back(document.File().GetBlockDataCopy(row));
    ASSERT_FALSE(bodies.empty());

    host.saveName = Path("disk.trd");
    ASSERT_TRUE(document.SaveAs()) << (host.messages.empty() ? "" : host.messages.back());
    EXPECT_EQ(document.Name().FileType(), ftTrd);
    ASSERT_NE(document.File().DiskImage(), nullptr);
    EXPECT_EQ(document.File().DiskImage()->LoadedText().rfind("TRD", 0), 0u)
        << document.File().DiskImage()->LoadedText();

    host.saveName = Path("disk.tap");
    ASSERT_TRUE(document.SaveAs()) << (host.messages.empty() ? "" : host.messages.back());
    EXPECT_EQ(document.Name().FileType(), ftTap);
    EXPECT_EQ(document.File().DiskImage(), nullptr);
    EXPECT_FALSE(HasDiskFormatRows(document.File()));
    // Every file went along, each data body behind a header of its own.
    std::vector<TByteBuffer> taped;
    for (int row = 0; row < document.File().Count(); ++row)
        if (DataBodyTypes().Contains(document.File().GetBlockType(row))) {
            taped.push_back(document.File().GetBlockDataCopy(row));
            EXPECT_TRUE(row > 0 &&
                        FileHeaderTypes().Contains(document.File().GetBlockType(row - 1)))
                << row;
        }
    EXPECT_EQ(taped, bodies);
}

// Save as into the same type keeps the list as the user left it (here an
// expand value the file does not hold); Save a copy changes nothing at all.
TEST_F(SavingFlows, SaveAsTheSameTypeAndSaveACopyKeepTheList) {
    int reloads = 0;
    document.onReloaded = [&](const TBlockSelection&) { ++reloads; };
    TSpectrumFile tape;
    AddTapeBlocks(tape, 3);
    std::string source = Write("a.tap", Written(tape, ftTap));
    ASSERT_TRUE(document.Open(source, true, selection));
    TSpectrumFile& file = document.File();
    int data = file.FindBlockOfType(0, btStandardData);
    ASSERT_GE(data, 0);
    file.SetBlockExpand(data, 1234);
    ASSERT_TRUE(file.Modified());

    // A copy into another type: the list, its name and its modified state stay.
    std::vector<TRow> before = Rows(file);
    host.saveName = Path("copy.tzx");
    ASSERT_TRUE(document.SaveACopy());
    EXPECT_TRUE(fs::exists(Path("copy.tzx")));
    EXPECT_EQ(Rows(file), before);
    EXPECT_EQ(document.Name().FileName(), source);
    EXPECT_EQ(document.Name().FileType(), ftTap);
    EXPECT_TRUE(file.Modified());
    EXPECT_EQ(file.DiskImage(), nullptr);

    host.saveName = Path("b.tap");
    ASSERT_TRUE(document.SaveAs());
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(file.GetBlockExpand(data), 1234);
    EXPECT_EQ(Blocks(file), Blocks(tape));
    EXPECT_EQ(document.Name().FileName(), Path("b.tap"));
    EXPECT_FALSE(file.Modified());
}

} // namespace

// Tape files added to a disk: Save writes them with disk headers, and the
// list then shows the disk as written.
TEST_F(SavingFlows, SaveOfADiskWithTapeFilesShowsTheirDiskHeaders) {
    fs::path source = fs::path(TAPELOOM_SHARED_TESTDATA) / "dsk" / "peer_libdsk_plus3.dsk";
    fs::copy_file(source, Path("disk.dsk"));
    ASSERT_TRUE(document.Open(Path("disk.dsk"), true, selection));
    ASSERT_TRUE(AddTapeCodeHeader(document.File(), 40000, 3, 1000, "tape code"));
    document.File().AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3}, 1000);
    document.File().SetModified(true);
    ASSERT_TRUE(document.Save()) << (host.messages.empty() ? "" : host.messages.back());
    EXPECT_TRUE(host.questions.empty());
    EXPECT_FALSE(document.File().Modified());
    int header = document.File().FindBlockOfType(0, btPlus3CodeHeader);
    bool found = false;
    for (; header >= 0; header = document.File().FindBlockOfType(header + 1, btPlus3CodeHeader))
        found = found || document.File().GetBlockName(header) == "BYTES \"TAPECODE\" CODE 40000,3";
    EXPECT_TRUE(found);
    EXPECT_EQ(document.File().FindBlockOfType(0, btCodeHeader), -1);
}
