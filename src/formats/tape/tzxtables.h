// SPDX-License-Identifier: GPL-3.0-or-later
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
enum class TTzxResult : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    NoData = 3,
    InvalidBlockType = 4,
    InvalidHeaderLength = 5,
    WriteError = 6,
    InvalidBlockLength = 7,
    InternalError = 8,
    TooManyPulses = 9,
    PulseDuration = 10,
    PulseRepeats = 11,
    IllegalPulseString = 12,
    CswReadError = 13,
    UnknownCswCompression = 14,
    CswWriteError = 15,
    StringTooLong = 16,
    TooManyCalls = 17,
    InvalidSignalLevel = 18,
    TooManyArchiveItems = 19,
    NoPulses = 20,
    ArchiveInfoTooBig = 21,
    TooManyHardwareIds = 22,
    InvalidEmulationInfo = 23,
    InvalidSnapshotType = 24,
    BadSignature = 25,
    IllegalPulseValue = 26,
    IllegalPolarity = 27,
    MissingSymbol = 28,
    IllegalSymbolString = 29,
    BadSymbolIndex = 30,
    InvalidGeneralized = 31,
    TooManySyncDefinitions = 32,
    TooManyDataDefinitions = 33,
    MissingPokes = 34,
    PokeTrainerMismatch = 35,
    MissingPokeTrainer = 36,
    TooManyPokes = 37,
    InvalidPictureType = 38,
    InvalidCustomId = 39,
    UnknownBlock = 40,
    InvalidAddition = 41,
    TooManyPilotSymbols = 42,
    OneSyncStream = 43,
    TooManyDataSymbols = 44,
    OneDataStream = 45,
    TooManySelections = 46,
    TooManyArchiveInfoItems = 47,
    EmptySymbol = 48,
    EmptyStream = 49,
    NotEnoughSymbols = 50,
    InvalidMetaBlock = 51,
    Count,
};

// The message of a result code; empty for success.
std::string TzxMessage(TTzxResult code);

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
