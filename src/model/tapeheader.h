// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard Spectrum tape blocks (flag byte, data, checksum byte): the
// classifier that turns one into a block type with its values, and the
// inverse that rebuilds flag and checksum for writers.

#include "spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>

// The fields of a 17-byte tape header.
struct TTapeHeader {
    std::uint8_t type = 0;
    std::string name; // trailing blanks removed, sanitized
    int length = 0;   // L
    int param1 = 0;   // P1
    int param2 = 0;   // P2
};

// Nothing when the data is not 17 bytes.
bool DecodeTapeHeader(std::span<const std::uint8_t> data, TTapeHeader& header);

// The letter of an array header's variable: ((P1 >> 8) AND 0x1F) OR 0x60.
char ArrayVariableLetter(int param1);
// An array's variable as headers show it: the letter of the name byte's low
// five bits and "()", or "$()" for a character array.
std::string ArrayVariableName(std::uint8_t nameByte, bool characters);

std::uint8_t XorOf(std::span<const std::uint8_t> data);

// Appends a block given as it stands on tape (flag, data, checksum; fewer than
// two bytes is a fragment). Returns the new block number.
int AddStandardTapeBlock(TSpectrumFile& file, std::span<const std::uint8_t> bytes, int pause);

// flag + data + the right checksum.
TByteBuffer StandardTapeBlock(std::uint8_t flag, std::span<const std::uint8_t> data);

struct TTapeBlockEncoding {
    bool ok = false;                  // false: the block cannot be written as a tape block
    bool hasFlagAndChecksum = true;   // false for fragments
    std::uint8_t flag = 0;
    std::uint8_t checksum = 0;
    std::span<const std::uint8_t> data; // within bytes
    TBlockBytes bytes;                  // the block's own, which data lies in
};

// Flag and checksum for the standard tape block at index (types 1-6, 8-22, 75).
TTapeBlockEncoding EncodeTapeBlock(const TSpectrumFile& file, int index);

// The block as it stands on tape: flag + data + checksum, or the data alone
// for a fragment. Empty with ok false when it cannot be encoded.
struct TTapeBlockBytes {
    bool ok = false;
    TByteBuffer bytes;
};
TTapeBlockBytes TapeBlockBytes(const TSpectrumFile& file, int index);
