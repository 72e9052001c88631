// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for a sibling program of the family: it registers as a chosen
// program, writes every message it receives to a log, and can act as a second
// instance of this program (collecting and inserting blocks), send blocks of
// its own, or put blocks on the clipboard. Tests drive it as a real second process.
//
//   tapeloom_standin --program N [--hosted] --log FILE [--receiver]
//                    [--send-to M --blocks K] [--copy] [--probe SOCKET] [--send-host]
// Without --program the environment TAPELOOM_STANDIN_PROGRAM and
// TAPELOOM_STANDIN_LOG are read (a program started from its stored path gets no arguments).
//
// Started by the editing dialog with /ASDIALOG=YES it plays a hosted sibling:
// it shows a main window titled with the program's title prefix, edits the
// block it gets (the data gets TAPELOOM_STANDIN_APPEND bytes more, 16 unless
// set), sends it back to the dialog on OK (1003) and ends; on a close request
// (1004) it ends. TAPELOOM_STANDIN_WINDOW_DELAY_MS shows the window late,
// TAPELOOM_STANDIN_TOOL_WINDOW=1 shows a floating tool window first, and
// TAPELOOM_STANDIN_HANG=1 makes it ignore both commands. --send-host sends a
// block to the dialog named in the environment as some other process would.

#include "model/crc32.h"
#include "model/spectrumfile.h"
#include "model/transfer.h"
#include "ui/blockclipboard.h"
#include "ui/channel/familychannel.h"

#include "editors/hostedblock.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPainter>
#include <QRasterWindow>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

QString Hex(std::span<const std::uint8_t> bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()))
                                   .toHex());
}

class TLog {
public:
    explicit TLog(const QString& path) : file_(path) { file_.open(QIODevice::Append | QIODevice::Text); }
    void Line(const QString& text) {
        file_.write(text.toUtf8() + '\n');
        file_.flush();
    }

private:
    QFile file_;
};

void LogList(TLog& log, const TSpectrumFile& file) {
    log.Line(QStringLiteral("list %1").arg(file.Count()));
    for (int i = 0; i < file.Count(); ++i) {
        std::string record = file.GetBlockRecord(i);
        log.Line(QStringLiteral("block %1 %2")
                     .arg(Hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(record.data()), record.size())),
                          Hex(file.GetBlockData(i))));
    }
}

// Three blocks in two groups: a data block with its turbo addition, and one more.
void FillSample(TSpectrumFile& file) {
    file.AddDataBlock(btStandardData, false, TByteBuffer{'o', 'n', 'e'}, -1);
    file.AddItem(btTurboDataAddition, true, {2168, 667, 735, 855, 1710, 3223, 8});
    file.AddDataBlock(btCustomData, false, TByteBuffer{'t', 'w', 'o'}, 700, {9});
}

// The stand-in's main window: a plain colour the screenshots can be checked
// against, and what it is editing.
class TStandInWindow : public QRasterWindow {
public:
    static constexpr QRgb kColour = 0xff2080c0;
    QString text = QStringLiteral("stand-in: waiting for a block");

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor::fromRgb(kColour));
        painter.setPen(Qt::white);
        painter.drawText(QRect(QPoint(), size()), Qt::AlignCenter, text);
    }
};

int EnvironmentNumber(const char* name, int fallback) {
    bool ok = false;
    int value = qEnvironmentVariable(name).toInt(&ok);
    return ok ? value : fallback;
}

// The received block with more data, its length field following.
TTransferMessage EditedBlock(const TDecodedMessage& received) {
    TSpectrumFile block;
    block.InsertBlockRecord(-1, received.text, false, received.data);
    TByteBuffer data = received.data;
    data.insert(data.end(), static_cast<std::size_t>(EnvironmentNumber("TAPELOOM_STANDIN_APPEND", 16)),
                0x2A);
    block.SetBlockData(0, data);
    return BlockMessage(block.GetBlockRecord(0), block.GetBlockData(0), false);
}

bool SendToHost(TFamilyChannel& channel, const TTransferMessage& message) {
    return channel.SendMessagesTo(qEnvironmentVariable(kHostSocketVariable),
                                  {HostTokenMessage(qEnvironmentVariable(kHostTokenVariable).toStdString()),
                                   message});
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    bool wantsClipboard = args.contains(QStringLiteral("--copy"));
    bool asDialog = args.contains(QString::fromLatin1(kAsDialogArgument));
    if (!wantsClipboard && !asDialog && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    auto value = [&](const QString& name, const QString& fallback = {}) {
        int at = static_cast<int>(args.indexOf(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    if (args.contains(QStringLiteral("--probe"))) {
        QLocalSocket socket;
        socket.connectToServer(value(QStringLiteral("--probe")));
        bool connected = socket.waitForConnected(2000);
        QTextStream(stdout) << (connected ? "connected" : "refused") << Qt::endl;
        return connected ? 0 : 1;
    }
    int program = value(QStringLiteral("--program"), qEnvironmentVariable("TAPELOOM_STANDIN_PROGRAM")).toInt();
    QString logPath = value(QStringLiteral("--log"), qEnvironmentVariable("TAPELOOM_STANDIN_LOG"));
    TLog log(logPath);

    TSpectrumFile file; // the list of a receiving instance: two blocks, cursor on the second
    file.AddDataBlock(btStandardData, false, TByteBuffer{'x'}, -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer{'y'}, -1);
    TBlockSelection cursor{1};
    TTransferReceiver receiver;
    bool acting = args.contains(QStringLiteral("--receiver"));

    TFamilyChannel channel(program, args.contains(QStringLiteral("--hosted")));
    if (args.contains(QStringLiteral("--send-host"))) {
        TSpectrumFile blocks;
        FillSample(blocks);
        bool sent = SendToHost(channel, BlockMessage(blocks.GetBlockRecord(0), blocks.GetBlockData(0), false));
        log.Line(sent ? QStringLiteral("sent") : QStringLiteral("not sent"));
        return 0;
    }

    // Playing a sibling hosted in the editing dialog.
    TStandInWindow window;
    const TFamilyProgram* family = FamilyProgram(program);
    window.setTitle(QString::fromLatin1(family ? family->titlePrefix : "") + QStringLiteral("stand-in"));
    window.resize(420, 260);
    TStandInWindow toolWindow;
    toolWindow.setTitle(QStringLiteral("Tools"));
    toolWindow.setFlag(Qt::Tool);
    toolWindow.resize(120, 200);
    std::optional<TDecodedMessage> editing;
    bool hangs = qEnvironmentVariable("TAPELOOM_STANDIN_HANG") == QStringLiteral("1");
    std::function<void(const TDecodedMessage&)> hostedMessage = [&](const TDecodedMessage& decoded) {
        if (decoded.command == tcFirstBlock && !decoded.text.empty()) {
            editing = decoded;
            window.text = QStringLiteral("stand-in editing %1 bytes").arg(decoded.data.size());
            window.requestUpdate();
            window.update();
            return;
        }
        if (decoded.command != tcSubCommand || hangs) return;
        if (decoded.subCommand == tsHostedOk && editing) {
            TTransferMessage edited = EditedBlock(*editing);
            // After the dialog has its acknowledgement of the command.
            QTimer::singleShot(0, [&, edited] {
                log.Line(SendToHost(channel, edited) ? QStringLiteral("returned") : QStringLiteral("not returned"));
                QCoreApplication::quit();
            });
        } else if (decoded.subCommand == tsHostedClose || decoded.subCommand == tsHostedOk) {
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        }
    };
    QObject::connect(&channel, &TFamilyChannel::messageReceived, [&](const TTransferMessage& message) {
        log.Line(QStringLiteral("message %1 %2 %3 %4")
                     .arg(message.command)
                     .arg(message.kind)
                     .arg(message.payload.size())
                     .arg(Crc32(message.payload), 8, 16, QLatin1Char('0')));
        TDecodedMessage decoded = DecodeMessage(message);
        if (!decoded.ok) log.Line(QStringLiteral("dropped ") + QString::fromLatin1(decoded.error.c_str()));
        if (asDialog && decoded.ok) hostedMessage(decoded);
        if (!acting) return;
        if (receiver.Receive(message, file, cursor) == TTransferReceiver::TAction::Inserted) LogList(log, file);
    });
    QString error;
    if (!channel.Listen(&error)) {
        log.Line(QStringLiteral("error ") + error);
        return 2;
    }

    if (wantsClipboard) {
        TSpectrumFile blocks;
        FillSample(blocks);
        TBlockClipboard clipboard;
        clipboard.Copy(blocks);
    }
    log.Line(QStringLiteral("ready ") + channel.SocketPath());
    if (asDialog) {
        if (qEnvironmentVariable("TAPELOOM_STANDIN_TOOL_WINDOW") == QStringLiteral("1")) {
            // Up before the main window exists, so it is the first window of the process seen.
            toolWindow.show();
            log.Line(QStringLiteral("tool window %1").arg(toolWindow.winId()));
        }
        QTimer::singleShot(EnvironmentNumber("TAPELOOM_STANDIN_WINDOW_DELAY_MS", 0), [&] {
            window.show();
            log.Line(QStringLiteral("window %1").arg(window.winId()));
        });
    }

    QString sendTo = value(QStringLiteral("--send-to"));
    if (!sendTo.isEmpty()) {
        QTimer::singleShot(0, [&] {
            TSpectrumFile blocks;
            FillSample(blocks);
            std::vector<int> rows;
            for (int i = 0; i < blocks.Count(); ++i) rows.push_back(i);
            bool sent = channel.SendMessages(sendTo.toInt(), SelectionMessages(blocks, rows, sendTo.toInt(), false), false);
            log.Line(sent ? QStringLiteral("sent") : QStringLiteral("not sent"));
        });
    }
    return app.exec();
}
