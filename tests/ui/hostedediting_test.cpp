// SPDX-License-Identifier: GPL-3.0-or-later
// The editing dialog with the stand-in as its sibling program, paired with
// the program's own window (no display to embed in here): the block goes
// there, OK and Cancel reach it, an edited block comes back into the list, and
// nobody but the started program can send one.

#include "editors/hostedblock.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "model/tapeheader.h"
#include "ui/externalapplicationform.h"
#include "ui/hostedstandin.h"

#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "privateruntimetest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class HostedEditing : public PrivateRuntimeTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(AddTapeProgramLineHeader(file_, 100, 0, -1, "prog", 10));
        file_.AddDataBlock(btProgramSection, true, TByteBuffer(100, 1), -1);
        file_.AddDataBlock(btStandardData, false, TByteBuffer{7}, -1);
        file_.SetModified(false);
    }

    // Runs the dialog for the program block; then runs while the dialog is up.
    bool Execute(TExternalApplicationForm& form, const QString& path,
                 const std::function<void()>& then) {
        form.tickIntervalMs = kFastTickMs;
        QTimer::singleShot(0, &form, [&form, then] {
            then();
            if (form.isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                form.done(QDialog::Rejected);
            }
        });
        return form.ExecuteForBlock(path, fpQuillpad, 1, file_);
    }
    bool WaitClosed(TExternalApplicationForm& form) {
        return WaitUntilDone([&] { return !form.isVisible(); });
    }

    static constexpr int kFastTickMs = 100;
    TSpectrumFile file_;
};

TEST_F(HostedEditing, OkBringsTheEditedBlockBackWithItsHeader) {
    THostedStandIn standin;
    TFixedPrompt prompt(TPromptAnswer::No);
    TExternalApplicationForm form(prompt);
    int changed = 0;
    form.OnBlockChanged = [&] { ++changed; };
    bool ok = Execute(form, standin.Path(), [&] {
        ASSERT_TRUE(standin.WaitLogged(QStringLiteral("message 1 2 ")));
        EXPECT_FALSE(form.Embedding());
        form.okbutton()->click();
        ASSERT_TRUE(WaitClosed(form));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(standin.Logged(QStringLiteral("message 5 1003 ")));
    EXPECT_TRUE(standin.Logged(QStringLiteral("returned")));
    EXPECT_FALSE(standin.Logged(QStringLiteral("message 5 1004 ")));
    // The block has 16 bytes more, keeps its number, and the header says so.
    ASSERT_EQ(file_.Count(), 3);
    EXPECT_EQ(file_.GetBlockLength(1), 116);
    TByteBuffer expected(100, 1);
    expected.insert(expected.end(), 16, 0x2A);
    EXPECT_EQ(file_.GetBlockDataCopy(1), expected);
    EXPECT_EQ(file_.GetBlockNumber(1), file_.GetBlockNumber(0));
    TTapeHeader header;
    ASSERT_TRUE(DecodeTapeHeader(file_.GetBlockData(0), header));
    EXPECT_EQ(header.length, 116);
    EXPECT_TRUE(file_.Modified());
    // The strip counted from one second while the program came up, then showed it.
    ASSERT_FALSE(form.StripHistory().isEmpty());
    EXPECT_EQ(form.StripHistory().front(), QStringLiteral("Loading Quillpad (1 sec.) ..."));
    EXPECT_TRUE(form.StripHistory().contains(QStringLiteral("Quillpad    ")));
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(HostedEditing, CancelAsksTheProgramToCloseAndKeepsTheBlock) {
    THostedStandIn standin;
    TFixedPrompt prompt(TPromptAnswer::No);
    TExternalApplicationForm form(prompt);
    bool ok = Execute(form, standin.Path(), [&] {
        ASSERT_TRUE(standin.WaitLogged(QStringLiteral("message 1 2 ")));
        form.cancelbutton()->click();
        // Open until the program has gone.
        EXPECT_TRUE(standin.WaitLogged(QStringLiteral("message 5 1004 ")));
        ASSERT_TRUE(WaitClosed(form));
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(file_.GetBlockLength(1), 100);
    EXPECT_FALSE(file_.Modified());
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(HostedEditing, AnotherProcessCannotSendABlockAndAHangingProgramCanBeEnded) {
    THostedStandIn standin;
    standin.environment.Set("TAPELOOM_STANDIN_HANG", "1");
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TExternalApplicationForm form(prompt);
    qint64 pid = 0;
    bool ok = Execute(form, standin.Path(), [&] {
        ASSERT_TRUE(standin.WaitLogged(QStringLiteral("message 1 2 ")));
        pid = form.ProcessId();
        // Even with the right socket and token, a block from another process is turned away.
        TScopedEnvironment environment;
        environment.Set(kHostSocketVariable, QFile::encodeName(form.HostChannel().SocketPath()));
        environment.Set(kHostTokenVariable, form.HostChannel().Token());
        QString otherLog = standin.Folder() + QStringLiteral("/other.log");
        QProcess other;
        other.start(QStringLiteral(TAPELOOM_STANDIN),
                    {QStringLiteral("--program"), QStringLiteral("4"), QStringLiteral("--log"),
                     otherLog, QStringLiteral("--send-host")});
        // Our own event loop runs meanwhile, or nobody would answer it.
        ASSERT_TRUE(WaitUntilDone([&] { return other.state() == QProcess::NotRunning; }));
        QFile log(otherLog);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("not sent"));
        EXPECT_GE(form.HostChannel().Refused(), 1);

        // The program does not close: the dialog stays, then offers to end it.
        form.cancelbutton()->click();
        EXPECT_TRUE(standin.WaitLogged(QStringLiteral("message 5 1004 ")));
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(prompt.questions.empty());
        form.cancelbutton()->click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(prompt.questions, EndProgramQuestion(fpQuillpad) + "\n");
    EXPECT_EQ(file_.GetBlockLength(1), 100);
    EXPECT_FALSE(file_.Modified());
    ASSERT_GT(pid, 0);
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0); // ended
}

TEST_F(HostedEditing, AnUnknownProgramStartsNothing) {
    struct Case {
        const char* file;
        QByteArray version;
        std::string message;
    };
    for (const Case& c :
         {Case{"qpad", "2.1",
               "\"qpad\" is not a known application\r\nor not all necessary files are present!\n"},
          Case{"quillpad", "2.0",
               "Illegal version of \"quillpad\".\r\nPlease try to download a newer version "
               "(minimum 2.1)!\n"},
          Case{"quillpad", "",
               "\"quillpad\" is not a known application\r\nor not all necessary files are "
               "present!\n"}}) {
        THostedStandIn standin(QString::fromLatin1(c.file), c.version);
        TFixedPrompt prompt(TPromptAnswer::No);
        TExternalApplicationForm form(prompt);
        bool ok = Execute(form, standin.Path(), [&] {
            ASSERT_TRUE(WaitUntilDone([&] { return !prompt.messages.empty(); }));
            EXPECT_EQ(form.Monitor().Count(), 0);
            form.cancelbutton()->click(); // nothing runs: it closes at once
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(prompt.messages, c.message) << c.file;
        EXPECT_EQ(form.ProcessId(), 0);
        EXPECT_FALSE(standin.Logged(QStringLiteral("ready")));
    }
}

} // namespace
