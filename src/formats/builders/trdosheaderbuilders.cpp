// SPDX-License-Identifier: GPL-3.0-or-later
#include "trdosheaderbuilders.h"

#include "formats/disk/trdfile.h"
#include "formats/disk/trdosheader.h"
#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/spectrummemory.h"
#include "model/tapeheader.h"
#include "tapeheaderbuilders.h"

#include <cctype>
#include <string>

namespace {

// The extent is stored in a single byte, hence 255.
constexpr int kMaxExtent = 255;
constexpr std::uint8_t kPartFlag = 0x20; // marks one part of a "#" file
// OR'd with the low five bits of the array name byte: numbers named b have name byte 98 + 32 = 130
// = 0x82, whose low bits 2 give 0x80 | 2 = 0x82.
constexpr std::uint8_t kNumberArrayBase = 0x80;
constexpr std::uint8_t kCharArrayBase = 0xC0;

// The record bytes and the name as it is shown.
struct TRecord {
    TByteBuffer bytes;
    std::string shown;
};

// A zero-filled record with the blank-padded 8-character name at its start and the type letter at
// troType.
TRecord NewRecord(std::string_view name, char letter) {
    TPaddedName padded = PadName(name, kTrDosNameSize);
    TRecord record{TByteBuffer(kTrDosRecordSize, 0), padded.shown};
    std::copy(padded.stored.begin(), padded.stored.end(), record.bytes.begin());
    record.bytes[troType] = static_cast<std::uint8_t>(letter);
    return record;
}

// No checks here; callers validate first. param1 gets program plus variables, param2 the program
// length and the auto-start word the line, which the plain program header passes as 0; only the
// line variant lists the line among the block arguments.
bool AddProgram(TSpectrumFile& file, TBlockTypeId type, int programLength, int variablesLength,
                int line, std::string_view name) {
    TRecord record = NewRecord(name, 'B');
    PutWord(record.bytes, troParam1, programLength + variablesLength);
    PutWord(record.bytes, troParam2, programLength);
    PutWord(record.bytes, troAutostart, line);
    TBlockArgs args{record.shown};
    if (type == btTrDosProgramLineHeader) args.push_back(line);
    args.push_back(programLength);
    args.push_back(variablesLength);
    file.AddDataBlock(type, false, std::move(record.bytes), -1, args);
    return true;
}

bool AddArray(TSpectrumFile& file, bool characters, std::string_view variableName, int length,
              std::string_view name) {
    std::uint8_t nameByte = 0;
    if (!ArrayNameByte(variableName, characters, nameByte) || !IsWord(length)) return false;
    auto arrayByte = static_cast<std::uint8_t>((characters ? kCharArrayBase : kNumberArrayBase) |
                                               (nameByte & 0x1F));
    TRecord record = NewRecord(name, 'D');
    // Array records carry only the length in param2 and the name byte; param1 stays zero.
    PutWord(record.bytes, troParam2, length);
    record.bytes[troArrayName] = arrayByte;
    std::string variable = ArrayVariableName(arrayByte, characters);
    file.AddDataBlock(characters ? btTrDosCharArrayHeader : btTrDosNumberArrayHeader, false,
                      std::move(record.bytes), -1, {record.shown, variable, length});
    return true;
}

} // namespace

bool AddTrdosProgramHeader(TSpectrumFile& file, int programLength, int variablesLength,
                           std::string_view name, TPrompt* prompt) {
    if (!ProgramLengthsFit(programLength, variablesLength, prompt)) return false;
    return AddProgram(file, btTrDosProgramHeader, programLength, variablesLength, 0, name);
}

bool AddTrdosProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                               int line, std::string_view name, TPrompt* prompt) {
    if (!ProgramLengthsFit(programLength, variablesLength, prompt)) return false;
    // Checked after the lengths, so an overlong program shows its message whatever the line.
    if (!IsWord(line)) return false;
    return AddProgram(file, btTrDosProgramLineHeader, programLength, variablesLength, line, name);
}

bool AddTrdosNumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                               std::string_view name) {
    return AddArray(file, false, variableName, length, name);
}

bool AddTrdosCharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                             std::string_view name) {
    return AddArray(file, true, variableName, length, name);
}

bool AddTrdosCodeHeader(TSpectrumFile& file, int start, int length, std::string_view name) {
    if (!IsWord(start) || !IsWord(length)) return false;
    TRecord record = NewRecord(name, 'C');
    // TR-DOS code records put the start in param1 and the length in param2, the reverse of the
    // tape header's word order.
    PutWord(record.bytes, troParam1, start);
    PutWord(record.bytes, troParam2, length);
    file.AddDataBlock(btTrDosCodeHeader, false, std::move(record.bytes), -1,
                      {record.shown, start, length});
    return true;
}

bool AddTrdosScreenHeader(TSpectrumFile& file, std::string_view name) {
    // Screen address and size are fixed, so this never returns false.
    TRecord record = NewRecord(name, 'C');
    PutWord(record.bytes, troParam1, kScreenAddress);
    PutWord(record.bytes, troParam2, kScreenSize);
    file.AddDataBlock(btTrDosScreenHeader, false, std::move(record.bytes), -1, {record.shown});
    return true;
}

bool AddTrdosCustomHeader(TSpectrumFile& file, char typeLetter, int length, int param1,
                          int autostart, std::string_view name) {
    if (!IsWord(length) || !IsWord(param1)) return false;
    // kTrdosNoAutostart passes even though it is not a word; any other value must fit 0-65535.
    if (autostart != kTrdosNoAutostart && !IsWord(autostart)) return false;
    TRecord record = NewRecord(name, typeLetter);
    PutWord(record.bytes, troParam1, param1);
    PutWord(record.bytes, troParam2, length);
    bool withAutostart = autostart != kTrdosNoAutostart;
    // With no auto-start the word stays zero from NewRecord and the arguments show none; autostart
    // 10 writes 10 and shows 10.
    if (withAutostart) PutWord(record.bytes, troAutostart, autostart);
    file.AddDataBlock(btTrDosCustomHeader, false, std::move(record.bytes), -1,
                      {record.shown, TrDosTypeText(typeLetter), length, param1,
                       withAutostart ? std::to_string(autostart) : std::string("none")});
    return true;
}

bool AddTrdosPrintHeader(TSpectrumFile& file, int extent, int length, std::string_view name) {
    // The extent must fit one byte and the length one part of the file.
    if (extent < 0 || extent > kMaxExtent || length < 0 ||
        length > static_cast<int>(kTrDosPartSize))
        return false;
    TRecord record = NewRecord(name, '#');
    // param1 is split in two: extent 3 gives low byte 3 and high byte kPartFlag, 0x20.
    record.bytes[troParam1] = static_cast<std::uint8_t>(extent);
    record.bytes[troParam1 + 1] = kPartFlag;
    PutWord(record.bytes, troParam2, length);
    file.AddDataBlock(btTrDosPrintHeader, false, std::move(record.bytes), -1,
                      {record.shown, extent, length});
    return true;
}
