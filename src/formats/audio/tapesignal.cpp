// SPDX-License-Identifier: GPL-3.0-or-later
#include "tapesignal.h"

#include <string_view>

namespace {

// Samples reach the output in chunks of this many. Hold hands over each full chunk, and Flush
// hands over whatever is left.
constexpr std::size_t kChunkSamples = 65536;
// In a DATA head and in a PAUS word, the top bit gives the starting level. The low 31 bits give
// the bit count or the pause length.
constexpr std::uint32_t kLevelBit = 0x80000000u;
constexpr std::uint32_t kCountMask = 0x7FFFFFFFu;
// A PULS word above 0x8000 holds a repeat count in its low 15 bits. A duration word with this bit
// set is the high part of a 31-bit duration, and its low 16 bits follow.
constexpr std::uint16_t kRepeatBit = 0x8000;
constexpr std::uint16_t kLowWordMask = 0x7FFF;

// Views the four tag bytes as characters so that they can be compared with "PULS", "DATA" and
// "PAUS".
std::string_view TagOf(std::span<const std::uint8_t> tag) {
    return {reinterpret_cast<const char*>(tag.data()), tag.size()};
}

} // namespace

TPzxLevels::TPzxLevels(std::span<const std::uint8_t> pzx) : file_(pzx) {}

// Setting End as well as the flag ends the loop in Next, so this call and every later one returns
// false.
bool TPzxLevels::Fail() {
    failed_ = true;
    part_ = TPart::End;
    return false;
}

// Each part either gives a level or falls back to Blocks (or to End on failure). The loop
// therefore goes on until a level is found or the stream ends, and blocks with no signal pass by
// without output.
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
    if (file_.AtEnd()) {
        part_ = TPart::End;
        return false;
    }
    auto tag = file_.Bytes(4);
    auto size = file_.U32();
    // Each block is a four-byte tag, a 32-bit size and that many body bytes. A stream cut short
    // anywhere in these fails here.
    if (!tag || !size) return Fail();
    auto body = file_.Bytes(*size);
    if (!body) return Fail();
    body_ = TByteReader(*body);
    std::string_view name = TagOf(*tag);
    if (name == "PULS") {
        level_ = false;
        alternates_ = true;
        repeats_ = 0;
        part_ = TPart::Pulses;
    } else if (name == "DATA") {
        // A DATA body holds the head word, the tail pulse, the pulse counts of a 0 bit and a 1
        // bit, then both sequences and then the bits themselves.
        auto head = body_.U32();
        auto tail = body_.U16();
        auto count0 = body_.U8();
        auto count1 = body_.U8();
        if (!head || !tail || !count0 || !count1) return Fail();
        level_ = (*head & kLevelBit) != 0;
        bitCount_ = *head & kCountMask;
        tail_ = *tail;
        for (int s = 0; s < 2; ++s) {
            sequences_[s].clear();
            for (int i = 0; i < (s == 0 ? *count0 : *count1); ++i) {
                auto pulse = body_.U16();
                if (!pulse) return Fail();
                sequences_[s].push_back(*pulse);
            }
        }
        bits_ = body_.Rest();
        // The bits must fit in the bytes that remain, which keeps the indexing of bits_ in
        // NextDataPulse in range. For example, 17 bits need at least 3 bytes.
        if (bitCount_ > bits_.size() * 8) return Fail();
        bit_ = 0;
        pulse_ = 0;
        part_ = TPart::Data;
    } else if (name == "PAUS") {
        auto pause = body_.U32();
        if (!pause) return Fail();
        // Held as a pulse entry of its own: one repeat at the pause's level.
        level_ = (*pause & kLevelBit) != 0;
        alternates_ = false;
        duration_ = *pause & kCountMask;
        repeats_ = 1;
        // With an empty body, NextPulse goes back to Blocks as soon as the single repeat is used.
        body_ = TByteReader({});
        part_ = TPart::Pulses;
    }
    // PZXT, BRWS and STOP carry no signal.
    return true;
}

// A zero duration is never handed out, but it still flips an alternating level. A PULS block can
// therefore start high: entries 0 and then 2168 give 2168 T-states high.
bool TPzxLevels::NextPulse(std::int64_t& tStates, bool& high) {
    for (;;) {
        while (repeats_ > 0) {
            --repeats_;
            bool level = level_;
            // A pause keeps its level; pulses alternate.
            if (alternates_) level_ = !level_;
            if (duration_ > 0) {
                tStates = duration_;
                high = level;
                return true;
            }
        }
        if (body_.AtEnd()) {
            part_ = TPart::Blocks;
            return false;
        }
        auto first = body_.U16();
        if (!first) return Fail();
        std::uint32_t count = 1;
        std::uint32_t duration = *first;
        if (duration > kRepeatBit) {
            count = duration & kLowWordMask;
            auto next = body_.U16();
            if (!next) return Fail();
            duration = *next;
        }
        if (duration & kRepeatBit) {
            auto low = body_.U16();
            if (!low) return Fail();
            // Example: the words 0x8001 and 0x0000 make a duration of 0x10000, which is 65536
            // T-states.
            duration = ((duration & kLowWordMask) << 16) | *low;
        }
        duration_ = duration;
        repeats_ = count;
    }
}

// Bits are read most significant first, so bit_ 0 is the top bit of the first byte. Each bit plays
// the pulses of its sequence in order, each pulse flipping the level, and a bit with an empty
// sequence plays nothing.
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
    // Once the last bit is done, the tail is held a single time at the level the data left.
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
    // A stream that stops partway still hands its levels to sink before the false result.
    return !levels.Failed();
}

TSquareWave::TSquareWave(std::int64_t sampleRate, std::int16_t amplitude,
                         std::function<void(std::span<const std::int16_t>)> output)
    : sampleRate_(sampleRate), amplitude_(amplitude), output_(std::move(output)) {
    chunk_.reserve(kChunkSamples);
}

// Time is kept as the total of all holds. Sample n starts at n * 3500000 / sampleRate T-states, so
// each hold writes every sample that starts before the time reached. At 44100 Hz, holding 3500
// T-states writes samples 0..44, since 44.1 is reached. A second hold of 3500 writes samples
// 45..88, so the count keeps to the exact 88.2.
void TSquareWave::Hold(std::int64_t tStates, bool high) {
    if (overflowed_) return;
    tStates_ += tStates;
    // Every sample whose start lies before the time reached takes this level.
    std::int16_t value = high ? amplitude_ : static_cast<std::int16_t>(-amplitude_);
    while (samplesWritten_ * kTapeClockHz < tStates_ * sampleRate_) {
        // Once the limit is hit the flag stays set, and every later Hold returns at once.
        if (samplesWritten_ >= maxSamples_) {
            overflowed_ = true;
            return;
        }
        chunk_.push_back(value);
        ++samplesWritten_;
        if (chunk_.size() == kChunkSamples) Flush();
    }
}

// The last partial chunk is handed over only here, so the caller has to flush after the final
// Hold.
void TSquareWave::Flush() {
    if (!chunk_.empty()) output_(chunk_);
    chunk_.clear();
}
