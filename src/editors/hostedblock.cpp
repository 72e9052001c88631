// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostedblock.h"

#include "formats/builders/adjustheader.h"

TTransferMessage HostTokenMessage(std::string_view token) {
    TTransferMessage message;
    message.command = kHostTokenCommand;
    message.kind = kHostTokenKind;
    message.payload.assign(token.begin(), token.end());
    return message;
}

// An empty token authenticates nothing. Payloads of another length, or messages of another command
// or kind, fail before any byte is compared.
bool THostedSession::Authenticates(const TTransferMessage& message) const {
    if (message.command != kHostTokenCommand || message.kind != kHostTokenKind || token_.empty() ||
        message.payload.size() != token_.size())
        return false;
    // Compared in full whatever differs, so the time taken tells nothing.
    unsigned difference = 0;
    for (std::size_t i = 0; i < token_.size(); ++i)
        difference |=
            static_cast<unsigned>(message.payload[i] ^ static_cast<std::uint8_t>(token_[i]));
    return difference == 0;
}

TTransferMessage BlockForProgram(const TSpectrumFile& file, int index) {
    std::span<const std::uint8_t> data = file.GetBlockData(index);
    return BlockMessage(file.GetBlockRecord(index), data, false);
}

TReturnedBlock CheckReturnedBlock(const TTransferMessage& message) {
    TReturnedBlock block;
    // The size limit is checked before anything is decoded, so an oversized payload is never
    // parsed.
    if (message.payload.size() > kMaxReturnedBlockSize) {
        block.error = "a block beyond the size limit";
        return block;
    }
    if (message.command != tcFirstBlock || message.kind != tkBlock) {
        block.error = "not a first block";
        return block;
    }
    TDecodedMessage decoded = DecodeMessage(message);
    if (!decoded.ok) {
        block.error = decoded.error;
        return block;
    }
    block.ok = true;
    block.record = std::move(decoded.text);
    block.data = std::move(decoded.data);
    return block;
}

bool ReplaceWithReturnedBlock(TSpectrumFile& file, int index, const TReturnedBlock& block) {
    // An invalid block or index returns false and leaves the file untouched.
    if (!block.ok || index < 0 || index >= file.Count()) return false;
    file.BeginUpdate();
    // The old length is read before the replacement, so the header can be adjusted to the change
    // in data length.
    int oldLength = file.GetBlockLength(index);
    file.ReplaceBlock(index, block.record, block.data);
    AdjustHeaderToData(file, index, oldLength);
    file.EndUpdate();
    // The file is marked modified only after the update bracket closes.
    file.SetModified(true);
    return true;
}
