// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tape records: the bytes the Spectrum ROM saves as one tape block (flag,
// data, checksum) behind a little-endian length prefix of 0, 2 or 3 bytes.
// TAP files are a plain run of them; TZX, PZX and Warajevo reuse the codec.

#include "model/bytereader.h"
#include "model/spectrumfile.h"
#include "model/splicedoutput.h"

#include <cstdint>
#include <span>

// Prefix widths, by index.
enum TTapeRecordWidth : int {
    trwNone = 0,   // no prefix: the record is all the bytes given (PZX DATA payloads)
    trwWord = 1,   // 2 bytes: TAP files, TZX standard speed data
    trwTriple = 2, // 3 bytes: TZX turbo speed and pure data
};

// Prefix bytes of a width index, and the largest length L it can carry.
int TapeRecordPrefixBytes(int widthIndex);
std::int64_t TapeRecordLargestLength(int widthIndex);

// Result codes shared by the record writer and the TAP format.
enum class TTapeRecordResult : int {
    Ok = 0,
    InvalidBlockType = 1,
    InvalidHeaderLength = 2,
    WriteError = 3,
    InvalidBlockLength = 4,
    InternalError = 5,
    Count,
};

struct TTapeRecord {
    bool ok = false;
    bool isFragment = false; // L is 0 or 1: raw bytes without flag and checksum
    std::uint8_t flag = 0;
    std::uint8_t checksum = 0;
    // Views into the input, valid while it lives.
    std::span<const std::uint8_t> data;  // the data bytes, or a fragment's raw bytes
    std::span<const std::uint8_t> bytes; // the whole record after its prefix
    int length = -1;                     // L - 2, or L for a fragment; -1 on failure
};

// Reads one record at the reader's position. On failure ok is false, length -1
// and the position is wherever reading stopped. With trwNone the record is the
// rest of the reader's input.
TTapeRecord ReadTapeRecord(TByteReader& reader, int widthIndex);

// Writes one record; raw writes the data alone as a fragment (L = its length).
// Returns TTapeRecordResult::InvalidBlockLength when the data does not fit the prefix. With
// splices, data lying within owner may be taken by reference (see
// splicedoutput.h).
TTapeRecordResult WriteTapeRecord(TByteBuffer& out, std::uint8_t flag, std::uint8_t checksum,
                                  bool raw, int widthIndex, std::span<const std::uint8_t> data,
                                  TSplicedOutput* splices = nullptr, const TBlockBytes& owner = {});

// The block at index as a tape record: flag and checksum rebuilt from its type
// and values. Types 1-6, 8-22 and 75 only (else TTapeRecordResult::InvalidBlockType); headers
// must hold 17 bytes (else TTapeRecordResult::InvalidHeaderLength); unreadable values give
// TTapeRecordResult::InternalError.
TTapeRecordResult WriteTapeBlock(TByteBuffer& out, const TSpectrumFile& file, int index,
                                 int widthIndex, TSplicedOutput* splices = nullptr);
