// SPDX-License-Identifier: GPL-3.0-or-later
#include "mgtheaderbuilders.h"

#include "formats/disk/mgtfile.h"
#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/spectrummemory.h"
#include "model/tapeheader.h"
#include "tapeheaderbuilders.h"

#include <string>

namespace {

// The count of whole 64K blocks goes in one byte and the remainder in a word. The largest length
// is therefore 255 blocks plus kMaxWord.
constexpr std::int64_t kMaxOpentypeLength = 255LL * 65536 + kMaxWord;
// Written as param3 of a program record without an auto-start line.
constexpr int kNoLine = 65535;
// HasAutostart treats this value and 0 both as no auto-start.
constexpr int kNoCodeAutostart = 65535;
// The capacity is stored in a single byte.
constexpr int kMaxCapacity = 255;
// Stored as the high byte of an array record's param2, above the name byte.
constexpr std::uint8_t kNoArrayParam = 255;

// Record offsets (the directory entry's bytes 210 on start at record byte 13).
constexpr std::size_t kFileType = 10;
constexpr std::size_t kReadOnly = 11;
constexpr std::size_t kHidden = 12;
// kCapacity lies inside the kLength word. Only directory records set it, and they write no length.
constexpr std::size_t kOpentypeBlocks = 13;
constexpr std::size_t kTapeType = 14;
constexpr std::size_t kLength = 15;
constexpr std::size_t kCapacity = 16;
constexpr std::size_t kParam1 = 17;
// Each parameter is a two-byte word, so the words sit at 17, 19 and 21.
constexpr std::size_t kParam2 = 19;
constexpr std::size_t kParam3 = 21;

// The type byte of the tape header kept inside the record.
constexpr std::uint8_t kTapeProgram = 0;
constexpr std::uint8_t kTapeNumberArray = 1;
constexpr std::uint8_t kTapeCharArray = 2;
constexpr std::uint8_t kTapeCode = 3;
constexpr std::uint8_t kOpentypeDataType = 9;

// Holds the record bytes, the name shown in the list (with its folder) and a two-character
// attribute text such as "R.".
struct TRecord {
    TByteBuffer bytes;
    std::string shown;
    std::string attributes;
};

// The folder appears only in the shown text; the stored bytes hold just the padded name. An
// attributes string "H" sets the hidden byte to 1 and gives ".H".
TRecord NewRecord(const TMgtName& name, int fileType) {
    TPaddedName padded = PadName(name.name, kMgtNameSize);
    TRecord record{TByteBuffer(kMgtRecordSize, 0), padded.shown, ""};
    std::copy(padded.stored.begin(), padded.stored.end(), record.bytes.begin());
    if (!name.folder.empty()) record.shown = SanitizeText(name.folder) + "/" + padded.shown;
    record.bytes[kFileType] = static_cast<std::uint8_t>(fileType);
    bool readOnly = name.attributes.find('R') != std::string_view::npos;
    bool hidden = name.attributes.find('H') != std::string_view::npos;
    record.bytes[kReadOnly] = readOnly ? 1 : 0;
    record.bytes[kHidden] = hidden ? 1 : 0;
    record.attributes = std::string(readOnly ? "R" : ".") + (hidden ? "H" : ".");
    return record;
}

// Writes the type byte, then four words at kLength, kParam1, kParam2 and kParam3.
void FillTapePart(TRecord& record, std::uint8_t tapeType, int length, int param1, int param2,
                  int param3) {
    record.bytes[kTapeType] = tapeType;
    PutWord(record.bytes, kLength, length);
    PutWord(record.bytes, kParam1, param1);
    PutWord(record.bytes, kParam2, param2);
    PutWord(record.bytes, kParam3, param3);
}

// Any invalid name, length or address returns false before a block is appended. param2 packs the
// name byte low with 255 high, and param3 is kMaxWord.
bool AddArray(TSpectrumFile& file, bool characters, std::string_view variableName, int length,
              int memoryAddress, const TMgtName& name) {
    std::uint8_t nameByte = 0;
    if (!ArrayNameByte(variableName, characters, nameByte) || !IsWord(length) ||
        !IsWord(memoryAddress))
        return false;
    TRecord record = NewRecord(name, characters ? mftCharArray : mftNumberArray);
    FillTapePart(record, characters ? kTapeCharArray : kTapeNumberArray, length, memoryAddress,
                 nameByte | (kNoArrayParam << 8), kMaxWord);
    // The shown variable is rebuilt from the stored name byte, so the list matches what the record
    // holds.
    std::string variable = ArrayVariableName(nameByte, characters);
    file.AddDataBlock(characters ? btMgtCharArrayHeader : btMgtNumberArrayHeader, false,
                      std::move(record.bytes), -1,
                      {record.shown, variable, length, record.attributes, memoryAddress});
    return true;
}

bool HasAutostart(int autostart) {
    return autostart != 0 && autostart != kNoCodeAutostart;
}

} // namespace

// The record's length is the sum of both parts, and param2 keeps the program part. For example,
// 300 and 50 give length 350 and param2 300. param3 is kNoLine.
bool AddMgtProgramHeader(TSpectrumFile& file, int programLength, int variablesLength,
                         int memoryAddress, const TMgtName& name, TPrompt* prompt) {
    if (!ProgramLengthsFit(programLength, variablesLength, prompt) || !IsWord(memoryAddress))
        return false;
    TRecord record = NewRecord(name, mftBasic);
    FillTapePart(record, kTapeProgram, programLength + variablesLength, memoryAddress,
                 programLength, kNoLine);
    file.AddDataBlock(
        btMgtProgramHeader, false, std::move(record.bytes), -1,
        {record.shown, programLength, variablesLength, record.attributes, memoryAddress});
    return true;
}

// Same as AddMgtProgramHeader, except that param3 holds the auto-start line.
bool AddMgtProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                             int memoryAddress, int line, const TMgtName& name, TPrompt* prompt) {
    if (!ProgramLengthsFit(programLength, variablesLength, prompt) || !IsWord(memoryAddress))
        return false;
    // The disk reads a line of 32768 or more as none.
    if (line < 0 || line >= kNoAutoStart) return false;
    TRecord record = NewRecord(name, mftBasic);
    FillTapePart(record, kTapeProgram, programLength + variablesLength, memoryAddress,
                 programLength, line);
    file.AddDataBlock(
        btMgtProgramLineHeader, false, std::move(record.bytes), -1,
        {record.shown, line, programLength, variablesLength, record.attributes, memoryAddress});
    return true;
}

bool AddMgtNumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                             int memoryAddress, const TMgtName& name) {
    return AddArray(file, false, variableName, length, memoryAddress, name);
}

bool AddMgtCharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                           int memoryAddress, const TMgtName& name) {
    return AddArray(file, true, variableName, length, memoryAddress, name);
}

// param1 is the start and param3 the autostart. The header type depends on HasAutostart, so 0 and
// 65535 both give a plain code header.
bool AddMgtCodeHeader(TSpectrumFile& file, int start, int length, int autostart,
                      const TMgtName& name) {
    if (!IsWord(start) || !IsWord(length) || !IsWord(autostart)) return false;
    TRecord record = NewRecord(name, mftCode);
    FillTapePart(record, kTapeCode, length, start, kNoAutoStart, autostart);
    if (HasAutostart(autostart))
        file.AddDataBlock(btMgtAutostartCodeHeader, false, std::move(record.bytes), -1,
                          {record.shown, start, length, record.attributes, autostart});
    else
        file.AddDataBlock(btMgtCodeHeader, false, std::move(record.bytes), -1,
                          {record.shown, start, length, record.attributes});
    return true;
}

// The length and address are always kScreenSize and kScreenAddress; only the autostart varies.
bool AddMgtScreenHeader(TSpectrumFile& file, int autostart, const TMgtName& name) {
    if (!IsWord(autostart)) return false;
    TRecord record = NewRecord(name, mftScreen);
    FillTapePart(record, kTapeCode, kScreenSize, kScreenAddress, kNoAutoStart, autostart);
    if (HasAutostart(autostart))
        file.AddDataBlock(btMgtAutostartScreenHeader, false, std::move(record.bytes), -1,
                          {record.shown, record.attributes, autostart});
    else
        file.AddDataBlock(btMgtScreenHeader, false, std::move(record.bytes), -1,
                          {record.shown, record.attributes});
    return true;
}

// The caller's disk file type and tape type are stored unchecked; the list shows the disk type by
// MgtFileTypeName.
bool AddMgtCustomHeader(TSpectrumFile& file, std::uint8_t mgtFileType, std::uint8_t dataType,
                        int length, int param1, int param2, int param3, const TMgtName& name) {
    if (!IsWord(length) || !IsWord(param1) || !IsWord(param2) || !IsWord(param3)) return false;
    TRecord record = NewRecord(name, mgtFileType);
    FillTapePart(record, dataType, length, param1, param2, param3);
    file.AddDataBlock(btMgtCustomHeader, false, std::move(record.bytes), -1,
                      {record.shown, MgtFileTypeName(mgtFileType), dataType, length, param1, param2,
                       param3, record.attributes});
    return true;
}

// For example, 200000 stores 3 blocks (196608) and a remainder word of 3392. Only the data type is
// written into the tape part.
bool AddMgtOpentypeHeader(TSpectrumFile& file, std::int64_t length, const TMgtName& name) {
    if (length < 0 || length > kMaxOpentypeLength) return false;
    TRecord record = NewRecord(name, mftOpentype);
    record.bytes[kOpentypeBlocks] = static_cast<std::uint8_t>(length / 65536);
    record.bytes[kTapeType] = kOpentypeDataType;
    PutWord(record.bytes, kLength, static_cast<int>(length % 65536));
    file.AddDataBlock(btMgtOpentypeHeader, false, std::move(record.bytes), -1,
                      {record.shown, length, record.attributes});
    return true;
}

// Nothing is checked here, so this always appends and returns true. The record holds only the
// name, file type and attributes.
bool AddMgtExecuteHeader(TSpectrumFile& file, const TMgtName& name) {
    TRecord record = NewRecord(name, mftExecute);
    file.AddDataBlock(btMgtExecuteHeader, false, std::move(record.bytes), -1,
                      {record.shown, record.attributes});
    return true;
}

// Only the length word is set; the tape type byte stays 0.
bool AddMgtCreateHeader(TSpectrumFile& file, int length, const TMgtName& name) {
    if (!IsWord(length)) return false;
    TRecord record = NewRecord(name, mftCreate);
    PutWord(record.bytes, kLength, length);
    file.AddDataBlock(btMgtCreateHeader, false, std::move(record.bytes), -1,
                      {record.shown, length, record.attributes});
    return true;
}

// The capacity is checked against the single byte it is stored in.
bool AddMgtDirectoryHeader(TSpectrumFile& file, int capacity, const TMgtName& name) {
    if (capacity < 0 || capacity > kMaxCapacity) return false;
    TRecord record = NewRecord(name, mftSubdirectory);
    record.bytes[kCapacity] = static_cast<std::uint8_t>(capacity);
    file.AddDataBlock(btMgtDirectoryHeader, false, std::move(record.bytes), -1,
                      {record.shown, capacity, record.attributes});
    return true;
}
