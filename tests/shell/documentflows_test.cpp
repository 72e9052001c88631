// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/lmfformat.h"
#include "shell/commandline.h"
#include "shell/documentflows.h"
#include "shell/fileio.h"
#include "shell/openfile.h"
#include "formats/loadsave.h"
#include "support/scriptedhost.h"

#include "support/archivewriter.h"
#include "support/peertools.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder and a document tied to the fixture's settings and scripted
// host. basePoints counts how often the document reports a base undo point.
class Flows : public ::testing::Test {
protected:
    void SetUp() override {
        folder = scratch_.Path();
        document.onBaseUndoPoint = [this] { ++basePoints; };
    }
    // The owner's rights are restored because a test can leave the folder read-only, and entries
    // in it could not be removed otherwise.
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // The helper builds a list with one standard data block of the given bytes, saves it as LMF
    // and writes it atomically. Failures are reported through EXPECT, and the path is still
    // returned.
    std::string WriteLmf(const std::string& name, std::string_view data) {
        TSpectrumFile file;
        file.AddDataBlock(btStandardData, false, TByteBuffer(data.begin(), data.end()), -1);
        TByteBuffer bytes;
        EXPECT_EQ(SaveLMF(file, bytes, false, nullptr), TLmfResult::Ok);
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(Path(name), bytes, error));
        return Path(name);
    }
    std::string Content(const std::string& path) {
        TFileReadResult read = ReadWholeFile(path);
        return std::string(read.bytes.Span().begin(), read.bytes.Span().end());
    }
    // Adding a one-byte block is enough to mark the document as modified.
    void Change() { document.File().AddDataBlock(btStandardData, false, TByteBuffer{1}, -1); }

    TScratchFolder scratch_;
    fs::path folder;
    TSettings settings;
    TScriptedHost host;
    TDocument document{settings, host};
    TBlockSelection selection;
    int basePoints = 0;
};

// Cancel at the save question leaves the changed list in place. No discards it and starts an
// empty, unmodified document, which reports exactly one base undo point.
TEST_F(Flows, NewAsksToSaveChanges) {
    Change();
    host.answers = {TPromptAnswer::Cancel};
    EXPECT_FALSE(document.New());
    EXPECT_EQ(document.File().Count(), 1);
    EXPECT_EQ(host.questions.back(), "Your file has been changed. Do you want to save it?");
    host.answers = {TPromptAnswer::No};
    EXPECT_TRUE(document.New());
    EXPECT_EQ(document.File().Count(), 0);
    EXPECT_FALSE(document.File().Modified());
    EXPECT_EQ(basePoints, 1);
    // Unmodified: nothing asked.
    host.questions.clear();
    EXPECT_TRUE(document.New());
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(Flows, OpenAndSaveWithBackup) {
    std::string path = WriteLmf("a.lmf", "first");
    ASSERT_TRUE(document.Open(path, true, selection));
    EXPECT_EQ(document.Name().FileType(), ftLmf);
    EXPECT_FALSE(document.File().Modified());
    EXPECT_EQ(settings.LastUsedFiles.front(), path);
    std::string original = Content(path);

    // A change, then Open of another file asks about it by name.
    Change();
    host.answers = {TPromptAnswer::Cancel};
    EXPECT_FALSE(document.Open(WriteLmf("b.lmf", "second"), true, selection));
    // This question names the file by its base name, followed by "\r\n".
    EXPECT_EQ(host.questions.back(), "a.lmf\r\nhas been changed. Do you want to save it?");

    // Save keeps the old file as a.bak.
    ASSERT_TRUE(document.Save());
    // The backup keeps the bytes the file had before the save, and the file itself now holds the
    // changed list.
    EXPECT_EQ(Content(Path("a.bak")), original);
    EXPECT_NE(Content(path), original);
    EXPECT_FALSE(document.File().Modified());

    // A second save asks before replacing the backup; No keeps everything.
    Change();
    // No to the backup question stops the save before anything is written, so the file keeps its
    // previous bytes.
    host.answers = {TPromptAnswer::No};
    std::string saved = Content(path);
    EXPECT_FALSE(document.Save());
    EXPECT_EQ(host.questions.back(), "There is already a backup file [" + Path("a.bak") + "]. Do you want to overwrite it?");
    EXPECT_EQ(host.captions.back(), "Confirmation...");
    EXPECT_EQ(Content(path), saved);
    // Yes with "Don't ask me again" is remembered, then no more questions.
    host.answers = {TPromptAnswer::Yes};
    host.dontAskAgain = true;
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(Content(Path("a.bak")), saved);
    EXPECT_EQ(settings.Options.ConfirmOverwritingBackupFiles, raYes);
    std::size_t asked = host.questions.size();
    Change();
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(host.questions.size(), asked);
}

// With backups off, the overwrite question is asked instead of the backup question. Yes then saves
// without leaving a .bak file.
TEST_F(Flows, OverwriteQuestionWithoutBackups) {
    settings.Options.CreateBackupFiles = false;
    settings.Options.ConfirmOverwritingFiles = raNo; // a remembered No asks again
    std::string path = WriteLmf("a.lmf", "first");
    ASSERT_TRUE(document.Open(path, true, selection));
    Change();
    host.answers = {TPromptAnswer::No};
    EXPECT_FALSE(document.Save());
    EXPECT_EQ(host.questions.back(), "The file [" + path + "] already exists. Do you want to overwrite it?");
    host.answers = {TPromptAnswer::Yes};
    EXPECT_TRUE(document.Save());
    EXPECT_FALSE(fs::exists(Path("a.bak")));
}

TEST_F(Flows, FailedSaveLeavesTheFileAsItWas) {
    std::string path = WriteLmf("a.lmf", "first");
    ASSERT_TRUE(document.Open(path, true, selection));
    std::string original = Content(path);
    Change();
    settings.Options.CreateBackupFiles = false;
    settings.Options.ConfirmOverwritingFiles = raYes;
    // With every write bit cleared on the folder, no file can be created or renamed in it, while
    // reading still works.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // A failed save must return false, show the program's message with the system's reason, and
    // keep the document modified.
    auto saveFails = [&] {
        // The message names the system's reason after the program's own words.
        return !document.Save() &&
               host.messages.back().rfind("Disk writing error! File not saved.\r\n", 0) == 0 &&
               host.messages.back().find("Permission denied") != std::string::npos &&
               document.File().Modified();
    };
    // Root ignores folder permissions, so the check only means something for an ordinary user.
    if (::geteuid() != 0) {
        EXPECT_TRUE(saveFails());
    } else {
        // Root writes anywhere: the save runs in a child process as an ordinary user.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // setgid runs before setuid, because once the user ID is dropped the process could no
            // longer change its group. _exit ends the child without running the parent's test
            // framework teardown. Exit code 0 tells the parent that every check held.
            bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped && saveFails() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every directory entry other than a.lmf is counted, so any temporary or backup file left by
    // the failed save is caught.
    EXPECT_EQ(Content(path), original);
    std::size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(folder)) leftovers += entry.path().filename() != "a.lmf";
    EXPECT_EQ(leftovers, 0u);
}

TEST_F(Flows, FailedWriteIntoAMissingFolder) {
    // Works as root too: the folder of the target does not exist.
    Change();
    host.saveName = Path("no/such/folder/x.lmf");
    EXPECT_FALSE(document.SaveAs());
    EXPECT_EQ(host.messages.back().rfind("Disk writing error! File not saved.\r\n", 0), 0u);
    EXPECT_NE(host.messages.back().find("No such file or directory"), std::string::npos);
    EXPECT_TRUE(document.File().Modified());
    // After the failed write the document still has no name: the chosen name is not taken.
    EXPECT_FALSE(document.Name().HasName());
}

TEST_F(Flows, SaveAsProposesASavableType) {
    Change();
    host.saveName = Path("out.lmf");
    // Save without a name goes through Save as. The dialog proposes tzx, the new name is taken and
    // added to the recent files, and one base undo point is reported.
    ASSERT_TRUE(document.Save()); // no name yet: Save as
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].defaultExtension, "tzx");
    EXPECT_EQ(document.Name().FileName(), Path("out.lmf"));
    EXPECT_EQ(settings.LastUsedFiles.front(), Path("out.lmf"));
    EXPECT_EQ(basePoints, 1);
    EXPECT_TRUE(fs::exists(Path("out.lmf")));

    // A file from an archive always asks for a name.
    document.Name().Assign("games/x.lmf", true, ftNone);
    Change();
    host.saveName = std::nullopt;
    EXPECT_FALSE(document.Save());
    EXPECT_EQ(host.dialogs.size(), 2u);
    EXPECT_EQ(host.dialogs[1].proposedName, "x");

    // A snapshot type that cannot be written proposes TZX.
    document.Name().Assign(Path("game.z80"), false, ftNone);
    EXPECT_EQ(document.ProposedSaveType(), ftTzx);
    document.Name().Assign(Path("game.tap"), false, ftNone);
    EXPECT_EQ(document.ProposedSaveType(), ftTap);
}

TEST_F(Flows, NameWithoutFolderIsSavedToThePrivateTemporaryFolder) {
    // The earlier archive name with "../.." does not shape the result. The list is saved under the
    // private temporary folder with its base name only, and that folder must have mode 0700.
    document.Name().Assign("../../evil.lmf", true, ftLmf);
    document.Name().Assign("member.lmf", false, ftLmf);
    Change();
    host.answers = {TPromptAnswer::Yes};
    settings.Options.ConfirmOverwritingFiles = raYes;
    settings.Options.ConfirmOverwritingBackupFiles = raYes;
    ASSERT_TRUE(document.ConfirmSaveChanges(1));
    EXPECT_EQ(host.questions.front(),
              "The file must be saved to disk, otherwise the changes are lost.\r\n"
              "Do you want to save the file (it will be stored in the temp file folder)?");
    EXPECT_EQ(document.Name().FileName(), PrivateTemporaryFolder() + "/member.lmf");
    struct stat info {};
    ASSERT_EQ(::stat(PrivateTemporaryFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Removes the saved file and the backup a save there could leave, since the private folder
    // outlives the test.
    fs::remove(document.Name().FileName());
    fs::remove(PrivateTemporaryFolder() + "/member.bak");
}

// A folder counts as private only when it is a real directory with mode 0700. Wider modes, a
// symbolic link to a private folder, and a missing path are all refused.
TEST(PrivateFolder, OnlyARealFolderOfOursWithMode0700) {
    TScratchFolder scratch;
    fs::path own = scratch / "own";
    fs::create_directory(own);
    ::chmod(own.c_str(), 0700);
    EXPECT_TRUE(IsPrivateFolder(own));
    ::chmod(own.c_str(), 0755);
    EXPECT_FALSE(IsPrivateFolder(own));
    ::chmod(own.c_str(), 0700);
    fs::create_directory_symlink(own, scratch / "link");
    EXPECT_FALSE(IsPrivateFolder(scratch / "link"));
    EXPECT_FALSE(IsPrivateFolder(scratch / "missing"));
    // The program's folder is one of a kind for the process, and private.
    std::string folder = PrivateTemporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsPrivateFolder(folder));
    // The folder is the same on each call. Its name is not simply the program name with the user
    // ID, which anyone could predict.
    EXPECT_EQ(PrivateTemporaryFolder(), folder);
    EXPECT_NE(fs::path(folder).filename(), "tapeloom-" + std::to_string(::getuid()));
}

TEST_F(Flows, OpenFailureKeepsTheCurrentDocument) {
    std::string first = WriteLmf("first.lmf", "kept");
    ASSERT_TRUE(document.Open(first, true, selection));
    int blocks = document.File().Count();
    ASSERT_GT(blocks, 0);
    std::string error;
    // Sixty 'x' bytes readable only by the owner fail the LMF signature check. The open is
    // refused, and the current list, name and unmodified state are kept.
    ASSERT_TRUE(WriteFileAtomically(Path("bad.lmf"), TByteBuffer(60, 'x'), error));
    fs::permissions(Path("bad.lmf"), fs::perms::owner_read);
    EXPECT_FALSE(document.Open(Path("bad.lmf"), true, selection));
    EXPECT_EQ(document.File().Count(), blocks);
    EXPECT_EQ(document.Name().FileName(), first);
    EXPECT_FALSE(document.File().Modified());
    // The format's message, after the name of the file that failed.
    EXPECT_EQ(host.messages.back(), "\"" + Path("bad.lmf") + "\"\r\n" + LmfMessage(TLmfResult::BadSignature));
    // Opening never changes a file's permissions.
    EXPECT_EQ(fs::status(Path("bad.lmf")).permissions() & fs::perms::all, fs::perms::owner_read);
    // A file that does not exist is refused as well.
    EXPECT_FALSE(document.Open(Path("missing.lmf"), true, selection));
}

TEST_F(Flows, FirstScreenSelection) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer(100), -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer(6912), -1);
    file.AddDataBlock(btScreenSection, false, TByteBuffer(10), -1);
    // With the flag set, the 6912-byte data block at index 1 is found first. Without it, block 1
    // is passed over and the screen section at index 2 is chosen, until block 0 is given an
    // expanded size of 6912.
    EXPECT_EQ(FindFirstScreen(file, true), 1);
    EXPECT_EQ(FindFirstScreen(file, false), 2);
    // Searching forward from 2 finds nothing later, so the search wraps to 1. Searching backward
    // from 1 without the flag wraps to 2.
    EXPECT_EQ(FindNextScreen(file, 2, +1, true), 1);  // wraps around
    EXPECT_EQ(FindNextScreen(file, 1, -1, false), 2);
    file.SetBlockExpand(0, 6912);
    EXPECT_EQ(FindFirstScreen(file, false), 0);
}

TEST(CommandLine, SwitchAndFile) {
    // The switch is matched without regard to case in both its name and its value. The first
    // argument that is not a switch becomes the file name, later ones are ignored, and no
    // arguments give an empty name.
    TCommandLine line = ParseCommandLine({"/inhubdeck=yes", "/home/u/game.tap", "extra"});
    EXPECT_TRUE(line.inHubdeck);
    EXPECT_EQ(line.fileName, "/home/u/game.tap");
    EXPECT_FALSE(ParseCommandLine({"/INHUBDECK=NO"}).inHubdeck);
    EXPECT_EQ(ParseCommandLine({"/tmp/x.tzx"}).fileName, "/tmp/x.tzx");
    EXPECT_EQ(ParseCommandLine({}).fileName, "");
    // Only the extension of the file name is replaced. A dot in a folder name is left alone, and a
    // name without an extension gains ".bak".
    EXPECT_EQ(BackupNameOf("/a.b/c.tap"), "/a.b/c.bak");
    EXPECT_EQ(BackupNameOf("/a.b/c"), "/a.b/c.bak");
}

} // namespace

// "archive|member" requests from other programs: the member opens without
// asking, a missing member says so, and a plain file whose name holds "|"
// still opens as itself.
TEST_F(Flows, OpenRequestsForArchiveMembers) {
    // Two LMF lists of 3 and 4 data bytes are made with a prompt that always answers Yes, then
    // packed into one zip under games/.
    TSpectrumFile one, two;
    one.AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3}, -1);
    two.AddDataBlock(btStandardData, false, TByteBuffer{4, 5, 6, 7}, -1);
    TFixedPrompt yes(TPromptAnswer::Yes);
    TSaveOutcome first = SaveAsFileType(one, "one.lmf", ftLmf, yes);
    TSaveOutcome second = SaveAsFileType(two, "two.lmf", ftLmf, yes);
    std::string content(first.bytes.begin(), first.bytes.end());
    std::string other(second.bytes.begin(), second.bytes.end());
    std::vector<std::uint8_t> zip =
        MakeTestArchive({{"games/one.lmf", content}, {"games/two.lmf", other}}, TTestArchive::Zip);
    std::string archive = (folder / "set.zip").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(archive, zip, error));

    TOpenRequest request = SplitOpenRequest(archive + "|games/two.lmf");
    EXPECT_EQ(request.path, archive);
    EXPECT_EQ(request.member, "games/two.lmf");
    // The requested member opens without a question; its data block has the 4 bytes of the second
    // list.
    ASSERT_TRUE(document.Open(request.path, false, selection, request.member));
    int data = document.File().FindBlockOfType(0, btStandardData);
    ASSERT_GE(data, 0);
    EXPECT_EQ(document.File().GetBlockLength(data), 4);
    // By base name too (a list from an archive is offered for saving first).
    host.answers = {TPromptAnswer::No};
    // A base name finds games/one.lmf, whose data block has 3 bytes.
    ASSERT_TRUE(document.Open(archive, false, selection, "one.lmf"));
    EXPECT_EQ(document.File().GetBlockLength(document.File().FindBlockOfType(0, btStandardData)), 3);

    host.answers = {TPromptAnswer::No};
    // A member that is not in the archive shows kNoArchiveEntryMessage and leaves the list that
    // was open.
    EXPECT_FALSE(document.Open(archive, false, selection, "three.lmf"));
    EXPECT_EQ(host.messages.back(), kNoArchiveEntryMessage);
    EXPECT_EQ(document.File().GetBlockLength(document.File().FindBlockOfType(0, btStandardData)), 3);

    std::string odd = WriteLmf("a|b.lmf", "odd");
    // A name is split only when the part before "|" is an existing file. A file whose whole name
    // holds "|", and a name whose parts do not exist, stay whole.
    EXPECT_EQ(SplitOpenRequest(odd).path, odd);
    EXPECT_EQ(SplitOpenRequest(odd).member, "");
    EXPECT_EQ(SplitOpenRequest("/no/such|x").path, "/no/such|x");
}
