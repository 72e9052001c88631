// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CSW pulse data: a run-length stream of half-wave lengths in samples (a byte
// n > 0 is n samples, a byte 0 is followed by a 32-bit count), stored as is
// (RLE) or as one zlib stream (Z-RLE). CSW files, TZX CSW recording blocks and
// the PZX writer share these helpers.

#include "model/bytereader.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>

// Result codes of the CSW format and its helpers.
enum class TCswResult : int {
    Ok = 0,
    Declined = 1, // the user chose not to go on; no message
    BadPulseData = 2,
    UnexpectedEnd = 3,
    UncompressError = 4,
    ReadError = 5,
    IllegalCompression = 6,
    PulseCountMismatch = 7,
    MissingPulses = 8,
    BadSignature = 9,
    WriteError = 10,
    BadSamplingRate = 11,
    BadSignalLevel = 12,
    MissingRecording = 13,
    MissingSignalLevel = 14,
    Count,
};

enum TCswCompression : int {
    cswRle = 1,
    cswZRle = 2,
};

// The most RLE bytes a number of pulses can take (5 each).
inline constexpr std::int64_t kMaxRleBytesPerPulse = 5;

struct TCswPulseCount {
    TCswResult code = TCswResult::Ok; // TCswResult::BadPulseData when a long entry is cut short
    std::int64_t count = 0;
};

// Counts the entries of an RLE stream.
TCswPulseCount CountCSWPulses(std::span<const std::uint8_t> rle);

struct TCswUnpacked {
    TCswResult code = TCswResult::Ok;
    std::int64_t pulses = 0;
    // The unpacked RLE stream: for RLE data the bytes read (shared with
    // source where they lie in it); for Z-RLE data made when first asked for.
    TBlockBytes rle;
};

// Reads byteCount bytes at the reader's position as packed pulse data and
// counts its pulses. declaredPulses (when >= 0) is the count the container
// states: Z-RLE data that inflates beyond what that many pulses can take
// stops with TCswResult::PulseCountMismatch, so a lying count or a compression bomb
// cannot demand more memory than the header allows. Without a count, or past
// what a block can hold, inflating stops with TCswResult::UncompressError.
// source: the loaded file's bytes (see TSpectrumFile::Source), for the
// block to refer to instead of copying.
TCswUnpacked UnpackCSW(TByteReader& reader, std::int64_t byteCount, int compression,
                       std::int64_t declaredPulses = -1, const TBlockBytes& source = {});

// Whether a container's stated pulse count fits unpacked data: the number of
// entries, or the RLE byte count that libspectrum (Fuse, tapeconv) writes there.
bool CswPulseCountMatches(const TCswUnpacked& unpacked, std::int64_t declaredPulses);

struct TCswPacked {
    TCswResult code = TCswResult::Ok;
    int compression = cswRle;
    std::int64_t pulses = 0;
    TBlockBytes bytes;
};

// Counts the pulses and packs the stream: Z-RLE when zlib gives a result, else
// RLE. Pulses unpacked from Z-RLE and unchanged keep the stream they came in.
TCswPacked PackCSW(const TBlockBytes& rle);
