// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal: a base and steps read back to exactly the list they
// were written from, steps that cost the change rather than the list, damage
// found before anything is applied, the private folder, the locks that tell
// a running window from one that ended, and the worker thread.

#include "model/blocklisttext.h"
#include "model/crc32.h"
#include "model/explode.h"
#include "model/selectionops.h"
#include "shell/commandline.h"
#include "shell/fileidentity.h"
#include "shell/journalwriter.h"
#include "shell/openfile.h"
#include "shell/recoveryjournal.h"
#include "shell/recoverytexts.h"
#include "support/sampletapes.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The list's serialized text, by its size and CRC.
std::string ListText(const TSpectrumFile& file) {
    // SaveLMF must return Ok. Reducing the bytes to size and CRC makes two lists equal only when
    // all their serialized bytes match, and it keeps failure output short.
    TByteBuffer out;
    EXPECT_EQ(SaveLMF(file, out, true, nullptr), TLmfResult::Ok);
    return std::to_string(out.size()) + ":" + Crc32Text(out);
}

// Every block as its record (with its number), its data's size and CRC and its position values.
std::vector<std::string> Blocks(const TSpectrumFile& file) {
    std::vector<std::string> blocks;
    for (int i = 0; i < file.Count(); ++i) {
        std::span<const std::uint8_t> data = file.GetBlockData(i);
        std::string record = file.GetBlockRecord(i);
        // A record may hold NUL bytes. Turning them into '|' keeps the string printable in failure
        // output and puts a visible separator between its fields.
        std::replace(record.begin(), record.end(), '\0', '|');
        blocks.push_back(record + "|" + std::to_string(data.size()) + ":" + Crc32Text(data) + "|" +
                         std::to_string(file.GetBlockAddress(i)) + "," +
                         std::to_string(file.GetBlockSkip(i)) + "," +
                         std::to_string(file.GetBlockExpand(i)));
    }
    return blocks;
}

// Opens the bytes as if they were read from a file of that name. If the open fails, ASSERT_NE
// records a fatal failure with the loader's message and returns from this helper only.
void Load(TSpectrumFile& file, const TByteBuffer& bytes, const std::string& name) {
    TOptions options;
    TOpenResult opened = OpenBytesIntoList(file, TBlockBytes(TByteBuffer(bytes)), name, options);
    ASSERT_NE(opened.type, ftNone) << opened.message;
}

// A change of one block's parameters, as Skip/expand or a pause makes it: the
// pause of the data block at or after row.
void ChangeBlock(TSpectrumFile& file, int row, int pause) {
    while (row < file.Count() && !file.HasBlockData(row)) ++row;
    // If no data block is found at or after row, the test stops here rather than setting a pause
    // on a block with no data.
    ASSERT_LT(row, file.Count());
    file.SetBlockPause(row, std::to_string(pause));
    // The pause is given as text, and the block's values must still read back afterwards.
    ASSERT_TRUE(file.BlockValuesReadable(row));
}

// Selects each listed row and focuses on the selection's First(); for example, Rows({0, 1})
// selects rows 0 and 1.
TBlockSelection Rows(std::initializer_list<int> rows) {
    TBlockSelection selection;
    for (int row : rows) selection.Select(row);
    selection.focused = selection.First();
    return selection;
}

// Writes the list's states the way the journal does, and replays them beside it.
class JournalCodec : public ::testing::Test {
protected:
    // The current list is encoded as a base, read back through the same file reader recovery uses,
    // and applied to replayed. Afterwards written and replayed both hold the starting state; the
    // corpus test clears replayed before each call.
    void Start() {
        written = file.TakeImage();
        TByteBuffer bytes;
        // The base carries sequence 0, and steps count up from 1 through the sequence member.
        ASSERT_TRUE(EncodeJournalBase(*written, Header(0), bytes));
        TBlockBytes owned(std::move(bytes));
        TJournalFileRead read = ReadJournalFile(owned.Span());
        ASSERT_TRUE(read.ok) << read.error;
        std::string error;
        ASSERT_TRUE(ApplyJournalBase(owned, read, replayed, error)) << error;
        ExpectReplayed();
    }
    // Writes the state now as a step and applies it; the step's size.
    std::size_t Step() {
        // A step is the difference from written, the last state encoded, and not from the state at
        // Start. Moving written to now afterwards makes the next step build on this one, as a
        // running journal's steps do.
        std::shared_ptr<const TBlockListImage> now = file.TakeImage();
        TByteBuffer bytes;
        // These checks use EXPECT rather than ASSERT because gtest's ASSERT macros can only return
        // from a function returning void.
        EXPECT_TRUE(EncodeJournalStep(*written, *now, Header(++sequence), bytes));
        // The size is taken before the buffer is moved into owned.
        std::size_t size = bytes.size();
        TBlockBytes owned(std::move(bytes));
        TJournalFileRead read = ReadJournalFile(owned.Span());
        EXPECT_TRUE(read.ok) << read.error;
        std::string error;
        EXPECT_TRUE(ApplyJournalStep(owned, read, replayed, error)) << error;
        written = now;
        ExpectReplayed();
        return size;
    }
    // Comparing block strings first lets a failure name the block. The serialized text is compared
    // after that, which also catches list-level differences the block strings do not cover.
    void ExpectReplayed() {
        TSpectrumFile back;
        back.RestoreImage(replayed);
        std::vector<std::string> got = Blocks(back), wanted = Blocks(file);
        ASSERT_EQ(got.size(), wanted.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], wanted[i]) << "block " << i;
        EXPECT_EQ(ListText(back), ListText(file));
    }
    // Generation and document are fixed, so two headers differ only in their sequence.
    TJournalHeader Header(std::uint32_t step) {
        TJournalHeader header;
        header.generation = 1;
        header.sequence = step;
        header.document = {"/tapes/some.tap", ftTap, false, 1700000000};
        return header;
    }

    TSpectrumFile file;
    // The image last encoded, whether base or step; the next step is computed against it.
    std::shared_ptr<const TBlockListImage> written;
    // The state rebuilt only from decoded journal bytes, never from file directly.
    TBlockListImage replayed;
    // The number of the last step written; Header(++sequence) numbers steps 1, 2, 3 and so on.
    std::uint32_t sequence = 0;
};

TEST_F(JournalCodec, BaseReadsBackEveryFileOfTheSharedCorpus) {
    int compared = 0;
    // Every regular file up to 4u << 20 = 4,194,304 bytes in the shared corpus is tried; larger
    // files are skipped.
    for (const auto& entry : fs::recursive_directory_iterator(TAPELOOM_SHARED_TESTDATA)) {
        if (!entry.is_regular_file() || entry.file_size() > (4u << 20)) continue;
        std::string path = entry.path().string();
        TOptions options;
        TSpectrumFile loaded;
        TOpenResult opened = OpenFileIntoList(loaded, path, options, true, {}, nullptr, false);
        // Files that do not open, or whose values cannot all be read, are left out; at least 101
        // files must still be compared.
        if (opened.type == ftNone || !loaded.AllValuesReadable()) continue;
        // ReplaceContent keeps the fixture's own file object, and clearing replayed lets the base
        // apply to an empty image.
        file.ReplaceContent(loaded);
        replayed.clear();
        SCOPED_TRACE(path);
        Start();
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

TEST_F(JournalCodec, StepsFollowEveryKindOfEdit) {
    Load(file, sampletapes::ProgramScreenAndCode(), "sample.tap");
    Start();
    TBlockSelection selection = Rows({3});
    // After each kind of edit a step is written and replayed. The edits cover deletion, moves up
    // and down, inserted and composed blocks, parameter changes, paste, explode and clearing.
    DeleteSelection(file, selection, true, true);
    Step();
    // Moving the last row up and the first two rows down changes only the order, so the step must
    // be able to express reordering.
    selection = Rows({file.Count() - 1});
    MoveSelectionUp(file, selection);
    Step();
    selection = Rows({0, 1});
    MoveSelectionDown(file, selection);
    Step();
    // Composed blocks, one of them a group of two.
    file.InsertDataBlock(1, btCustomData, false, TByteBuffer(500, 0x5A), 2000);
    file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3}, -1);
    file.AddItem(btTurboDataAddition, true, {2168, 667, 735, 855, 1710, 3223, 8});
    Step();
    ChangeBlock(file, 2, 1234);
    file.SetBlockSkip(3, 2);
    file.SetBlockExpand(3, 100);
    Step();
    // A copy pasted shares its texts and bytes with the blocks it came from.
    TSpectrumFile copied;
    selection = Rows({0, 1});
    CopySelection(file, selection, copied, true, true);
    selection = Rows({4});
    PasteBlocks(file, selection, copied);
    Step();
    ExplodeAll(file, true);
    Step();
    // Nothing changed: a step of nothing but kept blocks.
    EXPECT_LT(Step(), 200u);
    // Clearing to an empty list and then adding one block checks steps into and out of an empty
    // list.
    file.Clear();
    Step();
    file.AddDataBlock(btCustomData, false, TByteBuffer(10, 1), -1);
    Step();
}

TEST_F(JournalCodec, StepCostsTheChangeNotTheList) {
    // 400 blocks of 20 KB: an 8 MB list.
    constexpr int kBlocks = 400;
    constexpr std::size_t kBlockSize = 20000;
    for (int i = 0; i < kBlocks; ++i)
        file.AddDataBlock(btCustomData, false, TByteBuffer(kBlockSize, static_cast<std::uint8_t>(i)), 1000);
    Start();
    constexpr std::size_t kRecordRoom = 300; // header, operations and a block's record
    ChangeBlock(file, 200, 1234);
    // One pause change may carry that block's record and data, so the bound allows two copies of
    // the data plus record room: 300 + 40000 bytes, far below the 8 MB list.
    EXPECT_LT(Step(), kRecordRoom + 2 * kBlockSize);
    TBlockSelection selection = Rows({0});
    // Row 0 moved down 50 times only changes the order, so the step carries no block data and
    // stays under 300 bytes.
    for (int i = 0; i < 50; ++i) MoveSelectionDown(file, selection);
    EXPECT_LT(Step(), kRecordRoom);
    selection = Rows({10, 11, 12, 300, 301});
    DeleteSelection(file, selection, true, true);
    // Deleting rows 10, 11, 12, 300 and 301 is also just operations.
    EXPECT_LT(Step(), kRecordRoom);
    file.InsertDataBlock(5, btCustomData, false, TByteBuffer(kBlockSize, 0xEE), 1000);
    // A new 20000-byte block has to carry its data once, plus its record.
    EXPECT_LT(Step(), kRecordRoom + kBlockSize);
    // The whole list written afresh is what a base costs.
    TByteBuffer base;
    ASSERT_TRUE(EncodeJournalBase(*file.TakeImage(), Header(0), base));
    // 400 + 1 - 5 = 396 blocks remain, so a base that holds all the data exceeds (400 - 10) ×
    // 20000 = 7,800,000 bytes.
    EXPECT_GT(base.size(), kBlocks * kBlockSize - 10 * kBlockSize);
}

TEST_F(JournalCodec, EveryDamagedByteIsFoundBeforeAnythingIsApplied) {
    Load(file, sampletapes::ProgramScreenAndCode(), "sample.tap");
    Start();
    // before is the state at Start; the step is encoded against it, and a base is also made from
    // it so that both file kinds are probed.
    std::shared_ptr<const TBlockListImage> before = written;
    ChangeBlock(file, 0, 1234);
    file.AddDataBlock(btCustomData, false, TByteBuffer(40, 7), -1);
    TByteBuffer step;
    ASSERT_TRUE(EncodeJournalStep(*before, *file.TakeImage(), Header(1), step));
    TByteBuffer base;
    ASSERT_TRUE(EncodeJournalBase(*before, Header(0), base));
    for (const TByteBuffer* whole : {&step, &base}) {
        // Any byte changed, any length cut off or added.
        std::size_t stride = whole->size() > 4000 ? 37 : 1;
        for (std::size_t at = 0; at < whole->size(); at += stride) {
            TByteBuffer damaged = *whole;
            // Flipping bit 4 of any single byte, whether in the header, the operations or the
            // data, must make the read fail.
            damaged[at] ^= 0x10;
            EXPECT_FALSE(ReadJournalFile(damaged).ok) << "byte " << at;
        }
        for (std::size_t length = 0; length < whole->size(); length += stride)
            EXPECT_FALSE(ReadJournalFile(std::span(*whole).first(length)).ok) << "length " << length;
        // One trailing zero byte is rejected too, so the length must match exactly.
        TByteBuffer longer = *whole;
        longer.push_back(0);
        EXPECT_FALSE(ReadJournalFile(longer).ok);
    }
    // A whole step on the wrong state is refused, and the state stays as it was.
    TJournalFileRead read = ReadJournalFile(step);
    ASSERT_TRUE(read.ok);
    // wrong is replayed without its last block, a state the step was not made from.
    TBlockListImage wrong(replayed.begin(), replayed.end() - 1);
    std::size_t blocks = wrong.size();
    std::string error;
    EXPECT_FALSE(ApplyJournalStep(TBlockBytes(TByteBuffer(step)), read, wrong, error));
    // The refused apply leaves the block count unchanged and fills error.
    EXPECT_EQ(wrong.size(), blocks);
    EXPECT_FALSE(error.empty());
}

TEST(FileIdentity, TellsChangesReplacementsAndDeletions) {
    TScratchFolder scratch;
    fs::path folder = scratch.Path();
    std::string path = (folder / "tape.tap").string();
    // The temporary stream closes at the end of the statement, so the identity taken next sees the
    // written bytes.
    std::ofstream(path) << "one";
    TFileIdentity known = FileIdentityOf(path);
    ASSERT_TRUE(known.exists);
    EXPECT_EQ(CompareFileIdentity(known, FileIdentityOf(path)), TFileChange::None);
    // Written in place, one byte longer.
    std::ofstream(path, std::ios::app) << "!";
    // Appending in place gives Changed; a rename over the path gives Replaced; removing the file
    // gives Deleted.
    EXPECT_EQ(CompareFileIdentity(known, FileIdentityOf(path)), TFileChange::Changed);
    known = FileIdentityOf(path);
    std::ofstream((folder / "new.tap").string()) << "other";
    fs::rename(folder / "new.tap", path);
    EXPECT_EQ(CompareFileIdentity(known, FileIdentityOf(path)), TFileChange::Replaced);
    known = FileIdentityOf(path);
    fs::remove(path);
    EXPECT_EQ(CompareFileIdentity(known, FileIdentityOf(path)), TFileChange::Deleted);
    // Two identities of the same missing file compare as None.
    EXPECT_EQ(CompareFileIdentity(FileIdentityOf(path), FileIdentityOf(path)), TFileChange::None);
}

// Environment variables set for one test.
class ScopedVariable {
public:
    // The earlier value is saved if there was one, and a null value unsets the variable. name_
    // keeps the pointer and does not copy it, so the name must outlive the object, as a string
    // literal does.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Restores the saved value, or unsets the variable if it had none. Nested objects undo their
    // changes in reverse order of creation.
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    // lstat reports on a symlink itself, not on its target.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type; a directory of mode 040700 gives 0700.
    return info.st_mode & 07777;
}

TEST(RecoveryFolder, IsTheStateHomeElseTheHomeFolder) {
    {
        ScopedVariable state("XDG_STATE_HOME", "/state/home");
        // An absolute XDG_STATE_HOME is used with the program's folder name appended.
        EXPECT_EQ(RecoveryFolderPath(), "/state/home/tapeloom");
    }
    ScopedVariable home("HOME", "/home/user");
    {
        // A relative path does not count, as the base directory rules say.
        ScopedVariable state("XDG_STATE_HOME", "relative/state");
        // With HOME set and no usable state variable, the folder falls back to HOME/.local/state
        // plus the program's folder name.
        EXPECT_EQ(RecoveryFolderPath(), "/home/user/.local/state/tapeloom");
    }
    ScopedVariable state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(RecoveryFolderPath(), "/home/user/.local/state/tapeloom");
    ScopedVariable noHome("HOME", nullptr);
    // With HOME unset as well, there is no path, and preparing an empty path fails with a message.
    EXPECT_EQ(RecoveryFolderPath(), "");
    std::string error;
    EXPECT_FALSE(PrepareRecoveryFolder("", error));
    EXPECT_FALSE(error.empty());
}

TEST(RecoveryFolder, IsPrivateToTheUser) {
    TScratchFolder scratch;
    fs::path root = scratch.Path();
    std::string error;
    fs::path folder = root / "state" / "tapeloom";
    // Missing parents are created too, and both the new parent and the folder itself come out
    // 0700.
    ASSERT_TRUE(PrepareRecoveryFolder(folder.string(), error)) << error;
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(root / "state"), 0700u);
    // An existing folder of ours is made private; a link is refused.
    fs::permissions(folder, fs::perms(0755));
    ASSERT_TRUE(PrepareRecoveryFolder(folder.string(), error)) << error;
    EXPECT_EQ(ModeOf(folder), 0700u);
    // A symlink to the folder is refused, with an error containing "not private".
    fs::create_directory_symlink(folder, root / "link");
    EXPECT_FALSE(PrepareRecoveryFolder((root / "link").string(), error));
    EXPECT_NE(error.find("not private"), std::string::npos);
    // Files are 0600 whatever the umask.
    mode_t mask = ::umask(0);
    std::string text = "record";
    std::span<const std::uint8_t> piece(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // The content is passed as a list of pieces: here a span holding one piece.
    EXPECT_TRUE(WritePrivateFile(folder.string(), "written", std::span(&piece, 1), error)) << error;
    ::umask(mask);
    EXPECT_EQ(ModeOf(folder / "written"), 0600u);
}

// A folder of recovery files, and lists to keep in it.
class RecoveryStore : public ::testing::Test {
protected:
    // Each test starts with an empty private folder inside its own scratch folder and the sample
    // tape loaded into file.
    void SetUp() override {
        root = scratch_.Path();
        folder = (root / "tapeloom").string();
        std::string error;
        ASSERT_TRUE(PrepareRecoveryFolder(folder, error)) << error;
        Load(file, sampletapes::ProgramScreenAndCode(), "sample.tap");
    }

    // File names come back sorted, including dot-prefixed temporaries and locks.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Registers a running window in the folder. While the returned instance lives, its journals
    // are not offered; resetting it ends the window.
    std::unique_ptr<TRecoveryInstance> Claim() {
        std::string error;
        auto instance = TRecoveryInstance::Claim(folder, error);
        EXPECT_TRUE(instance) << error;
        return instance;
    }
    bool Write(TRecoveryJournal& journal) {
        std::string error;
        // The current list and document are written through the journal; a failure is reported
        // with the journal's error.
        bool ok = journal.Write(file.TakeImage(), document, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    TScratchFolder scratch_;
    fs::path root;
    std::string folder;
    TSpectrumFile file;
    // Tests change changeTime to check that a later document value is stored with the next write.
    TJournalDocument document{"/tapes/sample.tap", ftTap, false, 1700000000};
};

TEST_F(RecoveryStore, AJournalIsLeftOnlyOnceItsWindowIsGone) {
    auto instance = Claim();
    std::string id = instance->Id();
    TRecoveryJournal journal(folder, id);
    ASSERT_TRUE(Write(journal));
    // The first write of a journal is a base; the write after the delete is a step.
    EXPECT_TRUE(journal.LastWasBase());
    TBlockSelection selection = Rows({1});
    DeleteSelection(file, selection, true, true);
    ASSERT_TRUE(Write(journal));
    EXPECT_FALSE(journal.LastWasBase());
    ChangeBlock(file, 0, 4321);
    document.changeTime += 60;
    ASSERT_TRUE(Write(journal));
    for (const std::string& name : Names()) {
        // Every journal file must be 0600; dot-prefixed names are skipped.
        if (!name.starts_with(".")) EXPECT_EQ(ModeOf(fs::path(folder) / name), 0600u) << name;
    }

    // While the window runs its journal is not offered.
    EXPECT_TRUE(TLeftJournals::Find(folder).Journals().empty());
    // Ending the window lets the next Find offer its journal, carrying the latest document.
    instance.reset();
    TLeftJournals left = TLeftJournals::Find(folder);
    ASSERT_EQ(left.Journals().size(), 1u);
    const TLeftJournal& found = left.Journals().front();
    EXPECT_EQ(found.id, id);
    EXPECT_EQ(found.document, document);
    EXPECT_TRUE(found.problem.empty()) << found.problem;
    // Held: another program starting meanwhile does not offer it too.
    EXPECT_TRUE(TLeftJournals::Find(folder).Journals().empty());
    TSpectrumFile recovered;
    std::string error;
    // Reading applies the base and all steps to recovered, which must equal the live list.
    ASSERT_TRUE(left.Read(found, recovered, error)) << error;
    EXPECT_EQ(Blocks(recovered), Blocks(file));
    // Discard deletes every file of the journal, so the folder ends empty.
    left.Discard(found);
    EXPECT_TRUE(Names().empty()) << Names().front();
}

TEST_F(RecoveryStore, LaterKeepsTheJournalForTheNextStart) {
    {
        auto instance = Claim();
        TRecoveryJournal journal(folder, instance->Id());
        ASSERT_TRUE(Write(journal));
    }
    {
        TLeftJournals left = TLeftJournals::Find(folder);
        ASSERT_EQ(left.Journals().size(), 1u);
        // Release lets go of the journal without reading or discarding it, so a later Find offers
        // it again.
        left.Release();
    }
    TLeftJournals again = TLeftJournals::Find(folder);
    ASSERT_EQ(again.Journals().size(), 1u);
    std::string id = again.Journals().front().id;
    again.Release();
    // FindOne offers only the journal with that id; an unknown id finds none.
    EXPECT_EQ(TLeftJournals::FindOne(folder, "1-ab").Journals().size(), 0u);
    EXPECT_EQ(TLeftJournals::FindOne(folder, id).Journals().size(), 1u);
}

TEST_F(RecoveryStore, ANewBaseReplacesManySteps) {
    auto instance = Claim();
    TRecoveryJournal journal(folder, instance->Id());
    ASSERT_TRUE(Write(journal));
    // Steps, until they would cost more to read back than a base.
    std::uint32_t steps = 0;
    // Changes are written until the journal writes a new base. steps counts the steps in between,
    // and the loop also stops after kMaxSteps; the checks require the base to come within that
    // range.
    do {
        ChangeBlock(file, 0, static_cast<int>(steps));
        ASSERT_TRUE(Write(journal));
    } while (!journal.LastWasBase() && ++steps <= TRecoveryJournal::kMaxSteps);
    EXPECT_GT(steps, 1u);
    EXPECT_LE(steps, TRecoveryJournal::kMaxSteps);
    // The older generation is gone: the base and the lock remain.
    EXPECT_EQ(Names().size(), 2u);
    instance.reset();
    TLeftJournals left = TLeftJournals::Find(folder);
    ASSERT_EQ(left.Journals().size(), 1u);
    TSpectrumFile recovered;
    std::string error;
    ASSERT_TRUE(left.Read(left.Journals().front(), recovered, error)) << error;
    EXPECT_EQ(Blocks(recovered), Blocks(file));
    // Removed when the document is saved: nothing of it stays.
    journal.Remove();
    left.Discard(left.Journals().front());
    EXPECT_TRUE(Names().empty());
}

TEST_F(RecoveryStore, AWriteKilledHalfwayLeavesThePreviousState) {
    auto instance = Claim();
    std::string id = instance->Id();
    TRecoveryJournal journal(folder, id);
    ASSERT_TRUE(Write(journal));
    std::vector<std::string> blocks = Blocks(file);
    // What a kill during the next write leaves: its temporary file, cut short.
    std::ofstream(fs::path(folder) / ("." + id + ".00000001.00000001.step.Ab12Cd")) << "Tapeloom jou";
    instance.reset();
    TLeftJournals left = TLeftJournals::Find(folder);
    ASSERT_EQ(left.Journals().size(), 1u);
    TSpectrumFile recovered;
    std::string error;
    ASSERT_TRUE(left.Read(left.Journals().front(), recovered, error)) << error;
    // The temporary is ignored, so recovery gives the state of the first write, and by then no
    // dot-prefixed file remains in the folder.
    EXPECT_EQ(Blocks(recovered), blocks);
    for (const std::string& name : Names()) EXPECT_FALSE(name.starts_with(".")) << name;
}

TEST_F(RecoveryStore, ADamagedJournalIsRefusedAndSetAside) {
    struct TDamage {
        const char* what;
        std::function<void(const fs::path& base, const fs::path& step)> damage;
    };
    const std::vector<TDamage> damages = {
        {"a byte of the base", [](const fs::path& base, const fs::path&) {
             std::fstream out(base, std::ios::in | std::ios::out | std::ios::binary);
             // Byte 200 of the base is overwritten in place, keeping the file's length.
             out.seekp(200);
             out.put('\x7F');
         }},
        {"the step cut short", [](const fs::path&, const fs::path& step) {
             fs::resize_file(step, fs::file_size(step) / 2);
         }},
        {"the base missing", [](const fs::path& base, const fs::path&) { fs::remove(base); }},
        {"a foreign file", [](const fs::path&, const fs::path& step) { std::ofstream(step) << "hello"; }},
    };
    for (const TDamage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string id;
        fs::path base, step;
        {
            auto instance = Claim();
            id = instance->Id();
            TRecoveryJournal journal(folder, id);
            ASSERT_TRUE(Write(journal));
            // The pause is the length of the case's description, so each case writes a real change
            // to the list that persists across cases.
            ChangeBlock(file, 0, static_cast<int>(std::strlen(damage.what)));
            ASSERT_TRUE(Write(journal));
            // These are the names of generation 1's base and its first step, which the damages
            // below alter.
            base = fs::path(folder) / (id + ".00000001.base");
            step = fs::path(folder) / (id + ".00000001.00000001.step");
            ASSERT_TRUE(fs::exists(base) && fs::exists(step));
        }
        damage.damage(base, step);
        TLeftJournals left = TLeftJournals::Find(folder);
        ASSERT_EQ(left.Journals().size(), 1u);
        const TLeftJournal& journal = left.Journals().front();
        TSpectrumFile recovered;
        // recovered holds one block beforehand, and a failed read must leave it exactly so.
        recovered.AddDataBlock(btCustomData, false, TByteBuffer{9}, -1);
        std::string error;
        EXPECT_FALSE(left.Read(journal, recovered, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(recovered.Count(), 1); // never opened half
        // SetAside keeps the journal under a path ending in .damaged and returns it. Find then
        // offers nothing, and the kept files are deleted so that the next case starts empty.
        std::string kept = left.SetAside(journal);
        EXPECT_TRUE(kept.ends_with(".damaged")) << kept;
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_TRUE(TLeftJournals::Find(folder).Journals().empty());
        for (const std::string& name : Names()) EXPECT_TRUE(name.ends_with(".damaged")) << name;
        for (const std::string& name : Names()) fs::remove(fs::path(folder) / name);
    }
}

TEST_F(RecoveryStore, AnotherWindowWithTheFileOpenIsFound) {
    std::string tape = (root / "some.tap").string();
    std::ofstream(tape) << "tape";
    fs::create_symlink(tape, root / "link.tap");
    auto other = Claim();
    auto own = Claim();
    other->SetOpenFile(tape);
    // Both claims belong to this process, so the window found reports this process's id.
    EXPECT_EQ(FindWindowWithFile(folder, tape, own->Id()), std::optional<std::int64_t>(::getpid()));
    // However the file is named.
    EXPECT_TRUE(FindWindowWithFile(folder, (root / "link.tap").string(), own->Id()));
    // A path reached through a symlink, or with a "." component, still names the same file.
    EXPECT_TRUE(FindWindowWithFile(folder, (root / "." / "some.tap").string(), own->Id()));
    // Not ourselves, not another file, not a window that is gone.
    EXPECT_FALSE(FindWindowWithFile(folder, tape, other->Id()));
    EXPECT_FALSE(FindWindowWithFile(folder, (root / "other.tap").string(), own->Id()));
    // Clearing the open file, or ending the window, stops that window from being found.
    other->SetOpenFile("");
    EXPECT_FALSE(FindWindowWithFile(folder, tape, own->Id()));
    other->SetOpenFile(tape);
    other.reset();
    EXPECT_FALSE(FindWindowWithFile(folder, tape, own->Id()));
    // A window that ended with nothing unsaved leaves nothing behind.
    own.reset();
    EXPECT_TRUE(TLeftJournals::Find(folder).Journals().empty());
    // Ending the last claim with nothing written removes its lock too.
    EXPECT_TRUE(Names().empty());
}

TEST_F(RecoveryStore, TheWriterWorksOnItsOwnThread) {
    auto instance = Claim();
    std::string id = instance->Id();
    TJournalWriter writer(std::make_unique<TRecoveryJournal>(folder, id));
    // Before anything is submitted, the report counts as removed.
    EXPECT_TRUE(writer.Report().removed);
    for (int i = 0; i < 5; ++i) {
        ChangeBlock(file, 0, i);
        // Five states are submitted back to back. Only one write is required, but the state read
        // back must be the last one submitted, which holds only once Flush has let the pending
        // work finish.
        writer.Submit(file.TakeImage(), document);
    }
    writer.Flush();
    TJournalWriter::TReport report = writer.Report();
    EXPECT_TRUE(report.ok) << report.error;
    EXPECT_GE(report.writes, 1u);
    EXPECT_FALSE(report.removed);
    instance.reset();
    {
        TLeftJournals left = TLeftJournals::Find(folder);
        ASSERT_EQ(left.Journals().size(), 1u);
        TSpectrumFile recovered;
        std::string error;
        ASSERT_TRUE(left.Read(left.Journals().front(), recovered, error)) << error;
        // The newest state handed over is the one written.
        EXPECT_EQ(Blocks(recovered), Blocks(file));
    }
    // Remove is handed to the worker like a write, so Flush comes before removed is checked; any
    // file still present must be a lock.
    writer.Remove();
    writer.Flush();
    EXPECT_TRUE(writer.Report().removed);
    for (const std::string& name : Names()) EXPECT_TRUE(name.ends_with(".lock")) << name;
}

TEST(RecoveryTexts, RecoverSwitchNamesTheJournal) {
    // /RECOVER= names the journal to recover, and the plain argument stays the file name; without
    // the switch the journal is empty.
    TCommandLine line = ParseCommandLine({"/RECOVER=123-abc", "/tmp/x.tap"});
    EXPECT_EQ(line.recoverJournal, "123-abc");
    EXPECT_EQ(line.fileName, "/tmp/x.tap");
    EXPECT_EQ(ParseCommandLine({"/tmp/x.tap"}).recoverJournal, "");
}

TEST(RecoveryTexts, NameTheFilesAndTheirTimes) {
    TJournalDocument tape{"/tapes/game.tap", ftTap, false, 1700000000};
    TJournalDocument unnamed{"", ftNone, false, 1700000060};
    std::string time = ChangeTimeText(1700000000);
    // The question names the file by its base name and the time by ChangeTimeText; an unnamed
    // document is called "a new file".
    EXPECT_EQ(RecoveryQuestion({tape}), "Tapeloom did not close properly. Recover the unsaved changes "
                                        "to game.tap (changed " + time + ")?");
    std::string several = RecoveryQuestion({tape, unnamed});
    EXPECT_NE(several.find("game.tap (changed " + time + ")"), std::string::npos);
    EXPECT_NE(several.find("a new file (changed "), std::string::npos);
    EXPECT_EQ(OverwriteChangedFileQuestion("/tapes/game.tap"),
              "game.tap was changed by another program since you opened it. Overwrite it?");
    // The time text has a fixed width of 16 characters.
    EXPECT_EQ(time.size(), std::string("2023-11-14 22:13").size());
}

} // namespace
