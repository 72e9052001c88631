// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/crc32.h"
#include "model/transfer.h"
#include "ui/channel/familychannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "privateruntimetest.h"

#include <gtest/gtest.h>

#include <memory>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls done first and only then checks the clock, so done always runs at least once. Each loop
// pumps Qt events for up to 20 ms and then sleeps 5 ms, so queued signals and socket reads are
// delivered while waiting. It returns false once more than timeoutMs (15 s by default) have
// passed.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Gives an empty list while the log cannot be opened, for example before the process has written
// it, so a WaitUntil poll simply keeps waiting. Empty lines are dropped.
QStringList LogLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList LinesStartingWith(const QStringList& lines, const QString& prefix) {
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix)) found << line;
    return found;
}

// A stand-in program running as its own process for the length of a test.
class TStandIn {
public:
    // The log path becomes folder/name.log and is appended to the caller's arguments as "--log
    // <path>". The process is started without waiting; WaitReady is what waits.
    TStandIn(const QString& folder, const QString& name, QStringList args) : log_(folder + "/" + name + ".log") {
        process_.setProgram(QStringLiteral(TAPELOOM_STANDIN));
        process_.setArguments(args << QStringLiteral("--log") << log_);
        process_.start();
    }
    // Kills the process and waits up to 5 s, so it does not outlive the test or its temporary
    // folder.
    ~TStandIn() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool WaitReady() {
        return WaitUntil([&] { return !LinesStartingWith(Lines(), QStringLiteral("ready")).isEmpty(); });
    }
    QStringList Lines() const { return LogLines(log_); }
    // Uses the first "ready " line and drops its 6 characters, so "ready /run/a.sock" gives
    // "/run/a.sock". Without such a line the result is an empty string.
    QString SocketPath() const {
        QStringList ready = LinesStartingWith(Lines(), QStringLiteral("ready "));
        return ready.isEmpty() ? QString() : ready.front().mid(6);
    }
    const QString& LogPath() const { return log_; }

private:
    QString log_;
    QProcess process_;
};

// Each test gets a fresh temporary folder for the logs. SetUp asserts that the folder was created,
// so every later path is inside a folder that exists.
class FamilyChannel : public PrivateRuntimeTest {
  protected:
    void SetUp() override { ASSERT_TRUE(work_.isValid()); }

    QString Folder() const { return work_.path(); }
    QTemporaryDir work_;
};

TEST_F(FamilyChannel, FramesSplitAndJoin) {
    TTransferMessage message{tcFirstBlock, tkBlock, {1, 2, 3}};
    QByteArray buffer = EncodeFrame(message) + EncodeFrame(SubCommandMessage(tsInsertReceived));
    TTransferMessage first, second, none;
    bool tooLarge = false;
    // The partial copy holds only the first 5 bytes, which is not a whole frame. TakeFrame reports
    // no frame and does not set tooLarge, while buffer stays whole.
    QByteArray partial = buffer.left(5);
    EXPECT_FALSE(TakeFrame(partial, first, tooLarge));
    EXPECT_FALSE(tooLarge);
    // Frames come out in the order they were encoded and are consumed from buffer. The third call
    // finds the buffer empty.
    ASSERT_TRUE(TakeFrame(buffer, first, tooLarge));
    ASSERT_TRUE(TakeFrame(buffer, second, tooLarge));
    EXPECT_FALSE(TakeFrame(buffer, none, tooLarge));
    EXPECT_EQ(first, message);
    EXPECT_EQ(second, SubCommandMessage(tsInsertReceived));
    // The header declares a length beyond the limit, so TakeFrame refuses it through tooLarge
    // rather than waiting for more bytes.
    QByteArray huge("\xff\xff\xff\x7f\0\0\0\0", 8);
    EXPECT_FALSE(TakeFrame(huge, none, tooLarge));
    EXPECT_TRUE(tooLarge);
}

TEST_F(FamilyChannel, PainterGetsScreenWithPaletteAndNothingElse) {
    TStandIn painter(Folder(), "painter", {"--program", "3"});
    ASSERT_TRUE(painter.WaitReady());
    TFamilyChannel channel(fpTapeloom);
    ASSERT_TRUE(channel.Listen());

    TSpectrumFile file;
    // The 6912-byte screen plus the 64-byte palette add up to the 6976 data bytes expected below,
    // although only row 0 is selected.
    file.AddDataBlock(btScreenSection, false, TByteBuffer(6912, 1), -1);
    file.AddDataBlock(btUlaPlusPalette, true, TByteBuffer(64, 2), -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 3), -1);
    ASSERT_TRUE(channel.SendMessages(fpKolorist, SelectionMessages(file, {0}, fpKolorist, false), false));
    // A 100-byte block is not for the painter: nothing goes out.
    EXPECT_TRUE(SelectionMessages(file, {2}, fpKolorist, false).empty());

    // Each logged message reads "message <a> <b> <payload size> <crc>". The expected size is 4 +
    // record.size() + 6976, and the CRC is padded to 8 lowercase hex digits.
    QStringList messages = LinesStartingWith(painter.Lines(), "message ");
    ASSERT_EQ(messages.size(), 1);
    // One first-block message whose payload holds the 4-byte length, the record and 6976 bytes.
    std::string record = OutgoingBlock(file, 0).record;
    EXPECT_EQ(messages[0], QStringLiteral("message 1 2 %1 %2")
                               .arg(4 + record.size() + 6976)
                               .arg(Crc32(EncodeBlockPayload(record, OutgoingBlock(file, 0).data)), 8, 16, QLatin1Char('0')));
}

TEST_F(FamilyChannel, ThreeBlocksToASecondInstance) {
    TStandIn instance(Folder(), "instance", {"--program", "1", "--receiver"});
    ASSERT_TRUE(instance.WaitReady());
    // The channel listens too, yet FindProgram must still return the other process's socket.
    TFamilyChannel channel(fpTapeloom);
    ASSERT_TRUE(channel.Listen());
    // Our own socket is never the target.
    EXPECT_EQ(channel.FindProgram(fpTapeloom), instance.SocketPath());

    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{'o', 'n', 'e'}, -1);
    file.AddItem(btTurboDataAddition, true, {2168, 667, 735, 855, 1710, 3223, 8});
    file.AddDataBlock(btCustomData, false, TByteBuffer{'t', 'w', 'o'}, 700, {9});
    ASSERT_TRUE(channel.SendMessages(fpTapeloom, SelectionMessages(file, {0, 1, 2}, fpTapeloom, false), false));

    QStringList lines = instance.Lines();
    QStringList messages = LinesStartingWith(lines, "message ");
    // The receiver logs four messages: one starting with 1, two starting with 4, and a closing one
    // starting with "5 1001 0".
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[0].startsWith("message 1 2 "));
    EXPECT_TRUE(messages[1].startsWith("message 4 2 "));
    EXPECT_TRUE(messages[2].startsWith("message 4 2 "));
    EXPECT_TRUE(messages[3].startsWith("message 5 1001 0 "));
    // The receiver's list: x, then the three blocks at its cursor (before y), grouped as sent.
    QStringList blocks = LinesStartingWith(lines, "block ");
    ASSERT_EQ(blocks.size(), 5);
    // A block line carries its record in hex as its second space-separated field. numberOf decodes
    // it, splits on NUL and reads field 1 as a number.
    auto numberOf = [](const QString& line) {
        QByteArray record = QByteArray::fromHex(line.section(' ', 1, 1).toLatin1());
        return record.split('\0').value(1).toInt();
    };
    std::vector<int> numbers;
    for (const QString& block : blocks) numbers.push_back(numberOf(block));
    // Numbers 1,2,2,3,4: x is 1, "one" and its turbo addition share 2, "two" is 3, and y, which
    // was already there, moves to 4.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2, 3, 4}));
    EXPECT_TRUE(blocks[1].endsWith(" 6f6e65"));  // "one"
    EXPECT_TRUE(blocks[3].endsWith(" 74776f"));  // "two"
    EXPECT_TRUE(blocks[4].endsWith(" 79"));      // "y"
}

TEST_F(FamilyChannel, ReceivesFromAnotherProcess) {
    // file, selection and receiver are captured by reference and live for the whole test. The
    // connection is made before the sender starts, so no message is missed.
    TFamilyChannel channel(fpTapeloom);
    ASSERT_TRUE(channel.Listen());
    TSpectrumFile file;
    TBlockSelection selection;
    TTransferReceiver receiver;
    int inserted = 0;
    QObject::connect(&channel, &TFamilyChannel::messageReceived, [&](const TTransferMessage& message) {
        if (receiver.Receive(message, file, selection) == TTransferReceiver::TAction::Inserted) ++inserted;
    });
    TStandIn sender(Folder(), "sender", {"--program", "7", "--send-to", "1"});
    ASSERT_TRUE(WaitUntil([&] { return inserted == 1; }));
    // The sender may log "sent" after the insert arrives, so this is waited for separately.
    ASSERT_TRUE(WaitUntil([&] { return !LinesStartingWith(sender.Lines(), "sent").isEmpty(); }));
    // Three items arrive. Item 0 holds "one", items 1 and 2 have block numbers 1 and 2, and item 2
    // keeps flag 9.
    ASSERT_EQ(file.Count(), 3);
    EXPECT_EQ(file.GetBlockDataCopy(0), (TByteBuffer{'o', 'n', 'e'}));
    EXPECT_EQ(file.GetBlockNumber(1), 1);
    EXPECT_EQ(file.GetBlockNumber(2), 2);
    EXPECT_EQ(file.GetBlockInfo(2), "Flag:9");
}

TEST_F(FamilyChannel, MalformedMessagesAreIgnored) {
    TStandIn instance(Folder(), "instance", {"--program", "1", "--receiver"});
    ASSERT_TRUE(instance.WaitReady());
    // This channel only sends and never calls Listen.
    TFamilyChannel channel(fpTapeloom);
    // raw writes length as 4 little-endian bytes before rest. For example 1000 gives e8 03 00 00,
    // and -7, cast to unsigned, gives f9 ff ff ff.
    auto raw = [](std::int32_t length, std::string_view rest) {
        TByteBuffer payload(4);
        for (int i = 0; i < 4; ++i) payload[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i));
        payload.insert(payload.end(), rest.begin(), rest.end());
        return TTransferMessage{tcFirstBlock, tkBlock, payload};
    };
    // Each string is built with an explicit length so its embedded NULs are kept. nineFields is
    // tenFields less its last NUL (27 bytes instead of 28).
    std::string tenFields = std::string("18\0" "1\0  Standard data\0\0" "3\0\0\0\0\0", 28);
    std::string nineFields = std::string("18\0" "1\0  Standard data\0\0" "3\0\0\0\0", 27);
    std::string type300 = std::string("300\0" "1\0x\0\0" "3\0\0\0\0\0", 16);
    std::vector<TTransferMessage> bad = {
        raw(1000, tenFields),
        raw(-7, tenFields),
        BlockMessage(nineFields, TByteBuffer{1, 2, 3}, false),
        BlockMessage(type300, TByteBuffer{1, 2, 3}, false),
        BlockMessage(tenFields, TByteBuffer{1, 2}, false),
        SubCommandMessage(tsInsertReceived),
    };
    ASSERT_TRUE(channel.SendMessagesTo(instance.SocketPath(), bad));
    QStringList lines = instance.Lines();
    // All five malformed messages are dropped. The sixth, an insert command, finds nothing
    // buffered, so only the two existing block lines are logged.
    EXPECT_EQ(LinesStartingWith(lines, "dropped ").size(), 5);
    // The insert found an empty receive buffer: the list is as it was.
    QStringList blocks = LinesStartingWith(lines, "block ");
    EXPECT_EQ(blocks.size(), 2);

    // A frame that declares more than any message may hold closes the connection; the program lives on.
    QLocalSocket socket;
    socket.connectToServer(instance.SocketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    // The frame is written straight to a raw socket, so TFamilyChannel's own framing does not
    // apply. The peer must close the connection within 5 s.
    socket.write(QByteArray("\xff\xff\xff\x7f\x01\x00\x02\x00", 8));
    socket.flush();
    EXPECT_TRUE(WaitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(channel.SendMessagesTo(instance.SocketPath(),
                                       {BlockMessage(tenFields, TByteBuffer{1, 2, 3}, false),
                                        SubCommandMessage(tsAppendReceived)}));
    // A good block plus an append adds three block lines to the two logged earlier. This shows
    // that the program still accepts new connections.
    EXPECT_EQ(LinesStartingWith(instance.Lines(), "block ").size(), 2 + 3);
}

TEST_F(FamilyChannel, MissingProgramAndStartingFromItsPath) {
    TFamilyChannel channel(fpTapeloom);
    ASSERT_TRUE(channel.Listen());
    // programPath is a replaceable hook. An empty path means there is nothing to start, so
    // SendMessages with starting allowed (true) fails.
    channel.programPath = [](int) { return QString(); };
    EXPECT_FALSE(channel.SendMessages(fpOpforge, {SubCommandMessage(tsInsertReceived)}, true));
    EXPECT_EQ(ProgramNotFoundMessage(fpOpforge), "Opforge not found. Please open it and try again!");

    // With a stored path the program is started (it learns its role from the environment).
    QString log = Folder() + "/started.log";
    // The variables are set before SendMessages because a started process inherits the environment
    // as it is at launch. They are unset afterwards so later tests do not inherit them.
    qputenv("TAPELOOM_STANDIN_PROGRAM", "7");
    qputenv("TAPELOOM_STANDIN_LOG", QFile::encodeName(log));
    channel.programPath = [](int) { return QStringLiteral(TAPELOOM_STANDIN); };
    EXPECT_TRUE(channel.SendMessages(fpOpforge, {BlockMessage(std::string("18\0" "1\0  Standard data\0\0" "1\0\0\0\0\0", 28), TByteBuffer{7}, false)}, true));
    qunsetenv("TAPELOOM_STANDIN_PROGRAM");
    qunsetenv("TAPELOOM_STANDIN_LOG");
    EXPECT_EQ(LinesStartingWith(LogLines(log), "message 1 2 ").size(), 1);
    // The started program is ended by its socket's owner, here the test.
    QString socket = channel.FindProgram(fpOpforge);
    ASSERT_FALSE(socket.isEmpty());
    // The pid is taken from the second-to-last dot-separated field of the socket name, so
    // "a.1234.sock" gives 1234. toInt gives 0 on failure, and the pid > 0 check keeps kill(0) from
    // signalling the whole process group.
    pid_t pid = socket.section('.', -2, -2).toInt();
    if (pid > 0) kill(pid, SIGTERM);
}

TEST_F(FamilyChannel, LauncherHostedProgramComesFirst) {
    TStandIn plain(Folder(), "plain", {"--program", "2"});
    TStandIn hosted(Folder(), "hosted", {"--program", "2", "--hosted"});
    ASSERT_TRUE(plain.WaitReady());
    ASSERT_TRUE(hosted.WaitReady());
    TFamilyChannel channel(fpTapeloom);
    // Without a program 8 running, the plain instance is the one found.
    EXPECT_EQ(channel.FindProgram(fpGlancer), plain.SocketPath());
    TStandIn launcher(Folder(), "launcher", {"--program", "8"});
    ASSERT_TRUE(launcher.WaitReady());
    // Once program 8 is up, the instance started with --hosted is preferred over the plain one.
    EXPECT_EQ(channel.FindProgram(fpGlancer), hosted.SocketPath());
}

TEST_F(FamilyChannel, OtherUsersCannotConnect) {
    if (getuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "needs root and setpriv to act as another user";
    TStandIn instance(Folder(), "instance", {"--program", "1"});
    ASSERT_TRUE(instance.WaitReady());
    QProcess probe;
    // The probe runs as uid and gid 65534 with no supplementary groups, so the socket's
    // permissions are tested against a different user.
    probe.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", TAPELOOM_STANDIN,
                            "--probe", instance.SocketPath()});
    ASSERT_TRUE(probe.waitForFinished(15000));
    QByteArray answer = probe.readAllStandardOutput().trimmed();
    // Empty output means the probe did not run as that user at all, so the test is skipped rather
    // than failed.
    if (answer.isEmpty()) GTEST_SKIP() << "the other user cannot run the probe here";
    EXPECT_EQ(answer, "refused");
    // The same probe as ourselves does connect.
    QProcess own;
    own.start(TAPELOOM_STANDIN, {"--probe", instance.SocketPath()});
    ASSERT_TRUE(own.waitForFinished(15000));
    EXPECT_EQ(own.readAllStandardOutput().trimmed(), "connected");
}

} // namespace
