// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tape audio (.wav, .flac): a tape as the sound a Spectrum loads from. Written
// as a square wave of every block's pulses, 8- or 16-bit mono PCM; read from
// any recording libsndfile decodes, standard ROM-loader blocks rebuilt with
// their flag and checksum and everything else kept as CSW recordings.

#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

enum class TTapeAudioResult : int {
    Ok = 0,
    Stopped = 1, // the user stopped reading; no message
    NotAudio = 2,
    NoSignal = 3,
    WriteError = 4,
    BadSampleRate = 5,
    BadSampleSize = 6,
    NothingToWrite = 7,
    BadPulses = 8,
    TooLong = 9,
    Count,
};

inline constexpr std::int64_t kDefaultAudioSampleRate = 44100;
inline constexpr std::array<std::int64_t, 4> kAudioSampleRates = {22050, 44100, 48000, 96000};
inline constexpr int kDefaultAudioBits = 16;

std::string TapeAudioMessage(TTapeAudioResult code);
bool IsAudioSampleRate(std::int64_t rate);

struct TTapeAudioLoad {
    TTapeAudioResult code = TTapeAudioResult::Ok;
    std::string detail;                 // libsndfile's reason for a file it cannot open
    std::vector<int> badChecksumBlocks; // block numbers of data whose checksum fails
    std::vector<int> repairedBlocks;    // block numbers of data repaired (see bitrepair)
    bool truncated = false;             // the recording ends before its header says
    std::int64_t sampleRate = 0;
    std::int64_t frames = 0;
};

// Appends the file information items and the decoded blocks. A long
// recording reports progress in frames and stops when the progress asks.
TTapeAudioLoad LoadTapeAudio(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                             std::string_view crcText, std::int64_t fileSize,
                             TProgress* progress);

struct TTapeAudioSave {
    TTapeAudioResult code = TTapeAudioResult::Ok;
    bool unconverted = false;
    std::string detail;
};

// Writes the blocks as audio: FLAC when flac is set, else WAV.
TTapeAudioSave SaveTapeAudio(const TSpectrumFile& file, TByteBuffer& out, std::int64_t sampleRate,
                             int bitsPerSample, bool flac, TProgress* progress);

// The message for blocks whose checksum fails, empty when there are none.
std::string BadChecksumMessage(const std::vector<int>& blockNumbers);
// The same for blocks repaired on the evidence of the signal.
std::string RepairedMessage(const std::vector<int>& blockNumbers);

bool LooksLikeTapeAudio(std::span<const std::uint8_t> bytes);

TFormatResult ReadTapeAudioFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteTapeAudioFile(const TSpectrumFile& file, TByteBuffer& out,
                                 const TWriteRequest& request);
