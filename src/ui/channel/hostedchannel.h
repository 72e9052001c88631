// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hosting dialog's own socket, on which the sibling program it started
// sends edited blocks back. A connection counts only when it comes from that
// process (its peer credentials) and its first message is the token the
// dialog gave the program; everything else is turned away unread.

#include "editors/hostedblock.h"
#include "model/transfer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

class THostedChannel : public QObject {
    Q_OBJECT
  public:
    explicit THostedChannel(QObject* parent = nullptr);
    ~THostedChannel() override;

    // Listens on a fresh private socket with a fresh token.
    bool Listen(QString* error = nullptr);
    QString SocketPath() const { return socketPath_; }
    QByteArray Token() const { return token_; }
    // The process that may connect; none before it has been started.
    void ExpectProcess(qint64 processId);

    // Connections turned away (another process, no token, too large).
    int Refused() const { return refused_; }

  signals:
    // A message of the started program, after its token; acknowledged once handled.
    void messageReceived(const TTransferMessage& message);

  private:
    struct TConnection {
        QByteArray pending;
        bool authenticated = false;
    };
    void AcceptConnections();
    void ReadFrames(QLocalSocket* socket);
    void Refuse(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    QString socketPath_;
    QByteArray token_;
    std::unique_ptr<THostedSession> session_;
    QHash<QLocalSocket*, TConnection> connections_;
    int refused_ = 0;
};

// The process at the other end of a local socket, or 0.
qint64 PeerProcessId(const QLocalSocket* socket);
