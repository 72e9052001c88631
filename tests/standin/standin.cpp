// A stand-in for a sibling program of the family: it registers as a chosen
// program, writes every message it receives to a log, and can act as a second
// instance of this program (collecting and inserting blocks), send blocks of
// its own, or put blocks on the clipboard. Tests drive it as a real second process.
//
//   tapeloom_standin --program N [--hosted] --log FILE [--receiver]
//                    [--send-to M --blocks K] [--copy] [--probe SOCKET]
// Without --program the environment TAPELOOM_STANDIN_PROGRAM and
// TAPELOOM_STANDIN_LOG are read (a program started from its stored path gets no arguments).

#include "model/crc32.h"
#include "model/spectrumfile.h"
#include "model/transfer.h"
#include "ui/blockclipboard.h"
#include "ui/channel/familychannel.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QTextStream>
#include <QTimer>

#include <memory>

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

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    bool wantsClipboard = args.contains(QStringLiteral("--copy"));
    if (!wantsClipboard && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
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
    QObject::connect(&channel, &TFamilyChannel::messageReceived, [&](const TTransferMessage& message) {
        log.Line(QStringLiteral("message %1 %2 %3 %4")
                     .arg(message.command)
                     .arg(message.kind)
                     .arg(message.payload.size())
                     .arg(Crc32(message.payload), 8, 16, QLatin1Char('0')));
        TDecodedMessage decoded = DecodeMessage(message);
        if (!decoded.ok) log.Line(QStringLiteral("dropped ") + QString::fromLatin1(decoded.error.c_str()));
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
