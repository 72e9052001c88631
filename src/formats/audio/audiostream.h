// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Audio containers through libsndfile, over bytes in memory: samples are read
// out of any container libsndfile knows (WAV, FLAC, AIFF, ...) and written as
// mono PCM into WAV or FLAC.

#include "model/progress.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct TAudioReadResult {
    bool opened = false;
    bool stopped = false;     // the progress display asked to stop
    bool truncated = false;   // fewer frames than the header claims
    std::string error;        // libsndfile's reason when the bytes could not be opened
    std::int64_t sampleRate = 0;
    std::int64_t frames = 0;  // frames actually read
};

// Reads every frame as one tape signal in -1..1 (see TChannelChooser: the
// channels mixed, or the better one) and hands them to sink in chunks with
// the stream's sampling rate. The chunk buffer is fixed: a header's frame or channel count never
// sizes an allocation.
TAudioReadResult ReadAudioSamples(std::span<const std::uint8_t> bytes,
                                  const std::function<void(std::span<const float>, std::int64_t)>& sink,
                                  TProgress* progress);

enum class TAudioContainer { Wav, Flac };

// Collects 16-bit mono samples and writes them as a WAV (8- or 16-bit PCM)
// or FLAC stream into memory.
class TAudioWriter {
  public:
    TAudioWriter(TByteBuffer& out, std::int64_t sampleRate, int bitsPerSample,
                 TAudioContainer container);
    ~TAudioWriter();
    TAudioWriter(const TAudioWriter&) = delete;
    TAudioWriter& operator=(const TAudioWriter&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    void Write(std::span<const std::int16_t> samples);
    // Finishes the header; false when anything failed.
    bool Close();

  private:
    struct TState;
    TState* state_;
    bool ok_ = false;
    std::string error_;
};
