// SPDX-License-Identifier: GPL-3.0-or-later
#include "tapeplayback.h"

#include "formats/tape/pzxformat.h"
#include "model/blocktypes.h"
#include "model/groupops.h"
#include "tapesignal.h"

#include <algorithm>
#include <vector>

namespace {

// The last block of the group a block belongs to, or the block itself.
int GroupEnd(const TSpectrumFile& file, int index) {
    TBlockGroup group = file.GetBlockGroup(index);
    return group.isMulti && group.last >= index ? group.last : index;
}

int GroupStart(const TSpectrumFile& file, int index) {
    TBlockGroup group = file.GetBlockGroup(index);
    return group.isMulti && group.first >= 0 && group.first <= index ? group.first : index;
}

} // namespace

TTapePlayback::TTapePlayback(const TSpectrumFile& file, std::vector<int> blocks,
                             std::int64_t sampleRate)
    : file_(file), sampleRate_(sampleRate > 0 ? sampleRate : 1) {
    std::sort(blocks.begin(), blocks.end());
    int coveredTo = -1;
    for (int index : blocks) {
        if (index < 0 || index >= file.Count() || index <= coveredTo) continue;
        int first = GroupStart(file, index);
        units_.push_back(first);
        coveredTo = GroupEnd(file, first);
    }
}

bool TTapePlayback::NextBlock() {
    levels_.reset();
    while (nextUnit_ < units_.size()) {
        int first = units_[nextUnit_++];
        pzx_.clear();
        TPzxSignalState state{high_, pulsesOpen_};
        // A group whose pulses cannot be built is passed over, silent.
        if (SavePzxRange(file_, first, GroupEnd(file_, first), pzx_, state).code != TPzxResult::Ok)
            continue;
        high_ = state.high;
        pulsesOpen_ = state.pulsesOpen;
        levels_.emplace(pzx_);
        block_ = first;
        blockStarted_ = false;
        return true;
    }
    pzx_.clear();
    return false;
}

bool TTapePlayback::NextLevel() {
    std::int64_t tStates = 0;
    bool high = false;
    // A damaged stream keeps what it played before the damage.
    while (!levels_ || !levels_->Next(tStates, high))
        if (!NextBlock()) return false;
    levelEnd_ += tStates;
    level_ = high;
    haveLevel_ = true;
    return true;
}

bool TTapePlayback::Ready() {
    // As the tape audio writer's square wave: each sample takes the level
    // held at its start.
    while (!haveLevel_ || samples_ * kTapeClockHz >= levelEnd_ * sampleRate_)
        if (!NextLevel()) return false;
    if (!blockStarted_) {
        starts_.push_back({position_, block_});
        blockStarted_ = true;
    }
    return true;
}

std::size_t TTapePlayback::Read(std::span<std::int16_t> out) {
    std::size_t written = 0;
    while (written < out.size() && Ready()) {
        // The samples that start before the level ends, at most what fits.
        std::int64_t due = (levelEnd_ * sampleRate_ + kTapeClockHz - 1) / kTapeClockHz - samples_;
        std::size_t count = static_cast<std::size_t>(
            std::min<std::int64_t>(due, static_cast<std::int64_t>(out.size() - written)));
        std::int16_t value =
            level_ ? kPlaybackAmplitude : static_cast<std::int16_t>(-kPlaybackAmplitude);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(written), count, value);
        written += count;
        samples_ += static_cast<std::int64_t>(count);
        position_ += static_cast<std::int64_t>(count);
        // Whole seconds off both counts keep the products small on a tape
        // of any length, and the comparison the same.
        std::int64_t seconds = std::min(samples_ / sampleRate_, levelEnd_ / kTapeClockHz);
        samples_ -= seconds * sampleRate_;
        levelEnd_ -= seconds * kTapeClockHz;
    }
    return written;
}

bool TTapePlayback::AtEnd() {
    return !Ready();
}

int TTapePlayback::BlockAt(std::int64_t sample) const {
    auto after = std::upper_bound(
        starts_.begin(), starts_.end(), sample,
        [](std::int64_t value, const TPlaybackBlockStart& start) { return value < start.sample; });
    return after == starts_.begin() ? -1 : std::prev(after)->block;
}

std::vector<int> PlaybackBlocks(int count, int current, const std::vector<int>& selected) {
    std::vector<int> blocks;
    if (selected.size() >= 2) {
        for (int index : selected)
            if (index >= 0 && index < count) blocks.push_back(index);
        return blocks;
    }
    for (int index = std::max(current, 0); index < count; ++index)
        blocks.push_back(index);
    return blocks;
}

std::vector<int> CopyPlaybackBlocks(const TSpectrumFile& file, std::vector<int> blocks,
                                    TSpectrumFile& scratch) {
    std::sort(blocks.begin(), blocks.end());
    std::vector<int> origins;
    TUpdateGuard guard(scratch);
    scratch.Clear();
    int coveredTo = -1;
    int previousNumber = 0;
    for (int index : blocks) {
        if (index < 0 || index >= file.Count() || index <= coveredTo) continue;
        int first = GroupStart(file, index);
        coveredTo = GroupEnd(file, first);
        for (int row = first; row <= coveredTo; ++row) {
            int number = file.GetBlockNumber(row);
            scratch.AddItem(btNone, row > first && number == previousNumber, {});
            file.CopyBlockTo(scratch, row, scratch.Count() - 1);
            origins.push_back(row);
            previousNumber = number;
        }
    }
    return origins;
}

bool HasPlayableSignal(const TSpectrumFile& file) {
    TPzxSignalState state;
    // Groups the PZX writer leaves out go by their first block's type alone,
    // whatever their values: once one such group is seen, the others of its
    // type and shape need no pulses built (a disk or snapshot list holds
    // thousands, and this runs at every change of the selection).
    std::vector<bool> silent[2] = {std::vector<bool>(kBlockTypeCount), std::vector<bool>(kBlockTypeCount)};
    for (int first = 0; first < file.Count(); first = GroupEnd(file, first) + 1) {
        TBlockTypeId type = file.GetBlockType(first);
        // A tape record always has its bits; the common case needs no pulses built.
        if (TapeBlockTypes().Contains(type)) return true;
        // Nor does a recording of pulses: building a long one's pulses at
        // every selection change would make the list slow to move in.
        if (type == btCswRecording && file.HasBlockData(first)) return true;
        const int last = GroupEnd(file, first);
        const bool single = last == first;
        const auto typeIndex = static_cast<std::size_t>(type);
        const bool known = typeIndex < silent[0].size();
        if (known && silent[single][typeIndex]) continue;
        TByteBuffer pzx;
        TPzxSaveResult written = SavePzxRange(file, first, last, pzx, state);
        if (written.code != TPzxResult::Ok) continue;
        std::int64_t tStates = 0;
        bool high = false;
        if (TPzxLevels(pzx).Next(tStates, high)) return true;
        // A META BLOCK sounds as the blocks it holds, which differ from one to the next.
        if (known && written.unconverted && !IsSectionType(type) && type != btMetaBlock)
            silent[single][typeIndex] = true;
    }
    return false;
}
