#include "audiostream.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Samples read at a time, whatever the number of channels.
constexpr sf_count_t kSamplesPerChunk = 65536;
// libsndfile refuses more channels than this; the check keeps the chunk
// buffer bounded whatever a header says.
constexpr int kMostChannels = 1024;

struct TMemoryIn {
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t InLength(void* user) {
    return static_cast<sf_count_t>(static_cast<TMemoryIn*>(user)->bytes.size());
}

sf_count_t InSeek(sf_count_t offset, int whence, void* user) {
    auto* in = static_cast<TMemoryIn*>(user);
    sf_count_t size = static_cast<sf_count_t>(in->bytes.size());
    sf_count_t base = whence == SEEK_CUR ? in->position : whence == SEEK_END ? size : 0;
    sf_count_t target = base + offset;
    if (target < 0) return -1;
    in->position = target;
    return target;
}

sf_count_t InRead(void* ptr, sf_count_t count, void* user) {
    auto* in = static_cast<TMemoryIn*>(user);
    sf_count_t size = static_cast<sf_count_t>(in->bytes.size());
    if (count <= 0 || in->position >= size) return 0;
    sf_count_t n = std::min(count, size - in->position);
    std::memcpy(ptr, in->bytes.data() + in->position, static_cast<std::size_t>(n));
    in->position += n;
    return n;
}

sf_count_t NoWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t InTell(void* user) { return static_cast<TMemoryIn*>(user)->position; }

struct TMemoryOut {
    TByteBuffer* out;
    sf_count_t position = 0;
};

sf_count_t OutLength(void* user) {
    return static_cast<sf_count_t>(static_cast<TMemoryOut*>(user)->out->size());
}

sf_count_t OutSeek(sf_count_t offset, int whence, void* user) {
    auto* o = static_cast<TMemoryOut*>(user);
    sf_count_t size = static_cast<sf_count_t>(o->out->size());
    sf_count_t base = whence == SEEK_CUR ? o->position : whence == SEEK_END ? size : 0;
    sf_count_t target = base + offset;
    if (target < 0) return -1;
    o->position = target;
    return target;
}

sf_count_t OutRead(void* ptr, sf_count_t count, void* user) {
    auto* o = static_cast<TMemoryOut*>(user);
    sf_count_t size = static_cast<sf_count_t>(o->out->size());
    if (count <= 0 || o->position >= size) return 0;
    sf_count_t n = std::min(count, size - o->position);
    std::memcpy(ptr, o->out->data() + o->position, static_cast<std::size_t>(n));
    o->position += n;
    return n;
}

sf_count_t OutWrite(const void* ptr, sf_count_t count, void* user) {
    auto* o = static_cast<TMemoryOut*>(user);
    if (count <= 0) return 0;
    auto end = static_cast<std::size_t>(o->position + count);
    if (end > o->out->size()) o->out->resize(end);
    std::memcpy(o->out->data() + o->position, ptr, static_cast<std::size_t>(count));
    o->position += count;
    return count;
}

sf_count_t OutTell(void* user) { return static_cast<TMemoryOut*>(user)->position; }

} // namespace

TAudioReadResult ReadAudioSamples(std::span<const std::uint8_t> bytes,
                                  const std::function<void(std::span<const float>, std::int64_t)>& sink,
                                  TProgress* progress) {
    TAudioReadResult result;
    TMemoryIn in{bytes};
    SF_VIRTUAL_IO io{InLength, InSeek, InRead, NoWrite, InTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &in);
    if (!sound) {
        result.error = sf_strerror(nullptr);
        return result;
    }
    if (info.channels < 1 || info.channels > kMostChannels || info.samplerate <= 0) {
        sf_close(sound);
        result.error = "unsupported channel count or sampling rate";
        return result;
    }
    result.opened = true;
    result.sampleRate = info.samplerate;
    // A header may claim any number of frames; the bar never runs past the input.
    std::int64_t claimed = std::clamp<std::int64_t>(info.frames, 0,
                                                    static_cast<std::int64_t>(bytes.size()));
    if (progress) progress->SetMaximum(claimed);
    const auto channels = static_cast<std::size_t>(info.channels);
    const sf_count_t framesPerChunk = std::max<sf_count_t>(1, kSamplesPerChunk / info.channels);
    std::vector<float> frames(static_cast<std::size_t>(framesPerChunk) * channels);
    std::vector<float> mono(static_cast<std::size_t>(framesPerChunk));
    for (;;) {
        sf_count_t got = sf_readf_float(sound, frames.data(), framesPerChunk);
        if (got <= 0) break;
        for (sf_count_t f = 0; f < got; ++f) {
            float sum = 0;
            const float* frame = frames.data() + static_cast<std::size_t>(f) * channels;
            for (std::size_t c = 0; c < channels; ++c)
                sum += frame[c];
            mono[static_cast<std::size_t>(f)] = sum / static_cast<float>(channels);
        }
        sink(std::span<const float>(mono.data(), static_cast<std::size_t>(got)), result.sampleRate);
        result.frames += got;
        if (progress) {
            progress->SetPosition(std::min(result.frames, claimed));
            if (progress->Stopped()) {
                result.stopped = true;
                break;
            }
        }
    }
    result.truncated = info.frames > 0 && result.frames < info.frames && !result.stopped;
    sf_close(sound);
    return result;
}

struct TAudioWriter::TState {
    TMemoryOut memory;
    SF_VIRTUAL_IO io{OutLength, OutSeek, OutRead, OutWrite, OutTell};
    SNDFILE* sound = nullptr;
};

TAudioWriter::TAudioWriter(TByteBuffer& out, std::int64_t sampleRate, int bitsPerSample,
                           TAudioContainer container)
    : state_(new TState{TMemoryOut{&out}}) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 1;
    int subtype = bitsPerSample == 8 ? (container == TAudioContainer::Wav ? SF_FORMAT_PCM_U8
                                                                          : SF_FORMAT_PCM_S8)
                                     : SF_FORMAT_PCM_16;
    info.format = (container == TAudioContainer::Wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | subtype;
    state_->sound = sf_open_virtual(&state_->io, SFM_WRITE, &info, &state_->memory);
    ok_ = state_->sound != nullptr;
    if (!ok_) error_ = sf_strerror(nullptr);
}

TAudioWriter::~TAudioWriter() {
    if (state_->sound) sf_close(state_->sound);
    delete state_;
}

void TAudioWriter::Write(std::span<const std::int16_t> samples) {
    if (!ok_ || samples.empty()) return;
    auto count = static_cast<sf_count_t>(samples.size());
    if (sf_write_short(state_->sound, samples.data(), count) != count) {
        ok_ = false;
        error_ = sf_strerror(state_->sound);
    }
}

bool TAudioWriter::Close() {
    if (state_->sound) {
        if (sf_close(state_->sound) != 0 && ok_) {
            ok_ = false;
            error_ = "the audio stream could not be finished";
        }
        state_->sound = nullptr;
    }
    return ok_;
}
