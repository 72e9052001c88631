// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// BAS files: BASin's text form of one BASIC program with its variables (see
// bascompiler.h). Read into a program header and its data block; written
// from the first program of a block list with the listings of the codec.

#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TBasProgram {
    bool ok = false;
    std::vector<std::uint8_t> program;
    std::vector<std::uint8_t> variables;
    int autostart = -1; // -1: none
    std::string message;
};

// A BAS file's text compiled into program and variables bytes (128K keywords).
TBasProgram CompileBasFile(std::span<const std::uint8_t> text);

// The tape name of a program read from a file: the file name without folder
// and extension, padded with blanks or cut to 10 characters.
std::string BasProgramName(std::string_view fileName);

// The lines of the BAS file of a program. The variables and program are
// written so that they read back the same wherever the text form can hold them.
std::vector<std::string> BasFileLines(std::string_view name, std::span<const std::uint8_t> program,
                                      std::span<const std::uint8_t> variables, int autostart);

TFormatResult ReadBasFile(TSpectrumFile& file, const TReadRequest& request);
// Sets notConvertible when some block, or some part of the program, cannot
// be carried by the text and would read back differently.
TFormatResult WriteBasFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
