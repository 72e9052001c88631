// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PZX: a pulse-level tape image. Tagged blocks (tag, 32-bit size, body) hold
// pulse trains (PULS), bit streams with their own pulse patterns (DATA),
// pauses (PAUS), stop marks (STOP), browse points (BRWS) and archive
// information (PZXT). The reader either recognises standard and turbo loaders
// and produces TAP/TZX-like blocks (compatibility mode) or keeps every block
// as one pulse-level item; the writer turns every block with a pulse meaning
// into pulses.

#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class TPzxResult : int {
    Ok = 0,
    Declined = 1, // the user chose not to go on; no message
    ReadError = 2,
    UnexpectedEnd = 3,
    MissingVersion = 4,
    UnsupportedVersion = 5,
    BadPause = 6,
    BadStop = 7,
    BadPulses = 8,
    InternalError = 9,
    BadDataHeader = 10,
    SymbolNotFound = 11,
    TooManySymbols = 12,
    InvalidBlockType = 13,
    InvalidHeaderLength = 14,
    InvalidBlockLength = 15,
    WriteError = 16,
    InvalidAddition = 17,
    InvalidSignalLevel = 18,
    TooManyArchiveEntries = 19,
    DataTooLarge = 20,
    LastBitsMismatch = 21,
    BadTail = 22,
    BadPulseCount = 23,
    BadPulseValue = 24,
    BrowseTooBig = 25,
    IllegalPolarity = 26,
    TooManyPulses = 27,
    IllegalPulseValue = 28,
    NotEnoughSymbols = 29,
    EmptySymbol = 30,
    InvalidGeneralized = 31,
    TooManyPilotSymbols = 32,
    TooManySyncDefinitions = 33,
    OneDataStream = 34,
    TooManyDataSymbols = 35,
    TooManyDataDefinitions = 36,
    OneSyncStream = 37,
    BadSymbolIndex = 38,
    IllegalSymbolString = 39,
    MissingSymbol = 40,
    EmptyStream = 41,
    BadCswPulses = 42,
    BadCswRate = 43,
    CswCountMismatch = 44,
    Count,
};

// Pulse-level items that keep PZX content as it is.
// T-states per millisecond.
inline constexpr std::int64_t kPzxTStatesPerMs = 3500;
inline constexpr std::string_view kPzxLevelTexts[2] = {"low", "high"};

// The message of a result code; empty for success and for a declined save.
std::string PzxMessage(TPzxResult code);

// One pulse entry of a PULS block.
struct TPzxPulse {
    std::uint16_t count = 1;
    std::uint32_t duration = 0;
};

TPzxResult LoadPZX(bool compatibility, TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   TProgress* progress, std::string_view crcText, std::int64_t fileSize);

struct TPzxSaveResult {
    TPzxResult code = TPzxResult::Ok;
    bool unconverted = false;
};

// prompt (may be null) is asked when a CSW recording's pulse count is wrong.
TPzxSaveResult SavePZX(const TSpectrumFile& file, TByteBuffer& out, TProgress* progress,
                       bool showMessages, TPrompt* prompt);

// Where the signal stands between two blocks: the level the next pulse takes,
// and whether pulses were still being gathered into one PULS block (a pulse
// text item then goes on from the level instead of starting low).
struct TPzxSignalState {
    bool high = false;
    bool pulsesOpen = false;
};

// The PZX bytes of blocks first..last alone, without messages; the range
// holds whole groups. The signal starts from state and state is left where
// it ends, so ranges written one after the other sound as the whole tape does.
TPzxSaveResult SavePzxRange(const TSpectrumFile& file, int first, int last, TByteBuffer& out,
                            TPzxSignalState& state);

TFormatResult ReadPzxFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WritePzxFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
