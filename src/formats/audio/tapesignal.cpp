#include "tapesignal.h"

#include <string_view>

namespace {

constexpr std::size_t kChunkSamples = 65536;
constexpr std::uint32_t kLevelBit = 0x80000000u;
constexpr std::uint32_t kCountMask = 0x7FFFFFFFu;
constexpr std::uint16_t kRepeatBit = 0x8000;
constexpr std::uint16_t kLowWordMask = 0x7FFF;

constexpr std::size_t kBlockHeadSize = 8; // tag and body size

std::string_view TagOf(std::span<const std::uint8_t> tag) {
    return {reinterpret_cast<const char*>(tag.data()), tag.size()};
}

// Little-endian values from bytes at an offset that moves past them.
bool ReadU8(std::span<const std::uint8_t> bytes, std::size_t& offset, std::uint32_t& value) {
    if (bytes.size() - offset < 1) return false;
    value = bytes[offset++];
    return true;
}

bool ReadU16(std::span<const std::uint8_t> bytes, std::size_t& offset, std::uint32_t& value) {
    if (bytes.size() - offset < 2) return false;
    value = bytes[offset] | (std::uint32_t{bytes[offset + 1]} << 8);
    offset += 2;
    return true;
}

bool ReadU32(std::span<const std::uint8_t> bytes, std::size_t& offset, std::uint32_t& value) {
    std::uint32_t low = 0, high = 0;
    if (bytes.size() - offset < 4) return false;
    ReadU16(bytes, offset, low);
    ReadU16(bytes, offset, high);
    value = low | (high << 16);
    return true;
}

} // namespace

TPzxLevels::TPzxLevels(std::span<const std::uint8_t> pzx) : pzx_(pzx) {}

bool TPzxLevels::Fail() {
    failed_ = true;
    part_ = TPart::End;
    return false;
}

bool TPzxLevels::Next(std::int64_t& tStates, bool& high) {
    while (part_ != TPart::End) {
        switch (part_) {
        case TPart::Blocks:
            if (!StartBlock()) return false;
            break;
        case TPart::Pulses:
            if (NextPulse(tStates, high)) return true;
            break;
        case TPart::Data:
            if (NextDataPulse(tStates, high)) return true;
            break;
        case TPart::End:
            break;
        }
    }
    return false;
}

// Reads the next block's head; a block that holds a signal becomes the part
// being played, a pause is played at once as the one level it holds.
bool TPzxLevels::StartBlock() {
    if (offset_ == pzx_.size()) {
        part_ = TPart::End;
        return false;
    }
    std::uint32_t size = 0;
    if (pzx_.size() - offset_ < kBlockHeadSize) return Fail();
    std::string_view tag = TagOf(pzx_.subspan(offset_, 4));
    offset_ += 4;
    ReadU32(pzx_, offset_, size);
    if (size > pzx_.size() - offset_) return Fail();
    body_ = pzx_.subspan(offset_, size);
    offset_ += size;
    bodyOffset_ = 0;
    if (tag == "PULS") {
        level_ = false;
        repeats_ = 0;
        part_ = TPart::Pulses;
    } else if (tag == "DATA") {
        std::uint32_t head = 0, tail = 0, counts[2] = {};
        if (!ReadU32(body_, bodyOffset_, head) || !ReadU16(body_, bodyOffset_, tail) ||
            !ReadU8(body_, bodyOffset_, counts[0]) || !ReadU8(body_, bodyOffset_, counts[1]))
            return Fail();
        level_ = (head & kLevelBit) != 0;
        bitCount_ = head & kCountMask;
        tail_ = static_cast<std::uint16_t>(tail);
        for (int s = 0; s < 2; ++s) {
            sequences_[s].clear();
            for (std::uint32_t i = 0; i < counts[s]; ++i) {
                std::uint32_t pulse = 0;
                if (!ReadU16(body_, bodyOffset_, pulse)) return Fail();
                sequences_[s].push_back(static_cast<std::uint16_t>(pulse));
            }
        }
        bits_ = body_.subspan(bodyOffset_);
        if (bitCount_ > bits_.size() * 8) return Fail();
        bit_ = 0;
        pulse_ = 0;
        part_ = TPart::Data;
    } else if (tag == "PAUS") {
        std::uint32_t pause = 0;
        if (!ReadU32(body_, bodyOffset_, pause)) return Fail();
        // Held as a pulse entry of its own: one repeat at the pause's level.
        level_ = (pause & kLevelBit) != 0;
        duration_ = pause & kCountMask;
        repeats_ = 1;
        body_ = {};
        bodyOffset_ = 0;
        part_ = TPart::Pulses;
    }
    // PZXT, BRWS and STOP carry no signal.
    return true;
}

bool TPzxLevels::NextPulse(std::int64_t& tStates, bool& high) {
    for (;;) {
        while (repeats_ > 0) {
            --repeats_;
            bool level = level_;
            // A pause keeps its level; pulses alternate.
            if (!body_.empty()) level_ = !level_;
            if (duration_ > 0) {
                tStates = duration_;
                high = level;
                return true;
            }
        }
        if (bodyOffset_ == body_.size()) {
            part_ = TPart::Blocks;
            return false;
        }
        std::uint32_t duration = 0;
        if (!ReadU16(body_, bodyOffset_, duration)) return Fail();
        std::uint32_t count = 1;
        if (duration > kRepeatBit) {
            count = duration & kLowWordMask;
            if (!ReadU16(body_, bodyOffset_, duration)) return Fail();
        }
        if (duration & kRepeatBit) {
            std::uint32_t low = 0;
            if (!ReadU16(body_, bodyOffset_, low)) return Fail();
            duration = ((duration & kLowWordMask) << 16) | low;
        }
        duration_ = duration;
        repeats_ = count;
    }
}

bool TPzxLevels::NextDataPulse(std::int64_t& tStates, bool& high) {
    while (bit_ < bitCount_) {
        int value = (bits_[bit_ / 8] >> (7 - bit_ % 8)) & 1;
        const std::vector<std::uint16_t>& sequence = sequences_[value];
        if (pulse_ == sequence.size()) {
            ++bit_;
            pulse_ = 0;
            continue;
        }
        std::uint16_t length = sequence[pulse_++];
        bool level = level_;
        level_ = !level_;
        if (length > 0) {
            tStates = length;
            high = level;
            return true;
        }
    }
    part_ = TPart::Blocks;
    if (tail_ > 0) {
        tStates = tail_;
        high = level_;
        tail_ = 0;
        return true;
    }
    return false;
}

bool PlayPzxPulses(std::span<const std::uint8_t> pzx, const TLevelSink& sink) {
    TPzxLevels levels(pzx);
    std::int64_t tStates = 0;
    bool high = false;
    while (levels.Next(tStates, high))
        sink(tStates, high);
    return !levels.Failed();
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
