// SPDX-License-Identifier: GPL-3.0-or-later
#include "plus3headerbuilders.h"

#include "formats/disk/dskfile.h"
#include "formats/disk/plus3dosheader.h"
#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/spectrummemory.h"
#include "model/tapeheader.h"
#include "tapeheaderbuilders.h"

#include <cctype>
#include <optional>
#include <string>

namespace {

// The header opens with the eight signature characters at bytes 0-7, then the soft end-of-file
// byte, issue and version at 8, 9 and 10, which is why the file length starts at byte 11.
constexpr std::string_view kSignature = "PLUS3DOS";
constexpr std::uint8_t kSoftEof = 26;
constexpr std::uint8_t kIssue = 1;
constexpr std::uint8_t kVersion = 0;
// Bytes 11-14 hold the file length, header included; the type at 15 and the three words at 16-21
// carry what a tape header keeps at byte 0 and bytes 11-16.
constexpr std::size_t kFileLengthOffset = 11;
constexpr std::size_t kTypeOffset = 15;
constexpr std::size_t kLengthOffset = 16;
constexpr std::size_t kParam1Offset = 18;
constexpr std::size_t kParam2Offset = 20;
constexpr std::size_t kChecksumOffset = kPlus3dosHeaderSize - 1;
// The same type codes a tape header carries in its first byte.
constexpr std::uint8_t kProgramType = 0;
constexpr std::uint8_t kNumberArrayType = 1;
constexpr std::uint8_t kCharArrayType = 2;
constexpr std::uint8_t kCodeType = 3;

// Every builder starts here: the disk-form name and the attribute text set on a fresh TDSKFile,
// whose name record, display name and attribute text then feed both the block bytes and the block
// arguments.
TDSKFile DiskFileOf(std::string_view fileName, std::string_view attributes) {
    TDSKFile disk;
    disk.name = TDSKFile::DiskNameOf(fileName);
    disk.SetAttributes(attributes);
    return disk;
}

// The type byte and three words written into the header; length also sets the file length.
struct THeaderWords {
    std::uint8_t type = 0;
    int length = 0;
    int param1 = 0;
    int param2 = 0;
};

// Name record and header; parity, when given, replaces the right checksum.
TByteBuffer HeaderBlock(const TDSKFile& disk, const THeaderWords& words,
                        std::optional<std::uint8_t> parity = std::nullopt) {
    // The block holds the name record first and the header right after it, so the header's offsets
    // count from the end of the record bytes.
    auto record = disk.NameRecord();
    TByteBuffer block(record.begin(), record.end());
    TByteBuffer header(kPlus3dosHeaderSize, 0);
    std::copy(kSignature.begin(), kSignature.end(), header.begin());
    header[kSignature.size()] = kSoftEof;
    header[kSignature.size() + 1] = kIssue;
    header[kSignature.size() + 2] = kVersion;
    // The data length plus the header size, written low byte first: a 6912-byte screen gives 7040,
    // stored as 0x80, 0x1B, 0, 0.
    std::uint32_t fileLength = static_cast<std::uint32_t>(words.length) + kPlus3dosHeaderSize;
    for (std::size_t i = 0; i < 4; ++i)
        header[kFileLengthOffset + i] = static_cast<std::uint8_t>(fileLength >> (8 * i));
    header[kTypeOffset] = words.type;
    PutWord(header, kLengthOffset, words.length);
    PutWord(header, kParam1Offset, words.param1);
    PutWord(header, kParam2Offset, words.param2);
    // Filled last because the checksum is computed from the header buffer as it stands; a given
    // parity goes in unchanged instead, which is how a broken header gets its wrong value.
    header[kChecksumOffset] = parity ? *parity : Plus3dosChecksum(header);
    block.insert(block.end(), header.begin(), header.end());
    return block;
}

// Shared by both array kinds: param1 carries the name byte in its high half and param2 the
// no-auto-start value, so a number array named a gets param1 129 << 8 = 33024 and param2 32768.
bool AddArray(TSpectrumFile& file, bool characters, std::string_view variableName, int length,
              std::string_view fileName, std::string_view attributes) {
    std::uint8_t nameByte = 0;
    // Both checks run before anything is built, so a false result leaves the file's block list
    // untouched.
    if (!ArrayNameByte(variableName, characters, nameByte) || !IsWord(length)) return false;
    TDSKFile disk = DiskFileOf(fileName, attributes);
    std::string variable = ArrayVariableName(nameByte, characters);
    file.AddDataBlock(characters ? btPlus3CharArrayHeader : btPlus3NumberArrayHeader, false,
                      HeaderBlock(disk, {characters ? kCharArrayType : kNumberArrayType, length,
                                         nameByte << 8, kNoAutoStart}),
                      -1, {disk.DisplayName(), variable, length, disk.AttributeText()});
    return true;
}

} // namespace

bool AddPlus3ProgramHeader(TSpectrumFile& file, int programLength, int variablesLength,
                           std::string_view fileName, std::string_view attributes,
                           TPrompt* prompt) {
    // The length word is program plus variables, param1 the no-auto-start value and param2 the
    // program length, marking where the variables begin: 300 bytes of program and 50 of variables
    // give length 350, param1 32768, param2 300.
    if (!ProgramLengthsFit(programLength, variablesLength, prompt)) return false;
    TDSKFile disk = DiskFileOf(fileName, attributes);
    file.AddDataBlock(btPlus3ProgramHeader, false,
                      HeaderBlock(disk, {kProgramType, programLength + variablesLength,
                                         kNoAutoStart, programLength}),
                      -1,
                      {disk.DisplayName(), programLength, variablesLength, disk.AttributeText()});
    return true;
}

bool AddPlus3ProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                               int line, std::string_view fileName, std::string_view attributes,
                               TPrompt* prompt) {
    if (!ProgramLengthsFit(programLength, variablesLength, prompt)) return false;
    // The length check runs first, so an overlong program shows its message even when the line is
    // also bad; lines below 0 or from 32768 (the no-auto-start value) upward add no block.
    if (line < 0 || line >= kNoAutoStart) return false;
    TDSKFile disk = DiskFileOf(fileName, attributes);
    file.AddDataBlock(
        btPlus3ProgramLineHeader, false,
        HeaderBlock(disk, {kProgramType, programLength + variablesLength, line, programLength}), -1,
        {disk.DisplayName(), line, programLength, variablesLength, disk.AttributeText()});
    return true;
}

bool AddPlus3NumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                               std::string_view fileName, std::string_view attributes) {
    return AddArray(file, false, variableName, length, fileName, attributes);
}

bool AddPlus3CharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                             std::string_view fileName, std::string_view attributes) {
    return AddArray(file, true, variableName, length, fileName, attributes);
}

bool AddPlus3CodeHeader(TSpectrumFile& file, int start, int length, std::string_view fileName,
                        std::string_view attributes) {
    // The start address goes into param1 and param2 holds the no-auto-start value.
    if (!IsWord(start) || !IsWord(length)) return false;
    TDSKFile disk = DiskFileOf(fileName, attributes);
    file.AddDataBlock(btPlus3CodeHeader, false,
                      HeaderBlock(disk, {kCodeType, length, start, kNoAutoStart}), -1,
                      {disk.DisplayName(), start, length, disk.AttributeText()});
    return true;
}

bool AddPlus3ScreenHeader(TSpectrumFile& file, std::string_view fileName,
                          std::string_view attributes) {
    TDSKFile disk = DiskFileOf(fileName, attributes);
    // Screen size and address are fixed, so this builder takes no numbers and never returns false.
    file.AddDataBlock(btPlus3ScreenHeader, false,
                      HeaderBlock(disk, {kCodeType, kScreenSize, kScreenAddress, kNoAutoStart}), -1,
                      {disk.DisplayName(), disk.AttributeText()});
    return true;
}

bool AddPlus3CustomHeader(TSpectrumFile& file, std::uint8_t typeByte, int length, int param2,
                          int param1, std::string_view fileName, std::string_view attributes) {
    // The signature takes param2 before param1, but HeaderBlock still writes param1 at byte 18 and
    // param2 at byte 20, and the block arguments list param1 before param2.
    if (!IsWord(length) || !IsWord(param1) || !IsWord(param2)) return false;
    TDSKFile disk = DiskFileOf(fileName, attributes);
    file.AddDataBlock(btPlus3CustomHeader, false,
                      HeaderBlock(disk, {typeByte, length, param1, param2}), -1,
                      {disk.DisplayName(), typeByte, length, param1, param2, disk.AttributeText()});
    return true;
}

bool AddPlus3BrokenHeader(TSpectrumFile& file, std::uint8_t typeByte, int length, int param2,
                          int param1, std::uint8_t parity, std::string_view fileName,
                          std::string_view attributes) {
    if (!IsWord(length) || !IsWord(param1) || !IsWord(param2)) return false;
    TDSKFile disk = DiskFileOf(fileName, attributes);
    // The parity byte replaces the computed checksum in the header and is also listed among the
    // block arguments.
    file.AddDataBlock(
        btPlus3BrokenHeader, false, HeaderBlock(disk, {typeByte, length, param1, param2}, parity),
        -1, {disk.DisplayName(), typeByte, length, param1, param2, parity, disk.AttributeText()});
    return true;
}

bool AddPlus3HeaderlessFile(TSpectrumFile& file, std::string_view fileName,
                            std::string_view attributes) {
    TDSKFile disk = DiskFileOf(fileName, attributes);
    // Only the name record is kept, with no 128-byte header after it; this builder never returns
    // false.
    auto record = disk.NameRecord();
    file.AddDataBlock(btPlus3Headerless, false, TByteBuffer(record.begin(), record.end()), -1,
                      {disk.DisplayName(), disk.AttributeText()});
    return true;
}
