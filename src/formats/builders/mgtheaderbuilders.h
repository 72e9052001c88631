// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// +D/DISCiPLE (MGT) header blocks built from their parameters: the 59-byte
// record of a directory entry (name, file type, attribute bytes and the copy
// of the tape header from byte 14 on) the MGT and IMG writers take a file's
// description from.

#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <string_view>

// The name and where it is shown: folder + "/" + name when a folder is given.
struct TMgtName {
    std::string_view name;
    std::string_view attributes; // "R" read-only, "H" hidden
    std::string_view folder = {};
};

// Each returns true when the block was appended.
bool AddMgtProgramHeader(TSpectrumFile& file, int programLength, int variablesLength,
                         int memoryAddress, const TMgtName& name, TPrompt* prompt = nullptr);
bool AddMgtProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                             int memoryAddress, int line, const TMgtName& name,
                             TPrompt* prompt = nullptr);
bool AddMgtNumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                             int memoryAddress, const TMgtName& name);
bool AddMgtCharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                           int memoryAddress, const TMgtName& name);
// An auto-start address of 0 (or 65535, which the disk reads as none) makes a plain code header.
bool AddMgtCodeHeader(TSpectrumFile& file, int start, int length, int autostart,
                      const TMgtName& name);
bool AddMgtScreenHeader(TSpectrumFile& file, int autostart, const TMgtName& name);
bool AddMgtCustomHeader(TSpectrumFile& file, std::uint8_t mgtFileType, std::uint8_t dataType,
                        int length, int param1, int param2, int param3, const TMgtName& name);
bool AddMgtOpentypeHeader(TSpectrumFile& file, std::int64_t length, const TMgtName& name);
bool AddMgtExecuteHeader(TSpectrumFile& file, const TMgtName& name);
bool AddMgtCreateHeader(TSpectrumFile& file, int length, const TMgtName& name);
bool AddMgtDirectoryHeader(TSpectrumFile& file, int capacity, const TMgtName& name);
