// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TR-DOS header blocks built from their parameters: the 15-byte file record
// (8-character name, type letter, three words) the TRD, SCL and hobeta
// writers take a file's description from.

#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <string_view>

// A custom header without an auto-start word.
inline constexpr int kTrdosNoAutostart = -1;

// Each returns true when the block was appended; name is cut or padded to 8.
bool AddTrdosProgramHeader(TSpectrumFile& file, int programLength, int variablesLength,
                           std::string_view name, TPrompt* prompt = nullptr);
// Any line 0-65535, 0 included: the marker after the program, not the
// line's value, tells that the program starts itself.
bool AddTrdosProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                               int line, std::string_view name, TPrompt* prompt = nullptr);
bool AddTrdosNumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                               std::string_view name);
bool AddTrdosCharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                             std::string_view name);
bool AddTrdosCodeHeader(TSpectrumFile& file, int start, int length, std::string_view name);
bool AddTrdosScreenHeader(TSpectrumFile& file, std::string_view name);
// typeLetter is the record's extension letter; autostart 0-65535, or
// kTrdosNoAutostart for none.
bool AddTrdosCustomHeader(TSpectrumFile& file, char typeLetter, int length, int param1,
                          int autostart, std::string_view name);
// One part (extent) of a "#" print file.
bool AddTrdosPrintHeader(TSpectrumFile& file, int extent, int length, std::string_view name);
