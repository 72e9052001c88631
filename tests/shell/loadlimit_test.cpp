// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/loadlimit.h"

#include "model/loadbudget.h"
#include "shell/damagedtape.h"
#include "shell/openfile.h"
#include "support/archivewriter.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// 4 MiB, 4 × 1048576 = 4194304 bytes, small enough that a 1 MiB tape of empty records runs past
// it.
constexpr std::uint64_t kSmallBudget = 4u << 20;

// The environment's budget for the life of the test.
class TBudgetVariable {
  public:
    // Saves whatever value the variable had before, then overwrites it with the byte count.
    explicit TBudgetVariable(std::uint64_t bytes) {
        if (const char* before = std::getenv(kLoadBudgetVariable)) before_ = before;
        setenv(kLoadBudgetVariable, std::to_string(bytes).c_str(), 1);
    }
    // An earlier value that was absent or empty is removed rather than set back as empty text.
    ~TBudgetVariable() {
        if (before_.empty()) unsetenv(kLoadBudgetVariable);
        else setenv(kLoadBudgetVariable, before_.c_str(), 1);
    }

  private:
    // The variable's value before construction; empty when it had none.
    std::string before_;
};

// Binary mode keeps the zero bytes as they are, and the temporary stream is closed at the end of
// the statement, so the file is complete when this returns.
void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A zero-filled TAP: a record of no bytes every two bytes.
std::string ZeroTape(std::size_t size) {
    return std::string(size, '\0');
}

// Only the first 40 characters are compared, because the rest of the message reports a block count
// that differs from one load to the next.
const std::string kBudgetMessage = LoadBudgetMessage(kSmallBudget, 0).substr(0, 40);

} // namespace

TEST(LoadLimit, TheMachineBudgetIsAtMostTwoGiBAndTheOptionOrEnvironmentChangesIt) {
    // The machine budget is never zero and never above kDefaultLoadBudget.
    EXPECT_GT(MachineLoadBudget(), 0u);
    EXPECT_LE(MachineLoadBudget(), kDefaultLoadBudget);
    TOptions options;
    // With the option unset, the machine budget applies; 64 MiB in the option gives 64 << 20 =
    // 67108864 bytes.
    EXPECT_EQ(LoadBudgetOf(options), MachineLoadBudget());
    options.LoadBudgetMiB = 64;
    EXPECT_EQ(LoadBudgetOf(options), 64u << 20);
    TBudgetVariable variable(kSmallBudget);
    ApplyLoadBudget(options);
    EXPECT_EQ(LoadBudgetBytes(), kSmallBudget) << "the environment outranks the option";
}

// A file that only looks small: zeros unpack to a block per two bytes.
TEST(LoadLimit, ATapeOfEmptyRecordsStopsAtTheBudgetWithTheMessageAndKeepsNothing) {
    TBudgetVariable variable(kSmallBudget);
    TScratchFolder scratch;
    std::filesystem::path folder = scratch.Path();
    struct Case {
        const char* name;
        bool inArchive;
    };
    for (const Case& item : {Case{"zeros.tap", false}, Case{"zeros.zip", true}}) {
        SCOPED_TRACE(item.name);
        std::filesystem::path path = folder / item.name;
        if (item.inArchive) {
            // Several members, each alone past the budget.
            std::vector<TTestMember> members;
            for (int member = 0; member < 4; ++member)
                members.push_back({"zeros" + std::to_string(member) + ".tap", ZeroTape(1 << 20)});
            std::vector<std::uint8_t> zip = MakeTestArchive(members, TTestArchive::Zip);
            WriteFile(path, std::string(zip.begin(), zip.end()));
        } else {
            WriteFile(path, ZeroTape(1 << 20));
        }
        TSpectrumFile file;
        // A load over the budget is refused as a whole: no file type, the budget flag set, the
        // budget message followed by the count of blocks read, and an empty list.
        TOpenResult opened = OpenFileIntoList(file, path.string(), TOptions{});
        EXPECT_EQ(opened.type, ftNone);
        EXPECT_TRUE(opened.overBudget);
        EXPECT_EQ(opened.message.substr(0, kBudgetMessage.size()), kBudgetMessage) << opened.message;
        EXPECT_NE(opened.message.find(" blocks read."), std::string::npos) << opened.message;
        EXPECT_EQ(file.Count(), 0);
    }
}

TEST(LoadLimit, ALoadWithinTheBudgetIsUntouched) {
    TBudgetVariable variable(kSmallBudget);
    TScratchFolder scratch;
    std::filesystem::path folder = scratch.Path();
    std::filesystem::path path = folder / "few.tap";
    // 200 zero bytes make 100 empty records, well within 4 MiB, so the tape opens normally.
    WriteFile(path, ZeroTape(200));
    TSpectrumFile file;
    TOpenResult opened = OpenFileIntoList(file, path.string(), TOptions{}, false);
    EXPECT_EQ(opened.type, ftTap) << opened.message;
    EXPECT_FALSE(opened.overBudget);
    EXPECT_GE(file.Count(), 100);
}

// The window offers the blocks read before the limit, as for a damaged tape.
TEST(LoadLimit, TheBlocksReadBeforeTheBudgetCanBeKept) {
    TBudgetVariable variable(kSmallBudget);
    std::string zeros = ZeroTape(1 << 20);
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(zeros.data()), zeros.size());
    TSpectrumFile file;
    TOptions options;
    options.AutoExplodeFiles = false;
    // Keeps the blocks read before the budget stops the load; their count must fit in the budget
    // at LoadedBlockOverhead() bytes per block.
    TRecoveredTape tape = RecoverBlocksBeforeError(file, bytes, "zeros.tap", options);
    EXPECT_EQ(tape.type, ftTap);
    EXPECT_GT(tape.blockCount, 0);
    EXPECT_LT(static_cast<std::uint64_t>(tape.blockCount), kSmallBudget / LoadedBlockOverhead() + 1);
}
