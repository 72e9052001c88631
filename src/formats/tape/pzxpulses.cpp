// SPDX-License-Identifier: GPL-3.0-or-later
#include "pzxpulses.h"

#include "model/bytereader.h"

#include <algorithm>

void Tpulselist::AddPulse(std::int64_t duration, bool level) {
    if (duration < 0) return;
    // A block starts low, so a first pulse at the high level is preceded by
    // an empty one.
    if (level != pendingLevel_) {
        AddRun(pendingTime_);
        pendingTime_ = 0;
    }
    pendingLevel_ = level;
    havePending_ = true;
    // Longer stretches than one entry holds are split by zero pulses, which
    // keep the level.
    while (pendingTime_ + duration > kPzxLongestPulse) {
        std::int64_t taken = kPzxLongestPulse - pendingTime_;
        AddRun(kPzxLongestPulse);
        AddRun(0);
        duration -= taken;
        pendingTime_ = 0;
    }
    pendingTime_ += duration;
}

void Tpulselist::Toggle(std::int64_t duration, bool& level) {
    AddPulse(duration, level);
    level = !level;
}

void Tpulselist::AddPulses(std::int64_t count, std::int64_t duration, bool& level) {
    std::int64_t slow = std::min<std::int64_t>(count, 2);
    for (std::int64_t i = 0; i < slow; ++i)
        Toggle(duration, level);
    std::int64_t rest = count - slow;
    if (rest <= 0) return;
    if (duration < 0) {
        if (rest % 2 != 0) level = !level;
        return;
    }
    if (duration > kPzxLongestPulse) {
        for (std::int64_t i = 0; i < rest; ++i)
            Toggle(duration, level);
        return;
    }
    // From the third pulse on, each pulse closes the one before, which has the
    // same duration: whole runs at once, so that a long tone costs no more
    // than its entries.
    if (rest % 2 != 0) level = !level;
    while (rest > 0) {
        if (runCount_ > 0 && runDuration_ == duration && runCount_ < kPzxLongestRun) {
            std::int64_t taken = std::min<std::int64_t>(rest, kPzxLongestRun - runCount_);
            runCount_ += static_cast<int>(taken);
            rest -= taken;
        } else {
            AddRun(duration);
            --rest;
        }
    }
    pendingTime_ = duration;
    pendingLevel_ = !level;
    havePending_ = true;
}

void Tpulselist::AddRun(std::int64_t duration) {
    if (duration < 0) return;
    if (runCount_ > 0 && duration == runDuration_ && runCount_ < kPzxLongestRun) {
        ++runCount_;
        return;
    }
    if (runCount_ > 0) Encode(runCount_, runDuration_);
    runDuration_ = duration;
    runCount_ = 1;
}

void Tpulselist::Encode(int count, std::int64_t duration) {
    if (count < 1 || count > kPzxLongestRun || duration < 0 || duration > kPzxLongestPulse) return;
    constexpr std::size_t kLongestEntry = 3; // count, high and low duration words
    if (words_.size() + kLongestEntry > kMostPulseWords) {
        overflowed_ = true;
        return;
    }
    if (count > 1 || duration > 0xFFFF)
        words_.push_back(static_cast<std::uint16_t>(0x8000 | count));
    if (duration > 0x7FFF) {
        words_.push_back(static_cast<std::uint16_t>(0x8000 | (duration >> 16)));
        words_.push_back(static_cast<std::uint16_t>(duration & 0xFFFF));
    } else {
        words_.push_back(static_cast<std::uint16_t>(duration));
    }
}

void Tpulselist::Flush() {
    if (havePending_) AddRun(pendingTime_);
    pendingTime_ = 0;
    havePending_ = false;
    if (runCount_ > 0) Encode(runCount_, runDuration_);
    runCount_ = 0;
}

void Tpulselist::ApplyPolarity(int polarity, bool& level) {
    if (polarity == 1 || (polarity == 2 && level) || (polarity == 3 && !level)) Toggle(0, level);
}

bool Tpulselist::EmitPULS(std::vector<TByteBuffer>& output) {
    Flush();
    // Every PULS block starts low again.
    pendingLevel_ = false;
    if (overflowed_) {
        overflowed_ = false;
        words_.clear();
        return false;
    }
    if (words_.empty()) return true;
    std::uint64_t size = std::uint64_t{words_.size()} * 2;
    if (size > kPzxLargestBody) {
        words_.clear();
        return false;
    }
    TByteBuffer block;
    block.reserve(8 + size);
    TByteWriter writer(block);
    writer.Text("PULS");
    writer.U32(static_cast<std::uint32_t>(size));
    for (std::uint16_t word : words_)
        writer.U16(word);
    output.push_back(std::move(block));
    words_.clear();
    return true;
}
