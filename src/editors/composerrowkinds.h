// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the composer's window offers per value kind, decided without a window:
// the drop-down choices (keys are the stored values, so two equal texts stay
// apart), the "..." action, multi-line rows, the cell editor's input mask,
// and the question before a large data block is allocated. Also the text lines the
// nested POKE and symbol composers write back into their row.

#include "editors/composermodel.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TValueChoice {
    std::string key; // the row's text when chosen
    std::string text;
};

// The drop-down choices of a kind, in list order; empty for a kind without a
// drop-down. hardwareType chooses the identifiers of a HARDWAREID row.
std::vector<TValueChoice> ValueKindChoices(TValueKind kind, int hardwareType = 0);
bool ValueKindHasChoices(TValueKind kind);

// What the "..." button of a row does.
enum class TValueAction {
    none,
    chooseBlock,    // the block selection dialog on the user's file
    fileAttributes, // the file attributes dialog
    chooseFile,     // a file name; READ also reads the file into the memory editor
    pulseSequence,  // the pulse sequence editor
    ulaPalette,     // a ULAplus palette file
    ulaBytes,       // the palette editor on the 64 palette bytes
    pokes,          // a nested composer of POKEs
    pilotSymbols,   // a nested composer of pilot/sync symbols
    dataSymbols,    // a nested composer of data symbols
    textLines,      // several lines of text
};
TValueAction ValueKindAction(TValueKind kind);

// Rows of several lines, shown up to kMultiLineRowLines high.
bool ValueKindIsMultiLine(TValueKind kind);
inline constexpr double kMultiLineRowLines = 8.5;

// The cell editor's input mask in the program's mask syntax ("9" an optional
// digit, "0" a digit, "C" any character, "L" a letter, ">" and "<" upper and
// lower case, "\" the next character literally); empty for free text.
// readFileName: the type's READ row holds a file name, which fixes the data
// length row to its current text.
std::string ValueKindInputMask(TValueKind kind, int maxLength, std::string_view currentText = {},
                               bool readFileName = false);

// A chosen hardware type leaves a hardware ID that type does not know at 0.
// typeRow is the row just changed; returns whether an ID row was reset.
bool FollowHardwareType(TComposerModel& model, int typeRow);

// Data lengths above this are only allocated after the user agreed.
inline constexpr std::size_t kLargeDataBytes = 4 * 1024 * 1024;
std::string LargeDataQuestion(std::size_t newSize);

// The nested composers' results as the lines of their row, separated by CR:
// "POKE %d,%s; RAM:%s; Old:%s" per POKE and "#%d: Pol.:%s; Pulses:%s" per symbol.
inline constexpr char kRowLineSeparator = '\r';
std::string PokeLines(const TComposerModel& pokes);
std::string SymbolLines(const TComposerModel& symbols);
// The other way: a nested composer prefilled from its row's lines; false when
// no line could be read (the composer then keeps its defaults).
bool LoadPokeLines(TComposerModel& pokes, std::string_view lines);
bool LoadSymbolLines(TComposerModel& symbols, std::string_view lines);

