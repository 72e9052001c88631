// SPDX-License-Identifier: GPL-3.0-or-later
#include "tapeheaderbuilders.h"

#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/spectrummemory.h"
#include "model/tapeheader.h"

#include <cctype>

namespace {

// Values for the header's first byte, the file type.
constexpr std::uint8_t kProgramType = 0;
constexpr std::uint8_t kNumberArrayType = 1;
constexpr std::uint8_t kCharArrayType = 2;
constexpr std::uint8_t kCodeType = 3;
// Added to the variable's lower-case letter to form the array name byte: a gives 97 + 32 = 129 for
// numbers and 97 + 96 = 193 for characters.
constexpr int kNumberArrayNameOffset = 32;
constexpr int kCharArrayNameOffset = 96;

// Both array builders come here: param1 is the name byte shifted into its high half with a zero
// low byte, and param2 is the no-auto-start value 32768.
bool AddArrayHeader(TSpectrumFile& file, bool characters, std::string_view variableName, int length,
                    int pause, std::string_view name) {
    std::uint8_t nameByte = 0;
    // A name not starting with a letter, or a length outside the word range, returns false before
    // any block is added.
    if (!ArrayNameByte(variableName, characters, nameByte) || !IsWord(length)) return false;
    TPaddedName padded = PadName(name, kTapeNameSize);
    TByteBuffer bytes = TapeHeaderBytes(characters ? kCharArrayType : kNumberArrayType,
                                        padded.stored, length, nameByte << 8, kNoAutoStart);
    // The block arguments show the trimmed name, the variable's text and the length; pause is
    // passed through as given.
    file.AddDataBlock(characters ? btCharArrayHeader : btNumberArrayHeader, false, std::move(bytes),
                      pause, {padded.shown, ArrayVariableName(nameByte, characters), length});
    return true;
}

} // namespace

bool ProgramLengthsFit(int programLength, int variablesLength, TPrompt* prompt) {
    // Negative lengths fail without any message; only an oversized sum reaches the prompt, such as
    // 40000 + 30000 = 70000.
    if (programLength < 0 || variablesLength < 0) return false;
    if (programLength + variablesLength > kMaxWord) {
        if (prompt) prompt->ShowMessage(kProgramTooLongMessage);
        return false;
    }
    return true;
}

// The stored form is cut to size and blank-padded; the shown form drops trailing blanks only,
// keeps leading ones, and is sanitized: HELLO with size 10 stores HELLO plus five blanks and shows
// HELLO, while an empty name stores ten blanks and shows an empty text.
TPaddedName PadName(std::string_view name, std::size_t size) {
    TPaddedName padded;
    padded.stored = std::string(name.substr(0, size));
    padded.stored.resize(size, ' ');
    padded.shown = padded.stored;
    while (!padded.shown.empty() && padded.shown.back() == ' ')
        padded.shown.pop_back();
    padded.shown = SanitizeText(padded.shown);
    return padded;
}

bool ArrayNameByte(std::string_view variableName, bool characters, std::uint8_t& byte) {
    if (variableName.empty()) return false;
    // Only the first character counts, so b$ gives b; the cast to unsigned char keeps tolower
    // defined for bytes above 127, and byte is left unchanged when false is returned.
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(variableName[0])));
    if (letter < 'a' || letter > 'z') return false;
    byte = static_cast<std::uint8_t>(letter +
                                     (characters ? kCharArrayNameOffset : kNumberArrayNameOffset));
    return true;
}

TByteBuffer TapeHeaderBytes(std::uint8_t type, std::string_view storedName, int length, int param1,
                            int param2) {
    // Type at byte 0, the name at 1-10, then length, param1 and param2 as words at 11, 13 and 15;
    // a name shorter than ten characters is blank-filled here as well.
    TByteBuffer bytes(kTapeHeaderSize, 0);
    bytes[0] = type;
    for (std::size_t i = 0; i < kTapeNameSize; ++i)
        bytes[1 + i] = i < storedName.size() ? static_cast<std::uint8_t>(storedName[i]) : ' ';
    PutWord(bytes, 11, length);
    PutWord(bytes, 13, param1);
    PutWord(bytes, 15, param2);
    return bytes;
}

bool AddTapeProgramHeader(TSpectrumFile& file, int programLength, int variablesLength, int pause,
                          std::string_view name, TPrompt* prompt) {
    if (!ProgramLengthsFit(programLength, variablesLength, prompt)) return false;
    TPaddedName padded = PadName(name, kTapeNameSize);
    // Length is program plus variables, param1 the no-auto-start value and param2 the program
    // length.
    file.AddDataBlock(btProgramHeader, false,
                      TapeHeaderBytes(kProgramType, padded.stored, programLength + variablesLength,
                                      kNoAutoStart, programLength),
                      pause, {padded.shown, programLength, variablesLength});
    return true;
}

bool AddTapeProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                              int pause, std::string_view name, int line, TPrompt* prompt) {
    if (!ProgramLengthsFit(programLength, variablesLength, prompt)) return false;
    // A line of 32768 or more reads back as no auto-start at all.
    if (line < 0 || line >= kNoAutoStart) return false;
    TPaddedName padded = PadName(name, kTapeNameSize);
    file.AddDataBlock(btProgramLineHeader, false,
                      TapeHeaderBytes(kProgramType, padded.stored, programLength + variablesLength,
                                      line, programLength),
                      pause, {padded.shown, line, programLength, variablesLength});
    return true;
}

bool AddTapeNumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                              int pause, std::string_view name) {
    return AddArrayHeader(file, false, variableName, length, pause, name);
}

bool AddTapeCharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                            int pause, std::string_view name) {
    return AddArrayHeader(file, true, variableName, length, pause, name);
}

bool AddTapeCodeHeader(TSpectrumFile& file, int start, int length, int pause,
                       std::string_view name) {
    if (!IsWord(start) || !IsWord(length)) return false;
    TPaddedName padded = PadName(name, kTapeNameSize);
    // Code headers put the start address in param1 and the no-auto-start value in param2.
    file.AddDataBlock(btCodeHeader, false,
                      TapeHeaderBytes(kCodeType, padded.stored, length, start, kNoAutoStart), pause,
                      {padded.shown, start, length});
    return true;
}

bool AddTapeScreenHeader(TSpectrumFile& file, std::string_view name, int pause) {
    TPaddedName padded = PadName(name, kTapeNameSize);
    // Screen size and address are fixed, so this never returns false.
    file.AddDataBlock(
        btScreenHeader, false,
        TapeHeaderBytes(kCodeType, padded.stored, kScreenSize, kScreenAddress, kNoAutoStart), pause,
        {padded.shown});
    return true;
}

bool AddTapeCustomHeader(TSpectrumFile& file, std::uint8_t typeByte, int length, int pause,
                         std::string_view name, int param2, int param1) {
    // The signature takes param2 before param1, while TapeHeaderBytes receives param1 first.
    if (!IsWord(length) || !IsWord(param1) || !IsWord(param2)) return false;
    TPaddedName padded = PadName(name, kTapeNameSize);
    file.AddDataBlock(btCustomHeader, false,
                      TapeHeaderBytes(typeByte, padded.stored, length, param1, param2), pause,
                      {padded.shown, typeByte, length, param1, param2});
    return true;
}

bool AddTapeBrokenHeader(TSpectrumFile& file, std::uint8_t typeByte, int length, int pause,
                         std::string_view name, std::uint8_t parity, int param2, int param1) {
    if (!IsWord(length) || !IsWord(param1) || !IsWord(param2)) return false;
    TPaddedName padded = PadName(name, kTapeNameSize);
    // The 17 bytes hold no checksum, so parity travels only in the block arguments.
    file.AddDataBlock(btBrokenHeader, false,
                      TapeHeaderBytes(typeByte, padded.stored, length, param1, param2), pause,
                      {padded.shown, typeByte, length, param1, param2, parity});
    return true;
}
