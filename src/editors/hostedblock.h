// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block a hosted sibling program edits: what the dialog sends it, how it
// tells the dialog that a connection is really the program it started, and
// the checks and replacement of a block that comes back. Everything that
// arrives comes from another process and is checked before use.

#include "model/spectrumfile.h"
#include "model/transfer.h"

#include <cstdint>
#include <string>
#include <string_view>

// The first message on a connection to the hosting dialog: the token the
// dialog gave the program it started.
inline constexpr std::uint16_t kHostTokenCommand = 6;
inline constexpr std::uint16_t kHostTokenKind = 0;
TTransferMessage HostTokenMessage(std::string_view token);

// The largest block a hosted program may return.
inline constexpr std::size_t kMaxReturnedBlockSize = 16u * 1024u * 1024u;
// The argument that tells a sibling program it runs inside the dialog.
inline constexpr const char* kAsDialogArgument = "/ASDIALOG=YES";
// Where a started sibling finds the dialog: the socket and the token, in its environment.
inline constexpr const char* kHostSocketVariable = "LOOMWORKS_HOST_SOCKET";
inline constexpr const char* kHostTokenVariable = "LOOMWORKS_HOST_TOKEN";

// Who may speak to the dialog: only the started process, and only after it
// has shown the token.
class THostedSession {
  public:
    THostedSession(std::int64_t processId, std::string token)
        : processId_(processId), token_(std::move(token)) {}

    // A connection from another process is turned away before anything is read.
    bool AcceptsPeer(std::int64_t peerProcessId) const {
        return processId_ > 0 && peerProcessId == processId_;
    }
    // Whether a connection's first message is the token.
    bool Authenticates(const TTransferMessage& message) const;
    const std::string& Token() const { return token_; }
    std::int64_t ProcessId() const { return processId_; }

  private:
    std::int64_t processId_;
    std::string token_;
};

// The block messages for the program: the whole record and the data as a first block.
TTransferMessage BlockForProgram(const TSpectrumFile& file, int index);

struct TReturnedBlock {
    bool ok = false;
    std::string record;
    TByteBuffer data;
    std::string error; // why it was not taken
};
// Only a first block with a whole record, a type in range and exactly as many
// data bytes as its length says, within the size limit, is taken.
TReturnedBlock CheckReturnedBlock(const TTransferMessage& message);

// Replaces the block at index by the returned one (keeping its number) and
// brings a program or code header in front of it to the new length, in one
// update bracket ending modified. False for an index outside the list.
bool ReplaceWithReturnedBlock(TSpectrumFile& file, int index, const TReturnedBlock& block);
