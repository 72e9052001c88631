// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI-free half of editing a block in a hosted sibling program: the
// version check, the window tracking over recorded window states, and the
// messages that carry the block there and back.

#include "editors/appmonitor.h"
#include "editors/hostedblock.h"
#include "editors/knownapps.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "model/tapeheader.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <sys/stat.h>

namespace {

// A folder with executables named as asked and version files beside them.
class TProgramFolder {
  public:
    // The folder name joins the run's random seed and this object's address, so two folders alive
    // at the same time get different names.
    TProgramFolder() {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("tapeloom-known-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder_);
    }
    // The destructor removes the folder and everything written into it.
    ~TProgramFolder() { std::filesystem::remove_all(folder_); }
    // Writes a small shell script as the executable and returns its path. The version file, named
    // as the path plus kVersionFileSuffix, is written only for a non-empty version, so an empty
    // version means no version file.
    std::string Program(const std::string& name, const std::string& version) {
        std::string path = (folder_ / name).string();
        std::ofstream(path) << "#!/bin/sh\n";
        if (!version.empty()) std::ofstream(path + kVersionFileSuffix) << version << "\n";
        return path;
    }

  private:
    std::filesystem::path folder_;
};

TEST(KnownApps, VersionTextsAndComparison) {
    struct Case {
        const char* text;
        bool valid;
        const char* shown;
    };
    // Two to four dot-separated numbers are accepted and shown as given. One part, five parts, a
    // non-digit, a part above 65535, an empty text and an empty part are all rejected.
    for (const Case& c : std::vector<Case>{{"2.1", true, "2.1"},
                                           {"2.1.0.5", true, "2.1.0.5"},
                                           {"2.1.3", true, "2.1.3"},
                                           {"0.8", true, "0.8"},
                                           {"2", false, ""},
                                           {"2.1.0.5.1", false, ""},
                                           {"2.x", false, ""},
                                           {"2.65536", false, ""},
                                           {"", false, ""},
                                           {"2..1", false, ""}}) {
        std::optional<TFileVersion> version = ParseFileVersion(c.text);
        EXPECT_EQ(version.has_value(), c.valid) << c.text;
        if (version) EXPECT_EQ(FileVersionText(*version), c.shown) << c.text;
    }
    // Versions compare part by part, and with equal leading parts the version that has more parts
    // is greater.
    EXPECT_LT(*ParseFileVersion("2.0"), *ParseFileVersion("2.1"));
    EXPECT_LT(*ParseFileVersion("2.1"), *ParseFileVersion("2.1.0.5"));
    EXPECT_LT(*ParseFileVersion("2.65535"), *ParseFileVersion("3.0")); // high words as unsigned
    // 32768 and 65535 also compare as unsigned 16-bit values.
    EXPECT_LT(*ParseFileVersion("32768.0"), *ParseFileVersion("65535.0"));
}

TEST(KnownApps, ValidateProgramAgainstTheKnownRows) {
    TProgramFolder folder;
    struct Case {
        const char* name;
        const char* file;
        const char* version;
        TValidationCode code;
        const char* message;
    };
    // Application and file names match without regard to case. The version must reach the row's
    // minimum, and a higher major version passes.
    const std::vector<Case> cases = {
        {"Quillpad", "quillpad", "2.1", vcKnownApplication, ""},
        {"quillpad", "Quillpad", "2.1.0.5", vcKnownApplication, ""},
        {"Quillpad", "quillpad", "3.0", vcKnownApplication, ""},
        {"Quillpad", "quillpad", "2.0", vcOldVersion,
         "Illegal version of \"quillpad\".\rPlease try to download a newer version (minimum 2.1)!"},
        {"Kolorist", "kolorist", "2.1.9", vcOldVersion,
         "Illegal version of \"kolorist\".\rPlease try to download a newer version (minimum 2.2)!"},
        {"Quillpad", "quillpad", "", vcUnknownApplication,
         "\"quillpad\" is not a known application\ror not all necessary files are present!"},
        {"Quillpad", "qpad", "2.1", vcUnknownApplication,
         "\"qpad\" is not a known application\ror not all necessary files are present!"},
        {"Kolorist", "quillpad", "9.0", vcUnknownApplication,
         "\"quillpad\" is not a known application\ror not all necessary files are present!"},
        {"Opforge", "opforge", "0.8", vcKnownApplication, ""},
    };
    for (const Case& c : cases) {
        std::string path = folder.Program(c.file, c.version);
        TProgramValidation result = ValidateProgram(c.name, path);
        EXPECT_EQ(result.code, c.code) << c.name << " " << c.file << " " << c.version;
        EXPECT_EQ(result.message, c.message) << c.name << " " << c.file << " " << c.version;
        // Only a known application gets a row index.
        if (c.code == vcKnownApplication) EXPECT_GE(result.knownAppIndex, 0);
        // The version file is removed after each case, so a later case for the same file without a
        // version really finds none.
        std::filesystem::remove(path + kVersionFileSuffix);
    }
    // A path that does not exist fails before any version is looked at.
    TProgramValidation missing = ValidateProgram("Quillpad", "/nonexistent/quillpad");
    EXPECT_EQ(missing.code, vcExecutableMissing);
    EXPECT_EQ(missing.message, "EXE file not found!");
    // A version "file" that is a pipe is not read (it would block).
    std::string piped = folder.Program("opforge", "");
    // The pipe stands where the version file would be, and mkfifo must succeed for the check to
    // mean anything.
    ASSERT_EQ(mkfifo((piped + kVersionFileSuffix).c_str(), 0600), 0);
    EXPECT_EQ(ValidateProgram("Opforge", piped).code, vcUnknownApplication);
    // A lying version file (too long, or not a version) is no version.
    std::string path = folder.Program("quillpad", std::string(200, '9'));
    EXPECT_EQ(ValidateProgram("Quillpad", path).code, vcUnknownApplication);
}

// Records what the monitor asks of the platform.
class TRecordingHost : public TMonitorHost {
  public:
    bool Adopt(TApplicationItem& entry, const TWindowItem& window) override {
        adoptAttempts.push_back(window.info.window);
        if (refuse) return false;
        adopted[entry.id] = window.info.window;
        return true;
    }
    bool ProcessRunning(std::int64_t processId) override { return running.count(processId) != 0; }
    void Hosted(TApplicationItem& entry) override { hosted.push_back(entry.window); }
    void EntryRemoved(TApplicationItem& entry) override { removed.push_back(entry.id); }

    bool refuse = false;
    std::set<std::int64_t> running;
    std::vector<TWindowId> adoptAttempts;
    std::map<int, TWindowId> adopted;
    std::vector<TWindowId> hosted;
    std::vector<int> removed;
};

// A snapshot of a window of the given process, sized 400 by 300 and belonging to /opt/quillpad;
// callers change size, visibility or executable as a case needs.
TWindowSnapshot Window(TWindowId id, std::int64_t pid, const std::string& caption,
                       const std::string& className = "quillpad") {
    TWindowSnapshot window;
    window.window = id;
    window.processId = pid;
    window.caption = caption;
    window.className = className;
    window.executablePath = "/opt/quillpad";
    window.width = 400;
    window.height = 300;
    return window;
}

TEST(WindowTracking, StatesOfTheWindowList) {
    TAppInfo list;
    // In the first update every window is new.
    list.Update({Window(1, 10, "a"), Window(2, 10, "b")});
    EXPECT_EQ(list.Items()[0].state, wsNew);
    // FinishUpdate closes the round, and the next Update compares against it.
    list.FinishUpdate();
    list.Update({Window(1, 10, "a"), Window(2, 10, "b changed")});
    EXPECT_EQ(list.Find(1)->state, wsUnchanged);
    EXPECT_EQ(list.Find(2)->state, wsChanged);
    list.FinishUpdate();
    // A marked window counts as changed in the next update even when its caption is the same.
    list.Mark(1);
    list.Update({Window(1, 10, "a")});
    EXPECT_EQ(list.Find(1)->state, wsChanged); // marked: looked at again
    // A window missing from the update is marked gone, then dropped at FinishUpdate.
    EXPECT_EQ(list.Find(2)->state, wsGone);
    list.FinishUpdate();
    EXPECT_EQ(list.Find(2), nullptr);
    // The same handle in another process is another window.
    list.Update({Window(1, 11, "a")});
    EXPECT_EQ(list.Items().size(), 2u);
    EXPECT_EQ(list.Items()[0].state, wsGone);
    EXPECT_EQ(list.Items()[1].state, wsNew);
}

TEST(WindowTracking, WaitsCountingSecondsThenAdoptsTheMainWindowOnly) {
    TRecordingHost host;
    host.running = {10};
    TApplicationMonitor monitor(host);
    // The entry waits for a window of process 10 and shows the application name with the seconds
    // waited, starting at 1.
    int id = monitor.AddEntry("/opt/quillpad", 10, 0);
    EXPECT_EQ(StripText(*monitor.FindEntry(id)), "Loading Quillpad (1 sec.) ...");
    // Tick returns true while entries remain, and each tick adds a second.
    EXPECT_TRUE(monitor.Tick({}));
    EXPECT_EQ(StripText(*monitor.FindEntry(id)), "Loading Quillpad (2 sec.) ...");

    // A floating toolbar, a tool window, another program's window, a window
    // without size and one of another process with another executable: none is taken.
    TWindowSnapshot toolbar = Window(5, 10, "Tools", "TTBFloatingWindowParent");
    TWindowSnapshot tool = Window(6, 10, "Palette");
    tool.toolWindow = true;
    TWindowSnapshot stranger = Window(7, 99, "Editor");
    stranger.executablePath = "/usr/bin/editor";
    TWindowSnapshot empty = Window(8, 10, "Quillpad    ");
    empty.height = 0;
    // The window of process 10 with the main caption but zero height is caught as the entry's
    // window, yet is not offered to Adopt.
    EXPECT_TRUE(monitor.Tick({toolbar, tool, stranger, empty}));
    EXPECT_TRUE(host.adoptAttempts.empty());
    EXPECT_EQ(monitor.FindEntry(id)->kind, ekWaiting);
    EXPECT_EQ(monitor.FindEntry(id)->window, TWindowId{8}); // caught, not adoptable yet
    EXPECT_EQ(StripText(*monitor.FindEntry(id)), "Loading Quillpad (3 sec.) ...");

    // Once it has a size it is adopted (looked at again although unchanged).
    empty.height = 300;
    EXPECT_TRUE(monitor.Tick({toolbar, tool, stranger, empty}));
    ASSERT_EQ(host.hosted, std::vector<TWindowId>{8});
    EXPECT_EQ(monitor.FindEntry(id)->kind, ekHosted);
    EXPECT_TRUE(monitor.FindEntry(id)->adopted);
    EXPECT_EQ(StripText(*monitor.FindEntry(id)), "Quillpad    ");
    // The seconds counter stops at adoption, after three ticks.
    EXPECT_EQ(monitor.FindEntry(id)->secondsWaited, 3);

    // A second main window of the same process is not taken while one is hosted.
    EXPECT_TRUE(monitor.Tick({empty, Window(9, 10, "Quillpad    other")}));
    EXPECT_EQ(host.hosted.size(), 1u);
}

TEST(WindowTracking, AdoptionRefusedIsRetriedAtTheNextTick) {
    TRecordingHost host;
    host.running = {10};
    host.refuse = true;
    TApplicationMonitor monitor(host);
    monitor.AddEntry("/opt/quillpad", 10, 0);
    // Each tick while the host refuses makes one more attempt on the same window.
    monitor.Tick({Window(4, 10, "Quillpad    ")});
    monitor.Tick({Window(4, 10, "Quillpad    ")});
    EXPECT_EQ(host.adoptAttempts, (std::vector<TWindowId>{4, 4}));
    host.refuse = false;
    monitor.Tick({Window(4, 10, "Quillpad    ")});
    EXPECT_EQ(host.hosted, std::vector<TWindowId>{4});
}

TEST(WindowTracking, EntriesEndWithTheirProcessOrTheirWindow) {
    TRecordingHost host;
    host.running = {10, 20};
    TApplicationMonitor monitor(host);
    int hosted = monitor.AddEntry("/opt/quillpad", 10, 0);
    int waiting = monitor.AddEntry("/opt/kolorist", 20, 1);
    TWindowSnapshot painter = Window(2, 20, "Kolorist    ");
    painter.executablePath = "/opt/kolorist";
    // An invisible window is caught for the waiting entry but is not adopted.
    painter.visible = false; // caught, not shown yet
    monitor.Tick({Window(1, 10, "Quillpad    "), painter});
    EXPECT_TRUE(monitor.FindEntry(hosted)->adopted);
    EXPECT_EQ(monitor.FindEntry(waiting)->window, TWindowId{2});

    // The waiting program's window goes away with no other window: its entry goes.
    monitor.Tick({Window(1, 10, "Quillpad    ")});
    EXPECT_EQ(host.removed, std::vector<int>{waiting});

    // The hosted program replaces its main window: the new one is adopted.
    monitor.Tick({Window(1, 10, "Quillpad    "), Window(3, 10, "Find")});
    monitor.Tick({Window(3, 10, "Find"), Window(11, 10, "Quillpad    new")});
    EXPECT_EQ(monitor.FindEntry(hosted)->window, TWindowId{11});
    EXPECT_EQ(host.hosted.back(), TWindowId{11});

    // The process missing once is not enough, twice ends the entry and the timer.
    host.running.clear();
    EXPECT_TRUE(monitor.Tick({}));
    EXPECT_EQ(monitor.Count(), 1);
    EXPECT_FALSE(monitor.Tick({}));
    EXPECT_EQ(host.removed, (std::vector<int>{waiting, hosted}));
}

TEST(HostedBlock, OnlyTheStartedProcessWithItsTokenMaySpeak) {
    // The session holds the started process id and its token.
    THostedSession session(4242, "secret-token");
    EXPECT_TRUE(session.AcceptsPeer(4242));
    EXPECT_FALSE(session.AcceptsPeer(4243));
    // Process id 0 is never accepted, even when the session was made with it.
    EXPECT_FALSE(THostedSession(0, "t").AcceptsPeer(0));
    // The token must match exactly in case and length. A session with an empty token authenticates
    // nothing, and a token message carrying another command is refused.
    EXPECT_TRUE(session.Authenticates(HostTokenMessage("secret-token")));
    EXPECT_FALSE(session.Authenticates(HostTokenMessage("secret-tokeN")));
    EXPECT_FALSE(session.Authenticates(HostTokenMessage("secret")));
    EXPECT_FALSE(THostedSession(1, "").Authenticates(HostTokenMessage("")));
    TTransferMessage wrongCommand = HostTokenMessage("secret-token");
    wrongCommand.command = tcFirstBlock;
    EXPECT_FALSE(session.Authenticates(wrongCommand));
}

TEST(HostedBlock, ReturnedBlocksAreCheckedLikeAnyMessage) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3}, -1);
    std::string record = file.GetBlockRecord(0);
    TByteBuffer data{1, 2, 3};
    EXPECT_TRUE(CheckReturnedBlock(BlockMessage(record, data, false)).ok);

    // Splits the record at kFieldSeparator into kRecordFieldCount fields, replaces the one at
    // index field - rfType and joins them again, so that a single bad field can be forged.
    auto withField = [&](int field, const std::string& value) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (int i = 0; i < kRecordFieldCount; ++i) {
            std::size_t end = record.find(kFieldSeparator, start);
            fields.push_back(record.substr(start, end - start));
            start = end + 1;
        }
        fields[static_cast<std::size_t>(field - rfType)] = value;
        std::string text;
        for (std::size_t i = 0; i < fields.size(); ++i)
            text += (i ? std::string(1, kFieldSeparator) : "") + fields[i];
        return text;
    };
    // Rejected are a message marked as having further blocks, raw data instead of a block, a
    // sub-command, a record one field short, an out-of-range type, a length other than the three
    // data bytes, and data above kMaxReturnedBlockSize.
    TTransferMessage further = BlockMessage(record, data, true);
    TTransferMessage raw = BlockMessage(record, data, false);
    raw.kind = tkRawData;
    TTransferMessage oversized =
        BlockMessage(record, TByteBuffer(kMaxReturnedBlockSize + 1, 0), false);
    const std::vector<std::pair<std::string, TTransferMessage>> bad = {
        {"further block", further},
        {"raw data", raw},
        {"sub-command", SubCommandMessage(tsHostedOk)},
        {"nine fields", BlockMessage(record.substr(0, record.rfind(kFieldSeparator)), data, false)},
        {"type 294", BlockMessage(withField(rfType, "294"), data, false)},
        {"type -1", BlockMessage(withField(rfType, "-1"), data, false)},
        {"length 4", BlockMessage(withField(rfLength, "4"), data, false)},
        {"length 2", BlockMessage(withField(rfLength, "2"), data, false)},
        {"beyond the size limit", oversized},
    };
    for (const auto& [what, message] : bad)
        EXPECT_FALSE(CheckReturnedBlock(message).ok) << what;
    TTransferMessage truncated = BlockMessage(record, data, false);
    // A payload cut to six bytes is refused as well.
    truncated.payload.resize(6);
    EXPECT_FALSE(CheckReturnedBlock(truncated).ok);
}

TEST(HostedBlock, ReturnedBlockReplacesTheSelectedOneAndItsHeaderFollows) {
    TSpectrumFile file;
    // Rows are: 0 a one-byte block, 1 a program-line header, 2 its 100-byte program, 3 a one-byte
    // block holding 7.
    file.AddDataBlock(btStandardData, false, TByteBuffer{9}, -1);
    ASSERT_TRUE(AddTapeProgramLineHeader(file, 100, 0, -1, "prog", 10));
    file.AddDataBlock(btProgramSection, true, TByteBuffer(100, 1), -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer{7}, -1);
    int number = file.GetBlockNumber(2);
    int nextNumber = file.GetBlockNumber(3);
    // The flag is cleared so the later check shows that the replacement set it.
    file.SetModified(false);

    // The program sends back what it received, edited: 120 bytes now.
    TTransferMessage sent = BlockForProgram(file, 2);
    TReturnedBlock received = CheckReturnedBlock(sent);
    ASSERT_TRUE(received.ok);
    EXPECT_EQ(received.data, TByteBuffer(100, 1));
    TSpectrumFile edited;
    edited.AddDataBlock(btProgramSection, false, TByteBuffer(120, 2), -1);
    TReturnedBlock back =
        CheckReturnedBlock(BlockMessage(edited.GetBlockRecord(0), edited.GetBlockData(0), false));
    ASSERT_TRUE(back.ok);
    // Row 2 takes the 120 bytes and keeps its block number, as does the next row; the header in
    // row 1 is rewritten with length and param2 of 120.
    ASSERT_TRUE(ReplaceWithReturnedBlock(file, 2, back));

    EXPECT_TRUE(file.Modified());
    EXPECT_EQ(file.Count(), 4);
    EXPECT_EQ(file.GetBlockDataCopy(2), TByteBuffer(120, 2));
    EXPECT_EQ(file.GetBlockLength(2), 120);
    EXPECT_EQ(file.GetBlockNumber(2), number);
    EXPECT_EQ(file.GetBlockNumber(3), nextNumber);
    TTapeHeader header;
    ASSERT_TRUE(DecodeTapeHeader(file.GetBlockData(1), header));
    EXPECT_EQ(header.length, 120);
    EXPECT_EQ(header.param2, 120);
    // The block after the replaced one is untouched.
    EXPECT_EQ(file.GetBlockDataCopy(3), TByteBuffer{7});

    // Row 4 lies past the end and a default TReturnedBlock is not ok, so both replacements are
    // refused.
    EXPECT_FALSE(ReplaceWithReturnedBlock(file, 4, back));
    EXPECT_FALSE(ReplaceWithReturnedBlock(file, 0, TReturnedBlock{}));
}

} // namespace
