#include "tapesignal.h"

#include "model/bytereader.h"

#include <string_view>

namespace {

constexpr std::size_t kChunkSamples = 65536;
constexpr std::uint32_t kLevelBit = 0x80000000u;
constexpr std::uint32_t kCountMask = 0x7FFFFFFFu;
constexpr std::uint16_t kRepeatBit = 0x8000;
constexpr std::uint16_t kLowWordMask = 0x7FFF;

std::string_view TagOf(std::span<const std::uint8_t> tag) {
    return {reinterpret_cast<const char*>(tag.data()), tag.size()};
}

bool PlayPulses(TByteReader& body, const TLevelSink& sink) {
    bool level = false;
    while (!body.AtEnd()) {
        auto first = body.U16();
        if (!first) return false;
        std::uint32_t count = 1;
        std::uint32_t duration = *first;
        if (duration > kRepeatBit) {
            count = duration & kLowWordMask;
            auto next = body.U16();
            if (!next) return false;
            duration = *next;
        }
        if (duration & kRepeatBit) {
            auto low = body.U16();
            if (!low) return false;
            duration = ((duration & kLowWordMask) << 16) | *low;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (duration > 0) sink(duration, level);
            level = !level;
        }
    }
    return true;
}

bool PlayData(TByteReader& body, const TLevelSink& sink) {
    auto head = body.U32();
    auto tail = body.U16();
    auto p0 = body.U8();
    auto p1 = body.U8();
    if (!head || !tail || !p0 || !p1) return false;
    bool level = (*head & kLevelBit) != 0;
    std::uint32_t bits = *head & kCountMask;
    std::vector<std::uint16_t> sequences[2];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < (s == 0 ? *p0 : *p1); ++i) {
            auto pulse = body.U16();
            if (!pulse) return false;
            sequences[s].push_back(*pulse);
        }
    std::span<const std::uint8_t> data = body.Rest();
    if (bits > data.size() * 8) return false;
    for (std::uint32_t bit = 0; bit < bits; ++bit) {
        int value = (data[bit / 8] >> (7 - bit % 8)) & 1;
        for (std::uint16_t pulse : sequences[value]) {
            sink(pulse, level);
            level = !level;
        }
    }
    if (*tail > 0) sink(*tail, level);
    return true;
}

} // namespace

bool PlayPzxPulses(std::span<const std::uint8_t> pzx, const TLevelSink& sink) {
    TByteReader reader(pzx);
    while (!reader.AtEnd()) {
        auto tag = reader.Bytes(4);
        auto size = reader.U32();
        if (!tag || !size || *size > reader.Remaining()) return false;
        auto bodyBytes = reader.Bytes(*size);
        if (!bodyBytes) return false;
        TByteReader body(*bodyBytes);
        std::string_view name = TagOf(*tag);
        if (name == "PULS") {
            if (!PlayPulses(body, sink)) return false;
        } else if (name == "DATA") {
            if (!PlayData(body, sink)) return false;
        } else if (name == "PAUS") {
            auto pause = body.U32();
            if (!pause) return false;
            if ((*pause & kCountMask) > 0) sink(*pause & kCountMask, (*pause & kLevelBit) != 0);
        }
        // PZXT, BRWS and STOP carry no signal.
    }
    return true;
}

TSquareWave::TSquareWave(std::int64_t sampleRate, std::int16_t amplitude,
                         std::function<void(std::span<const std::int16_t>)> output)
    : sampleRate_(sampleRate), amplitude_(amplitude), output_(std::move(output)) {
    chunk_.reserve(kChunkSamples);
}

void TSquareWave::Hold(std::int64_t tStates, bool high) {
    if (overflowed_) return;
    tStates_ += tStates;
    // Every sample whose start lies before the time reached takes this level.
    std::int16_t value = high ? amplitude_ : static_cast<std::int16_t>(-amplitude_);
    while (samplesWritten_ * kTapeClockHz < tStates_ * sampleRate_) {
        if (samplesWritten_ >= maxSamples_) {
            overflowed_ = true;
            return;
        }
        chunk_.push_back(value);
        ++samplesWritten_;
        if (chunk_.size() == kChunkSamples) Flush();
    }
}

void TSquareWave::Flush() {
    if (!chunk_.empty()) output_(chunk_);
    chunk_.clear();
}
