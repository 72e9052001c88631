// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostedchannel.h"

#include "familychannel.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The token is this many random bytes, which Token() hands out as twice as many hex characters, so
// 32 bytes give 64 characters.
inline constexpr int kTokenBytes = 32;
// A frame longer than the largest block with its record is not read at all.
inline constexpr quint32 kMaxHostedFrame = kMaxReturnedBlockSize + 65536;

// The buffer is filled one 32-bit word at a time, bytes / 4 words, and returned as lowercase hex
// with two characters per byte. For example, 8 bytes become a 16-character name part.
QByteArray RandomHex(int bytes) {
    QByteArray random(bytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()),
                                          static_cast<qsizetype>(bytes / sizeof(quint32)));
    return random.toHex();
}

// Reads the first four bytes of the buffer as a little-endian length: 0x10 0x00 0x00 0x00 gives
// 16. The caller must make sure at least four bytes are there.
quint32 DeclaredFrameLength(const QByteArray& buffer) {
    auto byte = [&](int i) { return static_cast<quint32>(static_cast<unsigned char>(buffer[i])); };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

} // namespace

// Asks the kernel for the peer's credentials. The result is 0 when the socket has no descriptor,
// the query fails, or the peer runs under another user, so a process of another user never matches
// an expected id.
qint64 PeerProcessId(const QLocalSocket* socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    auto descriptor = static_cast<int>(socket->socketDescriptor());
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.uid == getuid() ? credentials.pid : 0;
}

THostedChannel::THostedChannel(QObject* parent) : QObject(parent) {}

THostedChannel::~THostedChannel() {
    if (server_) server_->close();
}

// Each call makes a new token and a socket name built from the process id and 16 random hex
// characters. UserAccessOption limits access to the current user.
bool THostedChannel::Listen(QString* error) {
    token_ = RandomHex(kTokenBytes);
    socketPath_ = TFamilyChannel::SocketFolder() + QStringLiteral("/Tapeloom.") +
                  QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".host-") +
                  QString::fromLatin1(RandomHex(8)) + QStringLiteral(".sock");
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        if (error) *error = server_->errorString();
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &THostedChannel::AcceptConnections);
    return true;
}

void THostedChannel::ExpectProcess(qint64 processId) {
    // Replaces any earlier session. Until this has been called, AcceptConnections refuses every
    // connection.
    session_ = std::make_unique<THostedSession>(processId, token_.toStdString());
}

void THostedChannel::Refuse(QLocalSocket* socket) {
    // The socket is taken out of the map before it is aborted, so any later ReadFrames call for it
    // returns at once. deleteLater is used because this may run inside one of the socket's own
    // signals.
    ++refused_;
    connections_.remove(socket);
    socket->abort();
    socket->deleteLater();
}

void THostedChannel::AcceptConnections() {
    // Takes every waiting connection. One from an unexpected process is refused before any of its
    // bytes is read.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!session_ || !session_->AcceptsPeer(PeerProcessId(socket))) {
            Refuse(socket);
            continue;
        }
        connections_.insert(socket, TConnection());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected would otherwise wait for the next read
        // signal.
        if (socket->bytesAvailable() > 0) ReadFrames(socket);
    }
}

void THostedChannel::ReadFrames(QLocalSocket* socket) {
    if (!connections_.contains(socket)) return;
    connections_[socket].pending.append(socket->readAll());
    // The socket is looked up again on every pass, because refusing it or handling a message can
    // remove it from the map.
    while (connections_.contains(socket)) {
        TConnection& connection = connections_[socket];
        // A declared length above kMaxHostedFrame is refused as soon as its four length bytes are
        // there, before the body is buffered.
        if (connection.pending.size() >= 4 &&
            DeclaredFrameLength(connection.pending) > kMaxHostedFrame) {
            Refuse(socket);
            return;
        }
        TTransferMessage message;
        bool tooLarge = false;
        if (!TakeFrame(connection.pending, message, tooLarge)) {
            if (tooLarge) Refuse(socket);
            return;
        }
        // The first whole frame has to pass the session's check. Only later frames reach
        // messageReceived.
        if (!connection.authenticated) {
            if (!session_ || !session_->Authenticates(message)) {
                Refuse(socket);
                return;
            }
            connection.authenticated = true;
        } else {
            emit messageReceived(message);
            // A handler may have dropped this connection, so nothing more is written to it.
            if (!connections_.contains(socket)) return;
        }
        // Both the accepted token frame and each handled message get the one-byte acknowledgement,
        // only after any handlers have returned.
        socket->write(QByteArray(1, kFrameAcknowledge));
        socket->flush();
    }
}
