// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocks travelling between running programs of the family: the programs
// known by index, the messages (command, kind, payload), the block payload
// codec, which blocks go to which program, and the receiving side that
// collects blocks and inserts them at the cursor. Everything received comes
// from another process and is checked before use.

#include "selection.h"
#include "spectrumfile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TFamilyProgram {
    int index;
    const char* name;
    const char* titlePrefix; // the name followed by four blanks
    const char* registryKey; // letters and digits of the name, blanks as "_"
};

inline constexpr int kProgramCount = 11;
enum TFamilyProgramIndex : int {
    fpRoamdex = 0,
    fpTapeloom = 1,
    fpGlancer = 2,
    fpKolorist = 3,
    fpQuillpad = 4,
    fpStarshelf = 5,
    fpScoretally = 6,
    fpOpforge = 7,
    fpHubdeck = 8,
    fpFontwright = 9,
    fpImprintor = 10,
};

const std::array<TFamilyProgram, kProgramCount>& FamilyPrograms();
// Nothing outside 0..10.
const TFamilyProgram* FamilyProgram(int index);
std::string RegistryKeyName(std::string_view programName);
// "<name> not found. Please open it and try again!"
std::string ProgramNotFoundMessage(int programIndex);

enum TTransferCommand : std::uint16_t {
    tcOpenFile = 0,
    tcFirstBlock = 1,
    tcNothingSelected = 2,
    tcFurtherBlock = 4,
    tcSubCommand = 5,
};
enum TTransferKind : std::uint16_t {
    tkNone = 0,
    tkRawData = 1,
    tkBlock = 2,
    tkNothingSelected = 0xFFFF,
};
enum TTransferSubCommand : std::uint16_t {
    tsInsertReceived = 1001,
    tsAppendReceived = 1002,
    tsHostedOk = 1003,
    tsHostedClose = 1004,
};

struct TTransferMessage {
    std::uint16_t command = 0;
    std::uint16_t kind = 0;
    TByteBuffer payload;

    bool operator==(const TTransferMessage&) const = default;
};

// A 4-byte little-endian record length, the record text, then the data.
TByteBuffer EncodeBlockPayload(std::string_view record, std::span<const std::uint8_t> data);

TTransferMessage OpenFileMessage(std::string_view fileName);
TTransferMessage BlockMessage(std::string_view record, std::span<const std::uint8_t> data,
                              bool furtherBlock);
TTransferMessage SubCommandMessage(std::uint16_t subCommand);
TTransferMessage NothingSelectedMessage();

struct TDecodedMessage {
    bool ok = false;
    int command = -1;
    std::string text;    // the file name of command 0, the record text of a block
    TByteBuffer data;    // a block's data, or raw data
    int subCommand = -1; // command 5
    std::string error;   // why the message was dropped
};

// Checks and splits a message. A block must carry exactly ten record fields, a
// type 0..293 and as many data bytes as its length field says.
TDecodedMessage DecodeMessage(const TTransferMessage& message);

// One block as it is sent to a program: the record (with the length field
// adjusted) and the data, the palette appended to a screen that has one.
struct TOutgoingBlock {
    std::string record;
    TByteBuffer data;
};
TOutgoingBlock OutgoingBlock(const TSpectrumFile& file, int index);
// Whether a program takes a block of that length: this program and the
// preview always, the painter 6912 or 12288 bytes, the others any data.
bool ProgramTakesBlock(int programIndex, int length);

// The messages that send rows to a program: first block, further blocks, and
// for another instance of this program the insert or append command.
std::vector<TTransferMessage> SelectionMessages(const TSpectrumFile& file,
                                                const std::vector<int>& rows, int programIndex,
                                                bool appendAtEnd);
// What the preview program gets for the selected block (or none selected).
TTransferMessage PreviewMessage(const TSpectrumFile& file, int selectedRow);
// A disk image's bytes for the preview program.
TTransferMessage DiskImageMessage(std::span<const std::uint8_t> imageBytes);

// The receiving side of a main window: the receive buffer and what to do with
// each message.
class TTransferReceiver {
public:
    enum class TAction {
        Ignored,   // nothing to do (or a dropped message)
        OpenFile,  // open FileToOpen()
        Collected, // a block went into the receive buffer
        Inserted,  // the buffer's blocks were inserted into the file
    };

    TAction Receive(const TTransferMessage& message, TSpectrumFile& file,
                    TBlockSelection& selection);
    const std::string& FileToOpen() const { return fileToOpen_; }
    const std::string& LastError() const { return lastError_; }
    const TSpectrumFile& ReceiveBuffer() const { return buffer_; }

private:
    void Remember(std::optional<std::int64_t> number);

    TSpectrumFile buffer_;
    bool hasPreviousNumber_ = false;
    std::int64_t previousNumber_ = 0;
    std::string fileToOpen_;
    std::string lastError_;
};

// The block clipboard: a 4-byte length, then the blocks as a meta file.
struct TClipboardBytes {
    bool ok = false;
    TByteBuffer bytes;
    std::string message;
};
TClipboardBytes EncodeClipboardBlocks(const TSpectrumFile& file);
// Appends the clipboard's blocks to file with their groups.
bool DecodeClipboardBlocks(std::span<const std::uint8_t> bytes, TSpectrumFile& file,
                           std::string& message);
inline constexpr const char* kClipboardMimeType = "application/x-tapeloom-file";
