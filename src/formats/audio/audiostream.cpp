// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiostream.h"

#include "channelchooser.h"
#include "sndfilelibrary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Samples read at a time, whatever the number of channels.
constexpr sf_count_t kSamplesPerChunk = 65536;
// libsndfile refuses more channels than this; the check keeps the chunk
// buffer bounded whatever a header says.
constexpr int kMostChannels = 1024;

// A file in memory for libsndfile: the bytes read, or the buffer written
// (which grows as it is written and can be read back while the header is
// finished). One set of callbacks serves both.
struct TMemoryFile {
    // The bytes being read; used only while out is null.
    std::span<const std::uint8_t> in;
    // When set, the buffer being written. Bytes() then reads from it, so libsndfile can seek back
    // over what it wrote and read it again while finishing the header.
    TByteBuffer* out = nullptr;
    sf_count_t position = 0;

    // The written buffer wins over in, so the length, seek and read callbacks of a writer see
    // exactly what has been written so far.
    std::span<const std::uint8_t> Bytes() const {
        return out ? std::span<const std::uint8_t>(*out) : in;
    }
};

TMemoryFile& FileOf(void* user) { return *static_cast<TMemoryFile*>(user); }

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(FileOf(user).Bytes().size()); }

// Any whence other than SEEK_CUR or SEEK_END counts as from the start. A target past the end is
// accepted: reads there return 0 and writes grow the buffer. For example, size 100 with SEEK_END
// and offset -10 gives 90. A negative target returns -1 and leaves position alone.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    TMemoryFile& file = FileOf(user);
    sf_count_t size = static_cast<sf_count_t>(file.Bytes().size());
    sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? size : 0;
    sf_count_t target = base + offset;
    if (target < 0) return -1;
    file.position = target;
    return target;
}

// Copies only what lies between position and the end. For example, size 100, position 90 and count
// 20 copy 10 bytes and leave position at 100.
sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
    TMemoryFile& file = FileOf(user);
    std::span<const std::uint8_t> bytes = file.Bytes();
    sf_count_t size = static_cast<sf_count_t>(bytes.size());
    if (count <= 0 || file.position >= size) return 0;
    sf_count_t n = std::min(count, size - file.position);
    std::memcpy(ptr, bytes.data() + file.position, static_cast<std::size_t>(n));
    file.position += n;
    return n;
}

// Bytes being read are never written.
sf_count_t MemoryWrite(const void* ptr, sf_count_t count, void* user) {
    // The buffer grows to position + count. Writing after a seek back overwrites bytes in place,
    // which is how a header is finished.
    TMemoryFile& file = FileOf(user);
    if (!file.out || count <= 0) return 0;
    auto end = static_cast<std::size_t>(file.position + count);
    if (end > file.out->size()) file.out->resize(end);
    std::memcpy(file.out->data() + file.position, ptr, static_cast<std::size_t>(count));
    file.position += count;
    return count;
}

sf_count_t MemoryTell(void* user) { return FileOf(user).position; }

// Only called once the caller found the library loaded.
const TSndfileFunctions& Sf() { return *SndfileLibrary(); }

// The callbacks go in SF_VIRTUAL_IO's order: length, seek, read, write, tell.
SF_VIRTUAL_IO MemoryIo() {
    return SF_VIRTUAL_IO{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
}

} // namespace

TAudioReadResult ReadAudioSamples(std::span<const std::uint8_t> bytes,
                                  const std::function<void(std::span<const float>, std::int64_t)>& sink,
                                  TProgress* progress) {
    TAudioReadResult result;
    if (!SndfileLibrary()) {
        result.error = SndfileLibraryError();
        return result;
    }
    // in lives on this stack frame and libsndfile keeps its address, so it must outlive sound,
    // which is closed before every return below.
    TMemoryFile in{bytes};
    SF_VIRTUAL_IO io = MemoryIo();
    SF_INFO info{};
    SNDFILE* sound = Sf().sf_open_virtual(&io, SFM_READ, &info, &in);
    if (!sound) {
        result.error = Sf().sf_strerror(nullptr);
        return result;
    }
    // The channel count is checked before it sizes the chunk buffers.
    if (info.channels < 1 || info.channels > kMostChannels || info.samplerate <= 0) {
        Sf().sf_close(sound);
        result.error = "unsupported channel count or sampling rate";
        return result;
    }
    result.opened = true;
    result.sampleRate = info.samplerate;
    // A header may claim any number of frames; the bar never runs past the input.
    std::int64_t claimed = std::clamp<std::int64_t>(info.frames, 0,
                                                    static_cast<std::int64_t>(bytes.size()));
    // For example, a header claiming 10^12 frames in a 1 MB input gives a maximum of 1,048,576.
    if (progress) progress->SetMaximum(claimed);
    const auto channels = static_cast<std::size_t>(info.channels);
    // With 2 channels this is 32768 frames (65536 samples). With 1024 channels it is 64 frames,
    // and at least one frame is always read.
    const sf_count_t framesPerChunk = std::max<sf_count_t>(1, kSamplesPerChunk / info.channels);
    std::vector<float> frames(static_cast<std::size_t>(framesPerChunk) * channels);
    std::vector<float> mono(static_cast<std::size_t>(framesPerChunk));
    TChannelChooser chooser(channels, result.sampleRate);
    for (;;) {
        // Zero or a negative count ends the stream, whether at its end or on an error.
        sf_count_t got = Sf().sf_readf_float(sound, frames.data(), framesPerChunk);
        if (got <= 0) break;
        chooser.Mix(std::span<const float>(frames.data(), static_cast<std::size_t>(got) * channels),
                    mono);
        // mono is reused for every chunk, so sink must copy what it keeps before returning.
        sink(std::span<const float>(mono.data(), static_cast<std::size_t>(got)), result.sampleRate);
        result.frames += got;
        if (progress) {
            // Clamped to claimed, so a header that undercounts its frames never pushes the bar
            // past its maximum.
            progress->SetPosition(std::min(result.frames, claimed));
            if (progress->Stopped()) {
                result.stopped = true;
                break;
            }
        }
    }
    // Only a header that states a frame count can show truncation, and a stop by the user does not
    // count as truncation.
    result.truncated = info.frames > 0 && result.frames < info.frames && !result.stopped;
    Sf().sf_close(sound);
    return result;
}

// Held on the heap so that the addresses of memory and io, which libsndfile keeps after
// sf_open_virtual, stay fixed for the writer's life.
struct TAudioWriter::TState {
    TMemoryFile memory;
    SF_VIRTUAL_IO io = MemoryIo();
    SNDFILE* sound = nullptr;
};

TAudioWriter::TAudioWriter(TByteBuffer& out, std::int64_t sampleRate, int bitsPerSample,
                           TAudioContainer container)
    : state_(new TState{TMemoryFile{{}, &out}}) {
    if (!SndfileLibrary()) {
        ok_ = false;
        error_ = SndfileLibraryError();
        return;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 1;
    // 8-bit samples are unsigned in WAV and signed in FLAC. Any other bitsPerSample gives 16-bit
    // PCM.
    int subtype = bitsPerSample == 8 ? (container == TAudioContainer::Wav ? SF_FORMAT_PCM_U8
                                                                          : SF_FORMAT_PCM_S8)
                                     : SF_FORMAT_PCM_16;
    info.format = (container == TAudioContainer::Wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | subtype;
    state_->sound = Sf().sf_open_virtual(&state_->io, SFM_WRITE, &info, &state_->memory);
    ok_ = state_->sound != nullptr;
    if (!ok_) error_ = Sf().sf_strerror(nullptr);
}

// Closes a stream that Close never finished, but its outcome is lost here.
TAudioWriter::~TAudioWriter() {
    if (state_->sound) Sf().sf_close(state_->sound);
    delete state_;
}

void TAudioWriter::Write(std::span<const std::int16_t> samples) {
    // After the first failure every later Write is ignored, so error_ keeps the first reason.
    if (!ok_ || samples.empty()) return;
    auto count = static_cast<sf_count_t>(samples.size());
    if (Sf().sf_write_short(state_->sound, samples.data(), count) != count) {
        ok_ = false;
        error_ = Sf().sf_strerror(state_->sound);
    }
}

bool TAudioWriter::Close() {
    if (state_->sound) {
        // sf_close writes the final header. Its failure is reported only when nothing failed
        // earlier, so an earlier reason is kept.
        if (Sf().sf_close(state_->sound) != 0 && ok_) {
            ok_ = false;
            error_ = "the audio stream could not be finished";
        }
        // Cleared so that the destructor does not close the stream again, and a second Close
        // returns the same result.
        state_->sound = nullptr;
    }
    return ok_;
}
