// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// +3DOS header blocks built from their parameters: the 12-byte file name
// ("NAME    .EXT") and the 128-byte PLUS3DOS header that carries the same
// type, length and parameter words as a tape header.

#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <string_view>

// Each returns true when the block was appended; fileName is "name.ext",
// attributes a text such as "R.A" (read-only, system, archive). Program
// lengths over 65535 show the program length message through prompt.
bool AddPlus3ProgramHeader(TSpectrumFile& file, int programLength, int variablesLength,
                           std::string_view fileName, std::string_view attributes,
                           TPrompt* prompt = nullptr);
bool AddPlus3ProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                               int line, std::string_view fileName, std::string_view attributes,
                               TPrompt* prompt = nullptr);
bool AddPlus3NumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                               std::string_view fileName, std::string_view attributes);
bool AddPlus3CharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                             std::string_view fileName, std::string_view attributes);
bool AddPlus3CodeHeader(TSpectrumFile& file, int start, int length, std::string_view fileName,
                        std::string_view attributes);
bool AddPlus3ScreenHeader(TSpectrumFile& file, std::string_view fileName,
                          std::string_view attributes);
bool AddPlus3CustomHeader(TSpectrumFile& file, std::uint8_t typeByte, int length, int param2,
                          int param1, std::string_view fileName, std::string_view attributes);
// parity is stored as the header's (wrong) checksum.
bool AddPlus3BrokenHeader(TSpectrumFile& file, std::uint8_t typeByte, int length, int param2,
                          int param1, std::uint8_t parity, std::string_view fileName,
                          std::string_view attributes);
// A file without a +3DOS header: the name alone.
bool AddPlus3HeaderlessFile(TSpectrumFile& file, std::string_view fileName,
                            std::string_view attributes);
