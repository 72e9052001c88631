// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CSW ("Compressed Square Wave"): a tape signal as the lengths of its
// half-waves in samples at a given sampling rate. A file becomes a
// "  Description" item (version 2 only), a "  Set signal level" item and one
// "  CSW recording" item holding the unpacked RLE stream.

#include "cswpulses.h"
#include "model/formatcontract.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::string_view kCswSignature = "Compressed Square Wave";
inline constexpr std::uint8_t kCswSignatureEnd = 0x1A;
inline constexpr std::string_view kCswDefaultDescription = "Loom-Works";

struct TCswLoadResult {
    TCswResult code = TCswResult::Ok;
    int majorVersion = 0;
    int minorVersion = 0;
    std::int64_t samplingRate = 0;
    bool levelHigh = false;
    std::string description;
    std::int64_t pulses = 0;
    TByteBuffer rle; // the recording, when no block file took it
};

// Reads a CSW file. With a block file, appends the file information items and
// the CSW items to it; without one, only returns the recording. When the
// pulses counted differ from the header's count, a prompt (with showMessages)
// is asked whether to load anyway; without one the load fails.
TCswLoadResult LoadCSW(TSpectrumFile* file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText, bool showMessages, TPrompt* prompt,
                       std::int64_t fileSize);

struct TCswSaveResult {
    TCswResult code = TCswResult::Ok;
    bool unconverted = false; // the list holds blocks a CSW file cannot carry
};

// Writes a version 2.0 file from the first signal level, recording and
// description items of the list.
TCswSaveResult SaveCSW(const TSpectrumFile& file, TByteBuffer& out);

// The question asked when the pulses counted differ from the header's count.
std::string CswPulseCountQuestion(std::int64_t counted, std::int64_t expected);

// The message of a result code; empty for success and for a declined load.
std::string CswMessage(TCswResult code);

// The .csw file type's reader and writer.
TFormatResult ReadCswFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteCswFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
