// SPDX-License-Identifier: GPL-3.0-or-later
#include "familychannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ProgramKey(int programIndex) {
    const TFamilyProgram* program = FamilyProgram(programIndex);
    return program ? QString::fromLatin1(program->registryKey) : QString();
}

// Only processes of the same user may talk to us, and we only to them.
bool PeerIsSameUser(const QLocalSocket* socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED yields the uid of the process at the other end; a socket without a descriptor,
    // or a failing call, counts as a different user.
    auto descriptor = static_cast<int>(socket->socketDescriptor());
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

// Runs the event loop until done() holds or the time is up, serving every
// other event (our own incoming messages included) meanwhile.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // done() is checked before the clock, so a condition that already holds succeeds even with a
    // zero timeout. Each pass runs a nested loop for at most 10 ms, so the timeout is only kept to
    // about that step.
    while (!done()) {
        if (clock.elapsed() >= timeoutMs) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

// Frame layout: a 4-byte little-endian length counting the command and kind plus the payload, then
// command and kind as 16-bit little-endian values, then the payload; a 3-byte payload gives length
// 7 and an 11-byte frame.
QByteArray EncodeFrame(const TTransferMessage& message) {
    QByteArray frame;
    quint32 length = 4 + static_cast<quint32>(message.payload.size());
    for (int i = 0; i < 4; ++i) frame.append(static_cast<char>((length >> (8 * i)) & 0xFF));
    frame.append(static_cast<char>(message.command & 0xFF));
    frame.append(static_cast<char>(message.command >> 8));
    frame.append(static_cast<char>(message.kind & 0xFF));
    frame.append(static_cast<char>(message.kind >> 8));
    frame.append(reinterpret_cast<const char*>(message.payload.data()),
                 static_cast<qsizetype>(message.payload.size()));
    return frame;
}

// False means either an incomplete frame, with the buffer left untouched, or an unusable length,
// with tooLarge set. A length below 4 counts as unusable too, since it cannot hold command and
// kind.
bool TakeFrame(QByteArray& buffer, TTransferMessage& message, bool& tooLarge) {
    tooLarge = false;
    if (buffer.size() < 4) return false;
    auto byte = [&](int i) { return static_cast<quint32>(static_cast<unsigned char>(buffer[i])); };
    quint32 length = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
    if (length < 4 || length > kMaxFrameSize) {
        tooLarge = true;
        return false;
    }
    // The sum is done in 64 bits so that 4 plus a large length cannot wrap.
    if (static_cast<quint64>(buffer.size()) < 4ull + length) return false;
    message.command = static_cast<std::uint16_t>(byte(4) | (byte(5) << 8));
    message.kind = static_cast<std::uint16_t>(byte(6) | (byte(7) << 8));
    message.payload.assign(buffer.constData() + 8, buffer.constData() + 4 + length);
    // Removing the frame from the front lets the caller's loop take the next frame from the same
    // buffer.
    buffer.remove(0, static_cast<qsizetype>(4 + length));
    return true;
}

TFamilyChannel::TFamilyChannel(int programIndex, bool hosted, QObject* parent)
    : QObject(parent), programIndex_(programIndex), hosted_(hosted) {
    // The default lookup reads the executable path stored under the program's key. Callers may
    // replace programPath; when it is empty, FindOrStartProgram never starts anything.
    programPath = [](int index) {
        QSettings settings(QStringLiteral("LoomWorks"), ProgramKey(index));
        return settings.value(QStringLiteral("Path")).toString();
    };
}

TFamilyChannel::~TFamilyChannel() {
    if (server_) server_->close();
}

QString TFamilyChannel::SocketFolder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath() + QStringLiteral("/loomworks-") + QString::number(getuid());
    QString folder = base + QStringLiteral("/loomworks");
    // The results of mkpath and chmod are not checked here; Listen verifies the folder afterwards.
    QDir().mkpath(folder);
    QByteArray native = QFile::encodeName(folder);
    chmod(native.constData(), 0700);
    return folder;
}

QString TFamilyChannel::SocketPath() const {
    return SocketPathOf(programIndex_, QCoreApplication::applicationPid(), hosted_);
}

// Names follow key.pid.sock or key.pid.hosted.sock; LiveSockets matches key.*.sock and sorts by
// that suffix.
QString TFamilyChannel::SocketPathOf(int programIndex, qint64 processId, bool hosted) {
    return SocketFolder() + QLatin1Char('/') + ProgramKey(programIndex) + QLatin1Char('.') +
           QString::number(processId) +
           (hosted ? QStringLiteral(".hosted.sock") : QStringLiteral(".sock"));
}

bool TFamilyChannel::Listen(QString* error) {
    // The folder must be ours alone, or somebody else could stand in for a program.
    QString folder = SocketFolder();
    struct stat info {};
    QByteArray native = QFile::encodeName(folder);
    // lstat does not follow a symlink, so a link in place of the folder fails S_ISDIR; the folder
    // must also be owned by this uid with no group or other permission bits.
    if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        if (error) *error = QStringLiteral("The folder %1 is not private to this user.").arg(folder);
        return false;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QString path = SocketPath();
    // This clears a socket file left at the same path by an earlier process, which would otherwise
    // make listen fail.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        if (error) *error = server_->errorString();
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &TFamilyChannel::AcceptConnections);
    return true;
}

void TFamilyChannel::AcceptConnections() {
    // One newConnection signal may stand for several connections, so all pending ones are drained.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        pending_.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
        // Data that arrived before readyRead was connected would otherwise wait until more data
        // arrives.
        if (socket->bytesAvailable() > 0) ReadFrames(socket);
    }
}

void TFamilyChannel::ReadFrames(QLocalSocket* socket) {
    auto found = pending_.find(socket);
    if (found == pending_.end()) return;
    // The per-socket buffer keeps partial frames across readyRead calls until TakeFrame finds them
    // complete.
    found->append(socket->readAll());
    while (true) {
        TTransferMessage message;
        bool tooLarge = false;
        // The entry is looked up again on each pass because receivers of messageReceived run in
        // between, and the socket's entry may be gone by then.
        found = pending_.find(socket);
        if (found == pending_.end()) return;
        if (!TakeFrame(*found, message, tooLarge)) {
            if (tooLarge) {
                pending_.remove(socket);
                // An unusable length drops the buffer and the connection, since the stream can no
                // longer be split into frames.
                socket->abort();
            }
            return;
        }
        emit messageReceived(message);
        // One acknowledge byte per frame, written after the receivers have run; SendMessagesTo
        // waits for it before writing the next frame.
        socket->write(QByteArray(1, kFrameAcknowledge));
        socket->flush();
    }
}

namespace {

bool SocketAnswers(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    // Sockets left by ended processes fail to connect within 500 ms and are skipped.
    bool ok = probe.waitForConnected(500);
    probe.abort();
    return ok;
}

// The live sockets of a program, hosted ones and the others apart.
void LiveSockets(const QString& key, const QString& own, QStringList& hosted, QStringList& plain) {
    QDir folder(TFamilyChannel::SocketFolder());
    const QStringList names =
        folder.entryList({key + QStringLiteral(".*.sock")}, QDir::System | QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        QString path = folder.filePath(name);
        // The caller's own socket is excluded, so a program never finds itself.
        if (path == own || !SocketAnswers(path)) continue;
        (name.endsWith(QStringLiteral(".hosted.sock")) ? hosted : plain) << path;
    }
}

} // namespace

QString TFamilyChannel::FindProgram(int programIndex) const {
    QString key = ProgramKey(programIndex);
    if (key.isEmpty()) return {};
    QString own = server_ ? server_->fullServerName() : QString();
    QStringList hosted, plain;
    LiveSockets(key, own, hosted, plain);
    // A program the launcher hosts comes first, as long as the launcher runs.
    QStringList launcherHosted, launcherPlain;
    LiveSockets(ProgramKey(fpHubdeck), own, launcherHosted, launcherPlain);
    bool launcherRuns = !launcherHosted.isEmpty() || !launcherPlain.isEmpty();
    // Order of choice: a hosted instance while the launcher runs, then a plain one, then a hosted
    // one even without the launcher.
    if (launcherRuns && !hosted.isEmpty()) return hosted.front();
    if (!plain.isEmpty()) return plain.front();
    return hosted.isEmpty() ? QString() : hosted.front();
}

QString TFamilyChannel::FindOrStartProgram(int programIndex, bool startIfMissing) {
    QString found = FindProgram(programIndex);
    if (!found.isEmpty() || !startIfMissing || !programPath) return found;
    QString path = programPath(programIndex);
    QFileInfo program(path);
    if (path.isEmpty() || !program.isFile() || !program.isExecutable()) return {};
    // An argument list, never a shell line: the stored path is only a program name.
    if (!QProcess::startDetached(program.absoluteFilePath(), {}, program.absolutePath())) return {};
    // FindProgram is polled until the new process's socket answers or startTimeoutMs passes; on
    // timeout found stays empty.
    WaitFor([&] { return !(found = FindProgram(programIndex)).isEmpty(); }, startTimeoutMs);
    return found;
}

bool TFamilyChannel::SendMessages(int programIndex, const std::vector<TTransferMessage>& messages,
                                  bool startIfMissing) {
    QString target = FindOrStartProgram(programIndex, startIfMissing);
    if (target.isEmpty()) return false;
    return SendMessagesTo(target, messages);
}

bool TFamilyChannel::SendMessagesTo(const QString& socketPath,
                                    const std::vector<TTransferMessage>& messages) {
    if (socketPath.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // The wait ends once the connection succeeds or fails. Only a connected socket whose peer has
    // the same uid goes on.
    if (!WaitFor([&] { return socket.state() == QLocalSocket::ConnectedState ||
                              socket.state() == QLocalSocket::UnconnectedState; },
                 acknowledgeTimeoutMs) ||
        socket.state() != QLocalSocket::ConnectedState || !PeerIsSameUser(&socket))
        return false;
    for (const TTransferMessage& message : messages) {
        socket.write(EncodeFrame(message));
        socket.flush();
        // Each frame must be acknowledged before the next is written; a dropped connection ends
        // the wait early and then fails the check below.
        bool acknowledged = WaitFor(
            [&] {
                return socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState;
            },
            acknowledgeTimeoutMs);
        QByteArray answer = socket.read(1);
        // A missing or wrong answer stops the sending, but earlier messages were already
        // delivered, so false can follow a partial delivery.
        if (!acknowledged || answer.size() != 1 || answer[0] != kFrameAcknowledge) return false;
    }
    socket.disconnectFromServer();
    return true;
}
