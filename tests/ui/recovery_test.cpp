// SPDX-License-Identifier: GPL-3.0-or-later
// No edit is lost: a window killed with SIGKILL (also in the middle of a
// save) leaves a journal that the next start offers and recovers to the very
// list it had; a damaged journal is refused; the document's file is watched
// for changes by other programs (the information bar, Reload, Keep mine, the
// question before a save over it); a file open in another window is said so.

#include "mainwindowfixture.h"
#include "model/blocklisttext.h"
#include "shell/fileio.h"
#include "shell/openfile.h"
#include "shell/recoveryjournal.h"
#include "shell/recoverytexts.h"
#include "ui/filechangedbar.h"
#include "ui/filechangewatch.h"
#include "ui/progressbarform.h"
#include "ui/recoverykeeper.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes, std::ios::openmode mode = {}) {
    std::ofstream(path, std::ios::binary | mode) << bytes;
}

std::string ListText(const TSpectrumFile& file) {
    TByteBuffer text;
    EXPECT_EQ(SaveLMF(file, text, true, nullptr), TLmfResult::Ok);
    return std::string(text.begin(), text.end());
}

class Recovery : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        some = (fs::path(TAPELOOM_TEST_DATA) / "ui" / "some.tap").string();
    }
    void TearDown() override {
        for (auto& driver : drivers) {
            if (driver->state() != QProcess::NotRunning) {
                driver->kill();
                driver->waitForFinished();
            }
        }
        MainWindowFixture::TearDown();
    }
    std::string Path(const char* name) const { return (fs::path(folder.path().toStdString()) / name).string(); }
    std::string StateFolder() const { return Path("state") + "/tapeloom"; }
    // A copy of the small test tape, repeated.
    std::string Tape(const char* name, int copies = 1) {
        std::string one = Bytes(some), all;
        for (int i = 0; i < copies; ++i) all += one;
        WriteBytes(Path(name), all);
        return Path(name);
    }
    // Starts a window in a process of its own; returns once it says it is ready.
    QProcess* StartDriver(const QStringList& arguments, QString* ready = nullptr) {
        auto driver = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(Path("state")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        driver->setProcessEnvironment(environment);
        driver->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver->start(QStringLiteral(TAPELOOM_JOURNALDRIVER), arguments);
        QProcess* started = driver.get();
        drivers.push_back(std::move(driver));
        QString line = ReadLine(*started);
        EXPECT_TRUE(line.startsWith(QStringLiteral("ready"))) << line.toStdString();
        if (ready) *ready = line;
        return started;
    }
    // The driver's next line of output (empty when it ended without one).
    static QString ReadLine(QProcess& process) {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(60000)) return {};
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    // The journals in the state folder (files, not the locks or records).
    std::vector<std::string> JournalFiles() const {
        std::vector<std::string> names;
        std::error_code code;
        for (const auto& entry : fs::directory_iterator(StateFolder(), code)) {
            std::string name = entry.path().filename();
            if (name.ends_with(".base") || name.ends_with(".step")) names.push_back(name);
        }
        return names;
    }
    // Waits until the window's journal holds what the list shows.
    void WaitForJournal() {
        while (window->Recovery().Pending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (TJournalWriter* writer = window->Recovery().Writer()) writer->Flush();
    }
    // The list a file opens as.
    std::string OpenedText(const std::string& path) {
        TSpectrumFile list;
        TOptions options;
        EXPECT_NE(OpenFileIntoList(list, path, options).type, ftNone);
        return ListText(list);
    }

    std::vector<std::unique_ptr<QProcess>> drivers;
};

TEST_F(Recovery, EditsSurviveAKill) {
    std::string tape = Tape("some.tap");
    std::string before = Path("before.lmf");
    QString ready;
    QProcess* driver = StartDriver({"--tape", QString::fromStdString(tape), "--text", QString::fromStdString(before)}, &ready);
    ASSERT_EQ(::kill(static_cast<pid_t>(driver->processId()), SIGKILL), 0);
    ASSERT_TRUE(driver->waitForFinished(60000));
    EXPECT_EQ(driver->exitStatus(), QProcess::CrashExit);
    std::string edited = Bytes(before);
    ASSERT_FALSE(edited.empty());
    // The driver did edit: its list is not the tape's any more.
    ASSERT_NE(edited, OpenedText(tape));
    // The file the edits were made to is gone: they are recovered all the same.
    fs::remove(tape);

    host.answers = {TPromptAnswer::Yes};
    Start();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(host.questions[0].starts_with(
        "Tapeloom did not close properly. Recover the unsaved changes to some.tap (changed "))
        << host.questions[0];
    EXPECT_EQ(ListText(File()), edited);
    EXPECT_EQ(QStringLiteral("ready %1").arg(File().Count()), ready);
    EXPECT_TRUE(File().Modified());
    // Named after the file, but saving it asks where.
    EXPECT_EQ(window->Document().Name().FileName(), "some.tap");
    EXPECT_TRUE(window->Document().Name().NeedsSaveAs());
    // The window keeps it in a journal of its own; the old one is gone.
    WaitForJournal();
    EXPECT_EQ(JournalFiles().size(), 1u);
    EXPECT_TRUE(TLeftJournals::Find(StateFolder()).Journals().empty());
}

TEST_F(Recovery, EditsSurviveAKillDuringALongSave) {
    std::string tape = Tape("long.tap", 2000);
    std::string original = Bytes(tape);
    std::string before = Path("before.lmf");
    QProcess* driver = StartDriver(
        {"--tape", QString::fromStdString(tape), "--text", QString::fromStdString(before), "--save"});
    EXPECT_EQ(ReadLine(*driver), QStringLiteral("saving"));
    ASSERT_TRUE(driver->waitForFinished(60000));
    EXPECT_EQ(driver->exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(driver->readAll().isEmpty()); // never "saved"
    // It died while writing: its temporary file is there, cut off, and the
    // tape is as it was.
    int cutOff = 0;
    for (const auto& entry : fs::directory_iterator(folder.path().toStdString()))
        if (entry.path().filename().string().starts_with("long.tap.")) {
            ++cutOff;
            EXPECT_EQ(entry.file_size(), 1024u);
        }
    EXPECT_EQ(cutOff, 1);
    EXPECT_EQ(Bytes(tape), original);

    host.answers = {TPromptAnswer::Yes};
    Start();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].find("long.tap (changed "), std::string::npos);
    std::string edited = Bytes(before);
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ(ListText(File()), edited);
}

TEST_F(Recovery, ADamagedJournalIsRefusedWithAMessage) {
    std::string error;
    ASSERT_TRUE(PrepareRecoveryFolder(StateFolder(), error)) << error;
    TSpectrumFile list;
    TOptions options;
    ASSERT_NE(OpenFileIntoList(list, some, options).type, ftNone);
    {
        TRecoveryJournal journal(StateFolder(), "1-dead");
        ASSERT_TRUE(journal.Write(list.TakeImage(), {"/tapes/some.tap", ftTap, false, 1700000000}, error))
            << error;
    }
    std::string base = StateFolder() + "/1-dead.00000001.base";
    ASSERT_TRUE(fs::exists(base));
    fs::resize_file(base, fs::file_size(base) - 3);

    Start();
    EXPECT_TRUE(host.questions.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].starts_with("The unsaved changes to some.tap cannot be recovered: "))
        << host.messages[0];
    EXPECT_NE(host.messages[0].find(base + ".damaged"), std::string::npos) << host.messages[0];
    EXPECT_EQ(File().Count(), 0);
    EXPECT_TRUE(fs::exists(base + ".damaged"));
    EXPECT_TRUE(TLeftJournals::Find(StateFolder()).Journals().empty());
}

// Journals left by windows that are gone, written here.
class LeftJournals : public Recovery {
  protected:
    void Leave(const std::string& id, const std::string& path, int blocks) {
        std::string error;
        ASSERT_TRUE(PrepareRecoveryFolder(StateFolder(), error)) << error;
        TSpectrumFile list;
        for (int i = 0; i < blocks; ++i) list.AddDataBlock(btCustomData, false, TByteBuffer(10, static_cast<std::uint8_t>(i)), -1);
        TRecoveryJournal journal(StateFolder(), id);
        ASSERT_TRUE(journal.Write(list.TakeImage(), {path, ftTap, false, 1700000000 + blocks}, error)) << error;
        texts[id] = ListText(list);
    }
    std::map<std::string, std::string> texts;
};

TEST_F(LeftJournals, SeveralAreOfferedInOneQuestion) {
    Leave("1-aa", "/tapes/one.tap", 3);
    Leave("2-bb", "", 5);
    std::vector<std::string> others;
    window->Recovery().startRecoveryWindow = [&others](const std::string& id) {
        others.push_back(id);
        return true;
    };
    host.answers = {TPromptAnswer::Yes};
    Start();
    ASSERT_EQ(host.questions.size(), 1u);
    const std::string& question = host.questions[0];
    EXPECT_TRUE(question.starts_with(
        "Tapeloom did not close properly. Recover the unsaved changes to these files?"));
    EXPECT_NE(question.find("one.tap (changed "), std::string::npos);
    EXPECT_NE(question.find("a new file (changed "), std::string::npos);
    // The newest here, the other in a window of its own, which takes it over.
    EXPECT_EQ(ListText(File()), texts["2-bb"]);
    EXPECT_FALSE(window->Document().Name().HasName());
    EXPECT_EQ(others, std::vector<std::string>{"1-aa"});
    TLeftJournals left = TLeftJournals::FindOne(StateFolder(), "1-aa");
    ASSERT_EQ(left.Journals().size(), 1u);
}

TEST_F(LeftJournals, LaterKeepsThemAndDiscardDeletesThem) {
    Leave("1-aa", "/tapes/one.tap", 3);
    host.answers = {TPromptAnswer::Cancel};
    Start();
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(File().Count(), 0);
    EXPECT_EQ(JournalFiles().size(), 1u);

    Tmainform second(&store, &host);
    host.answers = {TPromptAnswer::No};
    second.Start({});
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_TRUE(JournalFiles().empty());
    Tmainform third(&store, &host);
    third.Start({});
    EXPECT_EQ(host.questions.size(), 2u);
}

TEST_F(LeftJournals, TheRecoverSwitchTakesOverOneWithoutAsking) {
    Leave("1-aa", "/tapes/one.tap", 3);
    Leave("2-bb", "/tapes/two.tap", 4);
    window->Start({QStringLiteral("/RECOVER=1-aa")});
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(ListText(File()), texts["1-aa"]);
    EXPECT_EQ(window->Document().Name().FileName(), "one.tap");
    // The other is left for the next start.
    EXPECT_EQ(TLeftJournals::FindOne(StateFolder(), "2-bb").Journals().size(), 1u);
}

TEST_F(Recovery, TheJournalLivesWhileChangesAreUnsaved) {
    std::string tape = Tape("some.tap");
    Start();
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(tape), true));
    EXPECT_TRUE(JournalFiles().empty());
    window->ApplySelection(TBlockSelection{2});
    window->Action("EditDeleteAction")->trigger();
    WaitForJournal();
    EXPECT_EQ(JournalFiles().size(), 1u);
    // Saved: gone.
    host.answers = {TPromptAnswer::Yes, TPromptAnswer::Yes};
    window->Action("FileSaveAction")->trigger();
    ASSERT_FALSE(File().Modified());
    WaitForJournal();
    EXPECT_TRUE(JournalFiles().empty());
    // Undone back to the file: nothing is unsaved. (Another kind of edit
    // than before the save, which would join the same undo step.)
    window->ApplySelection(TBlockSelection{2});
    window->Action("EditMoveDownAction")->trigger();
    WaitForJournal();
    EXPECT_EQ(JournalFiles().size(), 1u);
    window->Action("EditUndoAction")->trigger();
    ASSERT_FALSE(File().Modified());
    WaitForJournal();
    EXPECT_TRUE(JournalFiles().empty());
    // Closed without saving by the user's choice: gone.
    window->Action("EditRedoAction")->trigger();
    ASSERT_TRUE(File().Modified());
    WaitForJournal();
    EXPECT_EQ(JournalFiles().size(), 1u);
    host.answers = {TPromptAnswer::No};
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(Recovery, ALongOperationWritesTheJournalAtOnce) {
    std::string tape = Tape("some.tap");
    Start();
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(tape), true));
    window->ApplySelection(TBlockSelection{2});
    window->Action("EditDeleteAction")->trigger();
    // The change waits for the journal's clock ...
    ASSERT_TRUE(window->Recovery().Pending());
    EXPECT_TRUE(JournalFiles().empty());
    // ... but not when a long operation begins.
    window->ProgressbarForm().Start(10, QStringLiteral("Working"), false);
    EXPECT_FALSE(window->Recovery().Pending());
    EXPECT_EQ(JournalFiles().size(), 1u);
    window->ProgressbarForm().Finish();
}

// The window with a copy of the test tape open.
class ChangedOnDisk : public Recovery {
  protected:
    void SetUp() override {
        Recovery::SetUp();
        tape = Tape("some.tap");
        Start();
        ASSERT_TRUE(window->OpenFile(QString::fromStdString(tape), true));
    }
    TFileChangedBar& Bar() { return window->FileChangedBar(); }
    // Waits for the window to notice a change of the file.
    void WaitForNotice() {
        QSignalSpy notice(&window->DiskWatch(), &TFileChangeWatch::changedOnDisk);
        ASSERT_TRUE(notice.wait(30000));
    }
    void ChangeInPlace() { WriteBytes(tape, Bytes(some), std::ios::app); }
    void Replace(int copies) {
        std::string other = Path("other.tap");
        std::string bytes;
        for (int i = 0; i < copies; ++i) bytes += Bytes(some);
        WriteBytes(other, bytes);
        fs::rename(other, tape);
    }

    std::string tape;
};

TEST_F(ChangedOnDisk, TheBarSaysWhatAnotherProgramDid) {
    struct TCase {
        const char* what;
        std::function<void()> change;
        const char* text;
        bool reload;
    };
    const std::vector<TCase> cases = {
        {"changed", [this] { ChangeInPlace(); }, "some.tap was changed by another program.", true},
        {"replaced", [this] { Replace(2); }, "some.tap was replaced by another program.", true},
        {"deleted", [this] { fs::remove(tape); }, "some.tap was deleted by another program.", false},
    };
    for (const TCase& change : cases) {
        SCOPED_TRACE(change.what);
        WriteBytes(tape, Bytes(some));
        ASSERT_TRUE(window->OpenFile(QString::fromStdString(tape), true));
        EXPECT_TRUE(Bar().isHidden());
        change.change();
        WaitForNotice();
        EXPECT_FALSE(Bar().isHidden());
        EXPECT_EQ(Bar().Text().toStdString(), change.text);
        EXPECT_EQ(!Bar().ReloadButton()->isHidden(), change.reload);
        // Keep mine: the list stays, the bar goes.
        int count = File().Count();
        Bar().KeepMineButton()->click();
        EXPECT_TRUE(Bar().isHidden());
        EXPECT_EQ(File().Count(), count);
    }
}

TEST_F(ChangedOnDisk, ReloadReadsTheFileAndAsksFirstWhenThereAreChanges) {
    int count = File().Count();
    Replace(2);
    WaitForNotice();
    // Nothing unsaved: reloaded at once.
    Bar().ReloadButton()->click();
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(Bar().isHidden());
    int twice = File().Count();
    EXPECT_GT(twice, count);
    EXPECT_FALSE(File().Modified());
    // The watch follows the new file: a further change is seen too.
    window->ApplySelection(TBlockSelection{2});
    window->Action("EditDeleteAction")->trigger();
    ASSERT_TRUE(File().Modified());
    ChangeInPlace();
    WaitForNotice();
    EXPECT_EQ(Bar().Text().toStdString(), "some.tap was changed by another program.");
    host.answers = {TPromptAnswer::No};
    Bar().ReloadButton()->click();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], ReloadDiscardsChangesQuestion(tape));
    EXPECT_EQ(File().Count(), twice - 1);
    EXPECT_TRUE(File().Modified());
    host.answers = {TPromptAnswer::Yes};
    Bar().ReloadButton()->click();
    EXPECT_EQ(ListText(File()), OpenedText(tape));
    EXPECT_FALSE(File().Modified());
    EXPECT_TRUE(Bar().isHidden());
}

TEST_F(ChangedOnDisk, SavingOverAChangedFileAsksFirst) {
    window->ApplySelection(TBlockSelection{2});
    window->Action("EditDeleteAction")->trigger();
    ChangeInPlace();
    std::string theirs = Bytes(tape);
    host.answers = {TPromptAnswer::No};
    window->Action("FileSaveAction")->trigger();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "some.tap was changed by another program since you opened it. Overwrite it?");
    EXPECT_EQ(Bytes(tape), theirs);
    EXPECT_TRUE(File().Modified());
    // Yes to it, and to the usual questions before writing over a file.
    host.answers = {TPromptAnswer::Yes, TPromptAnswer::Yes, TPromptAnswer::Yes};
    window->Action("FileSaveAction")->trigger();
    EXPECT_FALSE(File().Modified());
    EXPECT_NE(Bytes(tape), theirs);
    // The program's own save is no change by another program.
    QApplication::processEvents();
    window->DiskWatch().Check();
    EXPECT_TRUE(Bar().isHidden());
    EXPECT_EQ(window->DiskWatch().ChangeSinceKnown(), TFileChange::None);
    window->ApplySelection(TBlockSelection{2});
    window->Action("EditDeleteAction")->trigger();
    host.questions.clear();
    host.answers = {TPromptAnswer::Yes, TPromptAnswer::Yes};
    window->Action("FileSaveAction")->trigger();
    EXPECT_FALSE(File().Modified());
    // Only the usual questions before writing over a file and its backup.
    for (const std::string& question : host.questions)
        EXPECT_EQ(question.find("another program"), std::string::npos) << question;
}

TEST_F(Recovery, AFileOpenInAnotherWindowIsSaidSo) {
    std::string tape = Tape("some.tap");
    QProcess* other = StartDriver({"--tape", QString::fromStdString(tape), "--hold"});
    Start();
    // Switch to that window: it is asked to come to the front, nothing opens here.
    host.answers = {TPromptAnswer::Yes};
    EXPECT_FALSE(window->OpenFile(QString::fromStdString(tape), true));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], OpenInAnotherWindowQuestion(tape));
    EXPECT_EQ(ReadLine(*other), QStringLiteral("shown"));
    EXPECT_EQ(File().Count(), 0);
    // Open it here too.
    host.answers = {TPromptAnswer::No};
    EXPECT_TRUE(window->OpenFile(QString::fromStdString(tape), true));
    EXPECT_GT(File().Count(), 0);
    // Another file is not asked about.
    std::string another = Tape("another.tap");
    EXPECT_TRUE(window->OpenFile(QString::fromStdString(another), true));
    EXPECT_EQ(host.questions.size(), 2u);
}

} // namespace
