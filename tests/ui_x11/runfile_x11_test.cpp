// SPDX-License-Identifier: GPL-3.0-or-later
// Run file on a real display: the window hands its tape to a stand-in
// program through the toolbar action; a screenshot of the window is kept.

#include "shell/fileio.h"
#include "support/scriptedhost.h"
#include "ui/mainform.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include "waitforexposed.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

// The stub has 20 seconds to write what it received, and the file is checked every 10 ms.
constexpr int kStartDeadlineMs = 20000;
constexpr unsigned long kPollMs = 10;

TEST(RunFileOnDisplay, HandsTheTapeToTheAssociatedProgram) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    std::string stub = folder.filePath(QStringLiteral("emulator")).toStdString();
    std::string received = folder.filePath(QStringLiteral("received")).toStdString();
    // The stub writes its first argument to a .part file and then renames it, so the received file
    // appears only when complete. It then stays alive with sleep, so its process id can still be
    // signalled at the end.
    std::ofstream(stub) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << received << ".part'\n"
                        << "mv '" << received << ".part' '" << received << "'\n"
                        << "exec sleep 600\n";
    // owner_all includes the execute bit, so the script can be started.
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    // Spaces and parentheses in the name test that the path reaches the program as one exact
    // argument.
    std::string tape = folder.filePath(QStringLiteral("my game (1984).tap")).toStdString();
    // One data record: length 3, flag 255, one byte and its checksum.
    const TByteBuffer record{3, 0, 0xFF, 0x01, 0xFE};
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(tape, record, error)) << error;

    TMemorySettingsStore store;
    // These settings tie TAP files to the stub, with [DestLongFilePath] as its parameter, which
    // the test expects to become the tape's path.
    store.Write(kSpecialExtensionsKey, "TAP");
    store.Write("TAP application", stub);
    store.Write("TAP parameters", "[DestLongFilePath]");
    TScriptedHost host;
    Tmainform window(&store, &host);
    window.show();
    window.Start({QString::fromStdString(tape)});
    WaitForExposed(window);
    window.setbuttonstates();
    QApplication::processEvents();
    // Run file must be enabled once the tape is loaded and the button states are refreshed.
    ASSERT_TRUE(window.Action("RunFileAction")->isEnabled());
    QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/runfile_mainwindow.png"));

    window.Action("RunFileAction")->trigger();
    QDeadlineTimer deadline(kStartDeadlineMs);
    while (!QFileInfo::exists(QString::fromStdString(received)) && !deadline.hasExpired())
        QThread::msleep(kPollMs); // the program runs apart from us; nothing to wait on
    std::ifstream in(received);
    std::string argument((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(argument, tape);
    // No message was raised through the host during the run.
    EXPECT_TRUE(host.messages.empty());
    std::int64_t pid = window.DesktopRunServices().LastProcessId();
    ASSERT_GT(pid, 0);
    // SIGTERM ends the stub's sleep. kill returns 0 only if the signal was delivered.
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
}

} // namespace
