// SPDX-License-Identifier: GPL-3.0-or-later
// An archive member whose load stops at the load budget: the window offers
// the blocks read so far, as it does for a plain file or a damaged tape.

#include "mainwindowfixture.h"
#include "model/loadbudget.h"
#include "shell/fileio.h"
#include "support/archivewriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr std::uint64_t kSmallBudget = 4u << 20;

class ArchiveMemberBudget : public MainWindowFixture {
  protected:
    void SetUp() override {
        if (const char* before = std::getenv(kLoadBudgetVariable)) budgetBefore = before;
        setenv(kLoadBudgetVariable, std::to_string(kSmallBudget).c_str(), 1);
        MainWindowFixture::SetUp();
        Start();
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        if (budgetBefore.empty())
            unsetenv(kLoadBudgetVariable);
        else
            setenv(kLoadBudgetVariable, budgetBefore.c_str(), 1);
    }
    std::string budgetBefore;
};

TEST_F(ArchiveMemberBudget, TheBlocksReadBeforeTheBudgetAreOffered) {
    // A zero-filled TAP is an empty block every two bytes: far more than the
    // budget holds, from a member of a quarter of it.
    const std::string zeros(1u << 20, '\0');
    const std::string path = (folder.path() + "/games.zip").toStdString();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(
        path,
        MakeTestArchive({{"notes.tap", std::string("\x05\x00\xff\x01\x02\x03\xff", 7)},
                         {"dir/zeros.tap", zeros}},
                        TTestArchive::Zip),
        error))
        << error;
    const std::string budgetMessage = LoadBudgetMessage(kSmallBudget, 0).substr(0, 40);

    // No: the list stays as it was.
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(path), true, QStringLiteral("notes.tap")));
    const int notesCount = File().Count();
    host.answers = {TPromptAnswer::No};
    EXPECT_FALSE(window->OpenFile(QString::fromStdString(path), true, QStringLiteral("zeros.tap")));
    ASSERT_EQ(host.questions.size(), 1u) << (host.messages.empty() ? "" : host.messages.front());
    const std::string question = host.questions[0];
    EXPECT_NE(question.find(path + "|zeros.tap"), std::string::npos) << question;
    EXPECT_NE(question.find(budgetMessage), std::string::npos) << question;
    EXPECT_NE(question.find(" blocks read before the error?"), std::string::npos) << question;
    EXPECT_EQ(File().Count(), notesCount);
    EXPECT_EQ(window->Document().Name().FileName(), "notes.tap");

    // Yes: the blocks read, within the budget, as a new unsaved document
    // named after the member.
    host.questions.clear();
    host.answers = {TPromptAnswer::Yes};
    EXPECT_TRUE(window->OpenFile(QString::fromStdString(path), true, QStringLiteral("zeros.tap")));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_GT(File().Count(), notesCount);
    EXPECT_LT(static_cast<std::uint64_t>(File().Count()), kSmallBudget / LoadedBlockOverhead() + 1);
    EXPECT_TRUE(File().Modified());
    EXPECT_EQ(window->Document().Name().FileName(), "zeros.tap");
    EXPECT_TRUE(window->Document().Name().NeedsSaveAs());
    EXPECT_EQ(window->Document().Name().FileType(), ftTap);
}

} // namespace
