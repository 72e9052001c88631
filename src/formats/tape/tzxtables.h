#pragma once
// Vocabularies that the TZX reader and writer share: result codes and their
// messages, archive info IDs, hardware types and IDs (two generations),
// hardware relations, emulation flags, polarity texts, and the pulse list
// text of pulse sequence items.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Result codes of the TZX reader and writer.
enum TTzxResult : int {
    tzxOk = 0,
    tzxReadError = 1,
    tzxUnexpectedEnd = 2,
    tzxNoData = 3,
    tzxInvalidBlockType = 4,
    tzxInvalidHeaderLength = 5,
    tzxWriteError = 6,
    tzxInvalidBlockLength = 7,
    tzxInternalError = 8,
    tzxTooManyPulses = 9,
    tzxPulseDuration = 10,
    tzxPulseRepeats = 11,
    tzxIllegalPulseString = 12,
    tzxCswReadError = 13,
    tzxUnknownCswCompression = 14,
    tzxCswWriteError = 15,
    tzxStringTooLong = 16,
    tzxTooManyCalls = 17,
    tzxInvalidSignalLevel = 18,
    tzxTooManyArchiveItems = 19,
    tzxNoPulses = 20,
    tzxArchiveInfoTooBig = 21,
    tzxTooManyHardwareIds = 22,
    tzxInvalidEmulationInfo = 23,
    tzxInvalidSnapshotType = 24,
    tzxBadSignature = 25,
    tzxIllegalPulseValue = 26,
    tzxIllegalPolarity = 27,
    tzxMissingSymbol = 28,
    tzxIllegalSymbolString = 29,
    tzxBadSymbolIndex = 30,
    tzxInvalidGeneralized = 31,
    tzxTooManySyncDefinitions = 32,
    tzxTooManyDataDefinitions = 33,
    tzxMissingPokes = 34,
    tzxPokeTrainerMismatch = 35,
    tzxMissingPokeTrainer = 36,
    tzxTooManyPokes = 37,
    tzxInvalidPictureType = 38,
    tzxInvalidCustomId = 39,
    tzxUnknownBlock = 40,
    tzxInvalidAddition = 41,
    tzxTooManyPilotSymbols = 42,
    tzxOneSyncStream = 43,
    tzxTooManyDataSymbols = 44,
    tzxOneDataStream = 45,
    tzxTooManySelections = 46,
    tzxTooManyArchiveInfoItems = 47,
    tzxEmptySymbol = 48,
    tzxEmptyStream = 49,
    tzxNotEnoughSymbols = 50,
    tzxInvalidMetaBlock = 51,
};

// The message of a result code; empty for success.
std::string TzxMessage(int code);

inline constexpr std::string_view kTzxVersionMismatchMessage =
    "TZX version mismatch has been detected. That caused blocks to appear as \"Extension rule "
    "blocks\". Please save the file back to disk to correct the version number and to get full "
    "access to those blocks";

// "(%2.2x)": the text of a byte missing from a table.
std::string TzxUnknownByteText(int value);
// The byte of a "(xx)" text, or nothing.
std::optional<int> TzxUnknownByteValue(std::string_view text);

// Archive info: the first name of an ID, or "(xx)"; the ID of a name
// (case-insensitive, or a "(xx)" text).
std::string TzxArchiveName(int id);
std::optional<int> TzxArchiveId(std::string_view name);

// Hardware types and IDs. The older table (files below version 1.20) knows
// fewer types and IDs.
struct TTzxHardwareNames {
    std::string type;
    std::string id;
};
TTzxHardwareNames TzxHardwareNames(int type, int id, bool newTable);
struct TTzxHardwareBytes {
    bool found = false;
    bool needsNewTable = false;
    int type = 0;
    int id = 0;
};
TTzxHardwareBytes TzxHardwareBytes(std::string_view typeName, std::string_view idName);

std::string TzxRelationText(int relation); // empty above 3
int TzxRelationValue(std::string_view text); // 0 when not found

// Emulation flags: name, bit position, width.
struct TTzxEmulationFlag {
    const char* name;
    int bit;
    int width;
};
std::span<const TTzxEmulationFlag> TzxEmulationFlags();
std::string TzxVideoSyncText(int value); // 0..3
inline constexpr std::string_view kTzxRefreshDelayName = "Screen refresh delay";
inline constexpr std::string_view kTzxInterruptFrequencyName = "Interrupt frequency";

std::string TzxPolarityText(int flags); // flags AND 3
std::optional<int> TzxPolarityValue(std::string_view text);

// Consecutive equal pulse lengths merged: "2168 *3, 667".
std::string PulseListText(std::span<const std::uint16_t> pulses);
