// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Messages between running programs of the family over per-user local
// sockets. Every program listens on a socket named after it in a private
// folder; a message (command, kind, payload) is answered with an
// acknowledgement once the receiver has handled it. While a sender waits it
// keeps serving its own incoming messages, so two programs sending to each
// other cannot block each other.

#include "model/transfer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QLocalServer;
class QLocalSocket;

class TFamilyChannel : public QObject {
    Q_OBJECT
public:
    // programIndex: the family program this process is; hosted: it runs inside the launcher.
    explicit TFamilyChannel(int programIndex, bool hosted = false, QObject* parent = nullptr);
    ~TFamilyChannel() override;

    // Starts listening; false with an error text when the socket cannot be made.
    bool Listen(QString* error = nullptr);
    QString SocketPath() const;
    // Where a program of that index and process listens.
    static QString SocketPathOf(int programIndex, qint64 processId, bool hosted = false);

    // The private per-user folder that holds the sockets (created 0700).
    static QString SocketFolder();

    // The socket of a running program: the launcher's hosted one first, then
    // any other; empty when none answers.
    QString FindProgram(int programIndex) const;
    // FindProgram, starting the program from its stored "Path" when asked and
    // waiting for its socket.
    QString FindOrStartProgram(int programIndex, bool startIfMissing);

    // Sends the messages in order over one connection, each acknowledged
    // before the next. False when the program cannot be reached or a message
    // is not acknowledged in time.
    bool SendMessages(int programIndex, const std::vector<TTransferMessage>& messages,
                      bool startIfMissing);
    bool SendMessagesTo(const QString& socketPath, const std::vector<TTransferMessage>& messages);

    // How long a peer has to acknowledge, and a started program to appear.
    int acknowledgeTimeoutMs = 10000;
    int startTimeoutMs = 10000;

    // Where a program's "Path" is read from; the default reads the settings of
    // organisation "LoomWorks" and the program's key.
    std::function<QString(int programIndex)> programPath;

signals:
    // A message from another program; handled before the sender gets its acknowledgement.
    void messageReceived(const TTransferMessage& message);

private:
    void AcceptConnections();
    void ReadFrames(QLocalSocket* socket);

    int programIndex_;
    bool hosted_;
    QLocalServer* server_ = nullptr;
    QHash<QLocalSocket*, QByteArray> pending_;
};

// Frames on the wire: a 4-byte little-endian length of what follows, then the
// command and kind (2 bytes each) and the payload. The acknowledgement is one byte.
QByteArray EncodeFrame(const TTransferMessage& message);
// Takes one whole frame from the front of buffer; false when more bytes are
// needed. A frame that declares more than the limit sets tooLarge.
bool TakeFrame(QByteArray& buffer, TTransferMessage& message, bool& tooLarge);
inline constexpr char kFrameAcknowledge = 0x06;
inline constexpr quint32 kMaxFrameSize = 512u * 1024u * 1024u;
