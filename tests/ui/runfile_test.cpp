// SPDX-License-Identifier: GPL-3.0-or-later
// Run file from the main window: a stand-in program of ours, named in the
// association table of the test's settings, receives the file as exactly the
// arguments the row asks for, whatever characters the file name holds.

#include "model/filetypes.h"
#include "support/scriptedhost.h"
#include "ui/mainform.h"
#include "ui/optionsform.h"

#include <QAction>
#include <QApplication>
#include <QStackedWidget>
#include <QTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kStartDeadlineMs = 20000;
constexpr unsigned long kPollMs = 10;

class RunFileAction : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
        // Writes its arguments, NUL-separated, and its process id, then waits
        // to be ended. The file is renamed into place so it is read whole.
        stub = folder.filePath(QStringLiteral("stub program")).toStdString();
        argumentsFile = folder.filePath(QStringLiteral("arguments")).toStdString();
        pidFile = folder.filePath(QStringLiteral("pid")).toStdString();
        std::ofstream(stub) << "#!/bin/sh\n"
                            << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                            << argumentsFile << ".part'\n"
                            << "echo $$ > '" << pidFile << "'\n"
                            << "mv '" << argumentsFile << ".part' '" << argumentsFile << "'\n"
                            << "exec sleep 600\n";
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        if (window) window->Document().File().SetModified(false);
        window.reset();
    }
    void MakeWindow() {
        window = std::make_unique<Tmainform>(&store, &host);
        window->Start({});
    }
    std::vector<std::string> ReceivedArguments() {
        QDeadlineTimer deadline(kStartDeadlineMs);
        while (!QFileInfo::exists(QString::fromStdString(argumentsFile)) && !deadline.hasExpired())
            QThread::msleep(kPollMs); // the program runs apart from us; nothing to wait on
        std::ifstream in(argumentsFile, std::ios::binary);
        std::vector<std::string> arguments;
        std::string argument;
        while (std::getline(in, argument, '\0'))
            arguments.push_back(argument);
        return arguments;
    }

    QTemporaryDir folder;
    TMemorySettingsStore store;
    TScriptedHost host;
    std::unique_ptr<Tmainform> window;
    std::string stub, argumentsFile, pidFile;
};

TEST_F(RunFileAction, StubReceivesHostileFileNameAsSingleArguments) {
    store.Write(kSpecialExtensionsKey, "TAP");
    store.Write("TAP application", stub);
    store.Write("TAP parameters", "[DestLongFile] \"--name=[destlongfile]\" [DestLongFilePath]");
    store.Write("TAP start directory", "[DestLongDir]");
    MakeWindow();

    std::string name = "-n a b;$(touch pwned)'\"`touch pwned2`.tap";
    std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    std::filesystem::copy_file(std::filesystem::path(TAPELOOM_TEST_DATA) / "ui" / "some.tap", path);
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(path), false));
    QAction* run = window->Action("RunFileAction");
    ASSERT_TRUE(run->isEnabled());
    run->trigger();
    EXPECT_TRUE(host.messages.empty());

    std::vector<std::string> arguments = ReceivedArguments();
    EXPECT_EQ(arguments, (std::vector<std::string>{name, "--name=" + name, path}));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("pwned2"))));

    std::int64_t pid = window->DesktopRunServices().LastProcessId();
    ASSERT_GT(pid, 0);
    std::ifstream pidIn(pidFile);
    std::int64_t reported = 0;
    pidIn >> reported;
    EXPECT_EQ(reported, pid);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
}

TEST_F(RunFileAction, MissingProgramIsReported) {
    store.Write(kSpecialExtensionsKey, "TAP");
    store.Write("TAP application",
                folder.filePath(QStringLiteral("no such program")).toStdString());
    store.Write("TAP parameters", "[DestLongFilePath]");
    MakeWindow();
    std::string path = folder.filePath(QStringLiteral("game.tap")).toStdString();
    std::filesystem::copy_file(std::filesystem::path(TAPELOOM_TEST_DATA) / "ui" / "some.tap", path);
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(path), false));
    window->Action("RunFileAction")->trigger();
    EXPECT_EQ(host.messages, std::vector<std::string>{kErrorRunningFile});
}

// With no program in the table and none from the desktop, tapes, snapshots
// and the disk images fuse opens go to fuse, looked for on PATH when Run file
// is used: installed after the window started, it is found. Without it the
// message says where to choose a program and offers the Applications page.
class RunFileFallback : public RunFileAction {
  protected:
    void SetUp() override {
        RunFileAction::SetUp();
        savedPath = qgetenv("PATH");
        bin = folder.filePath(QStringLiteral("bin")).toStdString();
        std::filesystem::create_directory(bin);
        // Only our folder: no desktop association tool, no real emulator.
        qputenv("PATH", QFile::encodeName(QString::fromStdString(bin)));
    }
    void TearDown() override {
        qputenv("PATH", savedPath);
        RunFileAction::TearDown();
    }
    // The stand-in emulator, as the stub of the fixture, with absolute paths
    // since PATH holds nothing else.
    void InstallFuse() {
        std::string fuse = bin + "/fuse";
        std::ofstream(fuse) << "#!/bin/sh\n"
                            << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                            << argumentsFile << ".part'\n"
                            << "echo $$ > '" << pidFile << "'\n"
                            << "/bin/mv '" << argumentsFile << ".part' '" << argumentsFile
                            << "'\n";
        std::filesystem::permissions(fuse, std::filesystem::perms::owner_all);
    }
    void Run(const std::string& path) {
        window->Document().Name().Assign(path, false, FileTypeOfName(path));
        window->setbuttonstates();
        QAction* run = window->Action("RunFileAction");
        ASSERT_TRUE(run->isEnabled());
        run->trigger();
    }
    QByteArray savedPath;
    std::string bin;
};

TEST_F(RunFileFallback, EmulatorInstalledLaterRunsItsDiskImages) {
    MakeWindow();
    std::string trd = folder.filePath(QStringLiteral("game.trd")).toStdString();
    std::ofstream(trd) << "disk";
    Run(trd);
    const std::string noProgram =
        "No program is set to run .trd files. Choose one in Options > Applications.";
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], noProgram + "\r\n" + kOpenApplicationsQuestion);
    EXPECT_TRUE(host.messages.empty()); // never "Error running destination file!"

    InstallFuse();
    for (const char* name : {"game.trd", "game.scl", "game.dsk", "game.mgt", "game.img",
                             "game.tzx", "game.z80"}) {
        std::filesystem::remove(argumentsFile);
        std::string path = folder.filePath(QString::fromLatin1(name)).toStdString();
        std::ofstream(path) << "data";
        Run(path);
        EXPECT_EQ(ReceivedArguments(), std::vector<std::string>{path}) << name;
    }
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(host.messages.empty());

    // A kind fuse does not open still has no program.
    std::string basic = folder.filePath(QStringLiteral("prog.bas")).toStdString();
    std::ofstream(basic) << "10 REM";
    Run(basic);
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[1].substr(0, 35), "No program is set to run .bas files");
}

TEST_F(RunFileFallback, YesOpensTheApplicationsPage) {
    MakeWindow();
    std::string trd = folder.filePath(QStringLiteral("game.trd")).toStdString();
    std::ofstream(trd) << "disk";
    host.answers = {TPromptAnswer::Yes};
    QString page;
    QTimer::singleShot(0, [&page] {
        if (auto* options = qobject_cast<Toptionsform*>(QApplication::activeModalWidget())) {
            auto* pages = options->findChild<QStackedWidget*>(QStringLiteral("optionsPages"));
            if (pages && pages->currentWidget()) page = pages->currentWidget()->objectName();
            options->reject();
        }
    });
    Run(trd);
    EXPECT_EQ(page, QStringLiteral("applicationsPage"));
}

} // namespace
