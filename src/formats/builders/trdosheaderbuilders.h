#pragma once
// TR-DOS header blocks built from their parameters: the 15-byte file record
// (8-character name, type letter, three words) the TRD, SCL and hobeta
// writers take a file's description from.

#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <string_view>

// A custom header without an auto-start word.
inline constexpr int kTrDosNoAutostart = -1;

// Each returns true when the block was appended; name is cut or padded to 8.
bool AddTrDosProgramHeader(TSpectrumFile& file, int programLength, int variablesLength,
                           std::string_view name, TPrompt* prompt = nullptr);
// A line of 0 reads back as a program without one: it is refused.
bool AddTrDosProgramLineHeader(TSpectrumFile& file, int programLength, int variablesLength,
                               int line, std::string_view name, TPrompt* prompt = nullptr);
bool AddTrDosNumberArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                               std::string_view name);
bool AddTrDosCharArrayHeader(TSpectrumFile& file, std::string_view variableName, int length,
                             std::string_view name);
bool AddTrDosCodeHeader(TSpectrumFile& file, int start, int length, std::string_view name);
bool AddTrDosScreenHeader(TSpectrumFile& file, std::string_view name);
// typeLetter is the record's extension letter; autostart kTrDosNoAutostart for none.
bool AddTrDosCustomHeader(TSpectrumFile& file, char typeLetter, int length, int param1,
                          int autostart, std::string_view name);
// One part (extent) of a "#" print file.
bool AddTrDosPrintHeader(TSpectrumFile& file, int extent, int length, std::string_view name);
