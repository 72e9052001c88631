// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard tape headers (the 17-byte block after flag 0) built from their
// parameters and appended to a block list, as the composer and the loader
// templates create them.

#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kProgramTooLongMessage =
    "Program + variables length exceeds 65535 bytes!";

inline constexpr std::size_t kTapeHeaderSize = 17;
inline constexpr std::size_t kTapeNameSize = 10;
// P1 of a program header without an auto-start line, P2 of array and code headers.
inline constexpr int kNoAutoStart = 32768;

// The name cut or blank-padded to size, and the same with trailing blanks removed.
struct TPaddedName {
    std::string stored;
    std::string shown;
};
TPaddedName PadName(std::string_view name, std::size_t size);

// The high byte of P1 of an array header: the variable's letter in lower case
// plus 32 (numbers) or 96 (characters). Nothing for a name not starting with a letter.
bool ArrayNameByte(std::string_view variableName, bool characters, std::uint8_t& byte);

// Whether a program and its variables fit one header's length word; when they
// do not, kProgramTooLongMessage goes through prompt (when given).
bool ProgramLengthsFit(int programLength, int variablesLength, TPrompt* prompt);

// The 17 header bytes.
TByteBuffer TapeHeaderBytes(std::uint8_t type, std::string_view storedName, int length, int param1,
                            int param2);

// Each returns true when the block was appended. A program length plus
// variables length above 65535 shows kProgramTooLongMessage through prompt
// (when given) and adds nothing; so does an array variable name that does not
// start with a letter, or a length outside 0..65535. pause < 0 leaves none.
bool AddTapeProgramHeader(TSpectrumFile& file, int programLength, int variablesLength, int pause,
                          std::string_view name, TPrompt* prompt = nullptr);
bool AddTapeProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                              int pause, std::string_view name, int line,
                              TPrompt* prompt = nullptr);
bool AddTapeNumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                              int pause, std::string_view name);
bool AddTapeCharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                            int pause, std::string_view name);
bool AddTapeCodeHeader(TSpectrumFile& file, int start, int length, int pause,
                       std::string_view name);
bool AddTapeScreenHeader(TSpectrumFile& file, std::string_view name, int pause);
bool AddTapeCustomHeader(TSpectrumFile& file, std::uint8_t typeByte, int length, int pause,
                         std::string_view name, int param2, int param1);
bool AddTapeBrokenHeader(TSpectrumFile& file, std::uint8_t typeByte, int length, int pause,
                         std::string_view name, std::uint8_t parity, int param2, int param1);
