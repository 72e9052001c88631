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

enum TPzxResult : int {
    pzxOk = 0,
    pzxDeclined = 1, // the user chose not to go on; no message
    pzxReadError = 2,
    pzxUnexpectedEnd = 3,
    pzxMissingVersion = 4,
    pzxUnsupportedVersion = 5,
    pzxBadPause = 6,
    pzxBadStop = 7,
    pzxBadPulses = 8,
    pzxInternalError = 9,
    pzxBadDataHeader = 10,
    pzxSymbolNotFound = 11,
    pzxTooManySymbols = 12,
    pzxInvalidBlockType = 13,
    pzxInvalidHeaderLength = 14,
    pzxInvalidBlockLength = 15,
    pzxWriteError = 16,
    pzxInvalidAddition = 17,
    pzxInvalidSignalLevel = 18,
    pzxTooManyArchiveEntries = 19,
    pzxDataTooLarge = 20,
    pzxLastBitsMismatch = 21,
    pzxBadTail = 22,
    pzxBadPulseCount = 23,
    pzxBadPulseValue = 24,
    pzxBrowseTooBig = 25,
    pzxIllegalPolarity = 26,
    pzxTooManyPulses = 27,
    pzxIllegalPulseValue = 28,
    pzxNotEnoughSymbols = 29,
    pzxEmptySymbol = 30,
    pzxInvalidGeneralized = 31,
    pzxTooManyPilotSymbols = 32,
    pzxTooManySyncDefinitions = 33,
    pzxOneDataStream = 34,
    pzxTooManyDataSymbols = 35,
    pzxTooManyDataDefinitions = 36,
    pzxOneSyncStream = 37,
    pzxBadSymbolIndex = 38,
    pzxIllegalSymbolString = 39,
    pzxMissingSymbol = 40,
    pzxEmptyStream = 41,
    pzxBadCswPulses = 42,
    pzxBadCswRate = 43,
    pzxCswCountMismatch = 44,
};

// Pulse-level items that keep PZX content as it is.
// T-states per millisecond.
inline constexpr std::int64_t kPzxTStatesPerMs = 3500;
inline constexpr std::string_view kPzxLevelTexts[2] = {"low", "high"};

// The message of a result code; empty for success and for a declined save.
std::string PzxMessage(int code);

// One pulse entry of a PULS block.
struct TPzxPulse {
    std::uint16_t count = 1;
    std::uint32_t duration = 0;
};

int LoadPZX(bool compatibility, TSpectrumFile& file, std::span<const std::uint8_t> bytes,
            TProgress* progress, std::string_view crcText, std::int64_t fileSize);

struct TPzxSaveResult {
    int code = pzxOk;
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
