// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer.h"

#include "blocklisttext.h"
#include "model/bytereader.h"
#include "selectionops.h"
#include "textnumbers.h"
#include "spectrummemory.h"

namespace {

// The size in bytes of a ULA-plus palette block that OutgoingBlock appends after a screen. A
// palette block of any other size is not appended.
constexpr int kPaletteSize = 64;

} // namespace

// The table is built once, on the first call. Each entry's index equals its position, so
// FamilyProgram can index it directly with a TFamilyProgramIndex value.
const std::array<TFamilyProgram, kProgramCount>& FamilyPrograms() {
    static const std::array<TFamilyProgram, kProgramCount> programs = {{
        {0, "Roamdex", "Roamdex    ", "Roamdex"},
        {1, "Tapeloom", "Tapeloom    ", "Tapeloom"},
        {2, "Glancer", "Glancer    ", "Glancer"},
        {3, "Kolorist", "Kolorist    ", "Kolorist"},
        {4, "Quillpad", "Quillpad    ", "Quillpad_Second_Edition"},
        {5, "Starshelf", "Starshelf    ", "Starshelf"},
        {6, "Scoretally", "Scoretally    ", "Scoretally"},
        {7, "Opforge", "Opforge    ", "Opforge"},
        {8, "Hubdeck", "Hubdeck    ", "Hubdeck"},
        {9, "Fontwright", "Fontwright    ", "Fontwright"},
        {10, "Imprintor", "Imprintor    ", "Imprintor"},
    }};
    return programs;
}

const TFamilyProgram* FamilyProgram(int index) {
    if (index < 0 || index >= kProgramCount) return nullptr;
    return &FamilyPrograms()[static_cast<std::size_t>(index)];
}

// Keeps ASCII letters and digits, turns each blank into an underscore and drops every other byte.
// For example, "Ab c-1" becomes "Ab_c1".
std::string RegistryKeyName(std::string_view programName) {
    std::string key;
    for (char c : programName) {
        bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (letterOrDigit) key += c;
        else if (c == ' ') key += '_';
    }
    return key;
}

std::string ProgramNotFoundMessage(int programIndex) {
    const TFamilyProgram* program = FamilyProgram(programIndex);
    // An index with no program, such as -1 or kProgramCount, falls back to the generic subject.
    return std::string(program ? program->name : "The program") +
           " not found. Please open it and try again!";
}

// DecodeMessage reads the length prefix back to split the record from the data. Nothing marks
// where the data ends: it runs to the end of the payload.
TByteBuffer EncodeBlockPayload(std::string_view record, std::span<const std::uint8_t> data) {
    TByteBuffer payload;
    TByteWriter writer(payload);
    writer.U32(static_cast<std::uint32_t>(record.size()));
    writer.Text(record);
    writer.Bytes(data);
    return payload;
}

TTransferMessage OpenFileMessage(std::string_view fileName) {
    // The file name's bytes are sent as they are, without a terminator. The receiving
    // DecodeMessage drops an empty name or one that contains a NUL.
    return {tcOpenFile, tkNone, TByteBuffer(fileName.begin(), fileName.end())};
}

TTransferMessage BlockMessage(std::string_view record, std::span<const std::uint8_t> data,
                              bool furtherBlock) {
    // Whether the block is a first or a further block decides, in TTransferReceiver::Receive,
    // whether the receive buffer is cleared first.
    return {furtherBlock ? tcFurtherBlock : tcFirstBlock, tkBlock, EncodeBlockPayload(record, data)};
}

TTransferMessage SubCommandMessage(std::uint16_t subCommand) {
    return {tcSubCommand, subCommand, {}};
}

TTransferMessage NothingSelectedMessage() { return {tcNothingSelected, tkNothingSelected, {}}; }

// Open-file and sub-command messages return straight from the switch. Commands not handled here,
// such as tcNothingSelected, come back ok with nothing filled in, so the receiver ignores them
// without an error. Only the two block commands go on to the checks below.
TDecodedMessage DecodeMessage(const TTransferMessage& message) {
    TDecodedMessage decoded;
    decoded.command = message.command;
    switch (message.command) {
    case tcOpenFile:
        decoded.text.assign(message.payload.begin(), message.payload.end());
        decoded.ok = !decoded.text.empty() && decoded.text.find('\0') == std::string::npos;
        if (!decoded.ok) decoded.error = "an empty or malformed file name";
        return decoded;
    case tcFirstBlock:
    case tcFurtherBlock:
        break;
    case tcSubCommand:
        decoded.subCommand = message.kind;
        decoded.ok = true;
        return decoded;
    default:
        decoded.ok = true; // known to be ignored
        return decoded;
    }
    // Raw data carries no record, so the payload is taken whole without further checks.
    if (message.kind == tkRawData) {
        decoded.data = message.payload;
        decoded.ok = true;
        return decoded;
    }
    if (message.kind != tkBlock) {
        decoded.error = "an unknown kind of block message";
        return decoded;
    }
    TByteReader reader(message.payload);
    auto length = reader.I32();
    // The length is read as signed, so a prefix with the top bit set counts as negative and is
    // dropped. A payload shorter than four bytes leaves I32 empty.
    if (!length || *length < 0 || static_cast<std::size_t>(*length) > reader.Remaining()) {
        decoded.error = "a record length outside the message";
        return decoded;
    }
    // This read cannot come up short, because the length was just checked against Remaining.
    decoded.text = *reader.Text(static_cast<std::size_t>(*length));
    std::span<const std::uint8_t> rest = reader.Rest();
    decoded.data.assign(rest.begin(), rest.end());

    // Ten fields means exactly kRecordFieldCount - 1 separators. Any other count, including a
    // record with no separator at all, is dropped before any field is read.
    if (std::count(decoded.text.begin(), decoded.text.end(), kFieldSeparator) != kRecordFieldCount - 1) {
        decoded.error = "a record without ten fields";
        return decoded;
    }
    auto type = ParseDecimal(RecordField(decoded.text, rfType));
    if (!type || *type < 0 || *type > kMaxBlockType) {
        decoded.error = "a block type outside 0..293";
        return decoded;
    }
    std::string_view lengthField = RecordField(decoded.text, rfLength);
    // An empty length field counts as zero. A field that does not parse becomes -1, so it fails
    // the check below.
    std::int64_t declared = lengthField.empty() ? 0 : ParseDecimal(lengthField).value_or(-1);
    // A declared 6912 needs exactly 6912 data bytes. A declared 0, or an empty field, needs no
    // data at all.
    if (declared < 0 || (declared > 0 && static_cast<std::size_t>(declared) != decoded.data.size()) ||
        (declared == 0 && !decoded.data.empty())) {
        decoded.error = "data that does not match the record's length";
        return decoded;
    }
    decoded.ok = true;
    return decoded;
}

// For example, a 6912-byte screen followed by a 64-byte palette goes out as 6976 bytes of data,
// and its record's length field says 6976.
TOutgoingBlock OutgoingBlock(const TSpectrumFile& file, int index) {
    TOutgoingBlock block;
    block.record = file.GetBlockRecord(index);
    block.data = file.GetBlockDataCopy(index);
    TBlockTypeId type = file.GetBlockType(index);
    bool screen = type == btScreenSection || type == btTimexHiColourScreen;
    if (screen && file.GetBlockType(index + 1) == btUlaPlusPalette &&
        file.GetBlockDataSize(index + 1) == kPaletteSize) {
        std::span<const std::uint8_t> palette = file.GetBlockData(index + 1);
        block.data.insert(block.data.end(), palette.begin(), palette.end());
        // The length field follows the data, so that the receiver's check holds.
        std::string length = DecimalText(std::ssize(block.data));
        std::size_t start = 0;
        // Skips rfLength - 1 separators to find where field rfLength starts, then replaces only
        // that field, up to the next separator, so the other fields keep their text.
        for (int field = 1; field < rfLength; ++field) start = block.record.find(kFieldSeparator, start) + 1;
        std::size_t end = block.record.find(kFieldSeparator, start);
        block.record.replace(start, end - start, length);
    }
    return block;
}

bool ProgramTakesBlock(int programIndex, int length) {
    // fpTapeloom and fpGlancer take every block, even an empty one. fpKolorist takes only
    // kScreenSize or kTimexHiColourScreenSize bytes, and the others need at least one byte.
    if (programIndex == fpTapeloom || programIndex == fpGlancer) return true;
    if (programIndex == fpKolorist) return length == kScreenSize || length == kTimexHiColourScreenSize;
    return length > 0;
}

std::vector<TTransferMessage> SelectionMessages(const TSpectrumFile& file,
                                                const std::vector<int>& rows, int programIndex,
                                                bool appendAtEnd) {
    std::vector<TTransferMessage> messages;
    for (int row : rows) {
        // Rows outside the file are skipped without notice.
        if (row < 0 || row >= file.Count()) continue;
        // The block's own length decides, before a palette is appended.
        if (!ProgramTakesBlock(programIndex, file.GetBlockLength(row))) continue;
        TOutgoingBlock block = OutgoingBlock(file, row);
        // Testing !messages.empty() makes the first accepted block the first-block message, even
        // when earlier rows were skipped.
        messages.push_back(BlockMessage(block.record, block.data, !messages.empty()));
    }
    // Only fpTapeloom gets the closing command, and only if a block was sent, so an empty or fully
    // refused selection produces no messages.
    if (programIndex == fpTapeloom && !messages.empty())
        messages.push_back(SubCommandMessage(appendAtEnd ? tsAppendReceived : tsInsertReceived));
    return messages;
}

TTransferMessage PreviewMessage(const TSpectrumFile& file, int selectedRow) {
    if (selectedRow < 0 || selectedRow >= file.Count()) return NothingSelectedMessage();
    TOutgoingBlock block = OutgoingBlock(file, selectedRow);
    return BlockMessage(block.record, block.data, false);
}

TTransferMessage DiskImageMessage(std::span<const std::uint8_t> imageBytes) {
    return BlockMessage(BlockTypeFormat(btExtendedData), imageBytes, false);
}

TTransferReceiver::TAction TTransferReceiver::Receive(const TTransferMessage& message,
                                                      TSpectrumFile& file,
                                                      TBlockSelection& selection) {
    TDecodedMessage decoded = DecodeMessage(message);
    // lastError_ is overwritten on every message, so a message that decodes cleanly leaves it
    // empty.
    lastError_ = decoded.error;
    if (!decoded.ok) return TAction::Ignored;
    switch (decoded.command) {
    case tcOpenFile:
        fileToOpen_ = decoded.text;
        return TAction::OpenFile;
    case tcFirstBlock:
    case tcFurtherBlock:
        // Raw-data block messages decode fine but are not collected.
        if (message.kind != tkBlock) return TAction::Ignored;
        if (decoded.command == tcFirstBlock) {
            // A first block starts a new collection: the buffer is emptied and the group chain is
            // reset, so it never joins a block from an earlier transfer.
            buffer_.Clear();
            hasPreviousNumber_ = false;
        } else {
            // Blocks that shared a number at the sender stay one group here.
            auto number = ParseDecimal(RecordField(decoded.text, rfNumber));
            // For example, if the previous record's number was 3, a record numbered 3 joins its
            // group and one numbered 4 starts a new group. A number that does not parse starts a
            // new group, and the block after it cannot join it either.
            bool joins = hasPreviousNumber_ && number && *number == previousNumber_;
            buffer_.InsertBlockRecord(-1, decoded.text, joins, std::move(decoded.data));
            Remember(number);
            return TAction::Collected;
        }
        buffer_.InsertBlockRecord(-1, decoded.text, false, std::move(decoded.data));
        // A first block always starts its own group.
        Remember(ParseDecimal(RecordField(decoded.text, rfNumber)));
        return TAction::Collected;
    case tcSubCommand:
        if (decoded.subCommand == tsInsertReceived) {
            // The buffer is not cleared here, so it keeps its blocks until the next first block
            // arrives.
            PasteBlocks(file, selection, buffer_);
            return TAction::Inserted;
        }
        if (decoded.subCommand == tsAppendReceived) {
            // The received blocks are inserted at position file.Count(), which is after the file's
            // last block.
            InsertBlocks(file, selection, buffer_, file.Count(), true, true, true);
            return TAction::Inserted;
        }
        return TAction::Ignored;
    default:
        return TAction::Ignored;
    }
}

// When the number is absent, hasPreviousNumber_ becomes false, so the next block cannot join.
void TTransferReceiver::Remember(std::optional<std::int64_t> number) {
    hasPreviousNumber_ = number.has_value();
    previousNumber_ = number.value_or(0);
}

TClipboardBytes EncodeClipboardBlocks(const TSpectrumFile& file) {
    TClipboardBytes result;
    // Four placeholder bytes are reserved and then overwritten with the meta file's length, least
    // significant byte first. For example, 300 bytes give 2C 01 00 00.
    result.bytes.assign(4, 0);
    TByteBuffer meta;
    TLmfResult code = SaveLMF(file, meta, true, nullptr);
    if (code != TLmfResult::Ok) {
        // On failure the bytes are emptied and ok stays false, leaving only the message.
        result.bytes.clear();
        result.message = LmfMessage(code);
        return result;
    }
    result.bytes.insert(result.bytes.end(), meta.begin(), meta.end());
    auto length = static_cast<std::uint32_t>(meta.size());
    for (int i = 0; i < 4; ++i) result.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    result.ok = true;
    return result;
}

bool DecodeClipboardBlocks(std::span<const std::uint8_t> bytes, TSpectrumFile& file,
                           std::string& message) {
    TByteReader reader(bytes);
    auto length = reader.I32();
    // This is the same check as in DecodeMessage. A short, negative or overlong prefix returns
    // false without setting message, and any bytes after the meta file are ignored.
    if (!length || *length < 0 || static_cast<std::size_t>(*length) > reader.Remaining()) return false;
    TSpectrumFile transfer;
    // The blocks load into a separate file first, so the target file changes only after the whole
    // clipboard has loaded.
    TLmfResult code = LoadLMF(transfer, *reader.Bytes(static_cast<std::size_t>(*length)), "", nullptr, false, 0);
    if (code != TLmfResult::Ok) {
        message = LmfMessage(code);
        return false;
    }
    AppendBlocks(file, transfer, 0, -1);
    return true;
}
