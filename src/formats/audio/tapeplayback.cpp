#include "tapeplayback.h"

#include "formats/tape/pzxformat.h"
#include "model/blocktypes.h"
#include "tapesignal.h"

#include <algorithm>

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
    : file_(file), sampleRate_(sampleRate > 0 ? sampleRate : 1),
      // The same sampling as the tape audio writer's, on one clock over the
      // whole tape so that rounding never adds up.
      wave_(sampleRate_, kPlaybackAmplitude, [this](std::span<const std::int16_t> chunk) {
          samples_.insert(samples_.end(), chunk.begin(), chunk.end());
      }) {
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
    while (nextUnit_ < units_.size()) {
        int first = units_[nextUnit_++];
        TByteBuffer pzx;
        TPzxSignalState state{high_, pulsesOpen_};
        // A group whose pulses cannot be built is passed over, silent.
        if (SavePzxRange(file_, first, GroupEnd(file_, first), pzx, state).code != pzxOk) continue;
        high_ = state.high;
        pulsesOpen_ = state.pulsesOpen;
        samples_.clear();
        taken_ = 0;
        std::int64_t startSample = wave_.SamplesWritten();
        // A damaged stream keeps what it played before the damage.
        PlayPzxPulses(pzx, [this](std::int64_t length, bool high) { wave_.Hold(length, high); });
        wave_.Flush();
        if (!samples_.empty()) {
            starts_.push_back({startSample, first});
            return true;
        }
    }
    samples_.clear();
    taken_ = 0;
    return false;
}

std::size_t TTapePlayback::Read(std::span<std::int16_t> out) {
    std::size_t written = 0;
    while (written < out.size()) {
        if (taken_ == samples_.size() && !NextBlock()) break;
        std::size_t count = std::min(out.size() - written, samples_.size() - taken_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(taken_), count,
                    out.begin() + static_cast<std::ptrdiff_t>(written));
        taken_ += count;
        written += count;
    }
    position_ += static_cast<std::int64_t>(written);
    return written;
}

bool TTapePlayback::AtEnd() {
    return taken_ == samples_.size() && !NextBlock();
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
    for (int first = 0; first < file.Count(); first = GroupEnd(file, first) + 1) {
        // A tape record always has its bits; the common case needs no pulses built.
        if (TapeBlockTypes().Contains(file.GetBlockType(first))) return true;
        TByteBuffer pzx;
        if (SavePzxRange(file, first, GroupEnd(file, first), pzx, state).code != pzxOk) continue;
        bool sounds = false;
        PlayPzxPulses(pzx, [&](std::int64_t length, bool) { sounds = sounds || length > 0; });
        if (sounds) return true;
    }
    return false;
}
