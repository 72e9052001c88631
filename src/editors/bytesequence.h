// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes as text and back, for the byte editor: its three display modes, the
// value typed into the change-value box, the buffer dialog's byte sequences
// and the byte sequence dialog's memo.

#include "model/spectrumfile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum TByteDisplayMode : std::uint8_t { bd_decimal, bd_hexadecimal, bd_ascii };

// The three ways the byte sequence dialog writes its memo.
enum TSequenceMode : std::uint8_t { smDecimal, smHexadecimal, smCharacters };

inline constexpr const char* kByteSequenceError = "Error in byte sequence!";

inline constexpr int kMinRepetitions = 1;
inline constexpr int kMaxRepetitions = 65535;

// "decimal", "hexadecimal" or "ascii".
std::string DisplayModeName(TByteDisplayMode mode);
// The sequence dialog's mode that matches the editor's display mode.
TSequenceMode SequenceModeFor(TByteDisplayMode mode);

// An address: decimal, or upper-case hexadecimal without leading zeros.
std::string FormatAddress(std::int64_t address, TByteDisplayMode mode);
// A byte cell: decimal; two hexadecimal digits; or the character itself for
// the printable codes 33..126 and "#" + decimal code for every other.
std::string FormatByteCell(std::uint8_t value, TByteDisplayMode mode);
// The text column shows the printable codes 33..126 and "." for the rest.
char TextPreviewChar(std::uint8_t value);

// A value typed into the change-value box: a decimal or hexadecimal number, or
// in ASCII mode one character or "#" + decimal code. Nothing outside 0..255.
std::optional<std::uint8_t> ParseByteValue(std::string_view text, TByteDisplayMode mode);

// The buffer dialog's text. ASCII mode takes every character as one byte; the
// number modes take text inside double quotes character by character and runs
// of digits (hexadecimal: also A-F in either case) as numbers, every other
// character ending a number. A number of 256 or more makes the whole sequence
// invalid (nullopt). Runs of any length are read without overflow.
std::optional<TByteBuffer> ParseBufferSequence(std::string_view text, TByteDisplayMode mode);

// The byte sequence dialog's memo text: decimal or two-digit hexadecimal
// numbers separated by blanks, or in character mode runs of printable
// characters (32..126 but the double quote) inside double quotes and every
// other byte as "[" + decimal code + "]".
std::string FormatSequence(const TByteBuffer& bytes, TSequenceMode mode);
// Reads the memo back: commas and semicolons count as blanks, quoted runs
// (blanks, commas and semicolons inside them included) give their characters,
// "[n]" gives a byte in character mode, and items that are no valid byte are
// dropped.
TByteBuffer ParseSequence(std::string_view text, TSequenceMode mode);

// sequence repeated `repetitions` times, or nullopt when that would be more
// than maxBytes bytes; the size is checked before anything is allocated.
std::optional<TByteBuffer> RepeatSequence(const TByteBuffer& sequence, int repetitions,
                                          std::size_t maxBytes);
