// SPDX-License-Identifier: GPL-3.0-or-later
// Playing a tape read from anywhere: whatever the blocks hold, the samples
// come piece by piece with blocks starting in list order, a position maps
// to a block that has started, and a list said to have no signal plays
// nothing.

#include "formats/audio/tapeplayback.h"
#include "formats/tape/tzxreader.h"
#include "formats/tape/tzxtables.h"
#include "model/spectrumfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::int64_t kRate = 22050;
// Enough to cross many short blocks; a long one is only begun.
constexpr std::int64_t kMostSamples = 1 << 18;
constexpr std::size_t kPieceSamples = 4099;

void Play(const TSpectrumFile& file, const std::vector<int>& blocks, bool mayPlay) {
    TTapePlayback playback(file, blocks, kRate);
    std::vector<std::int16_t> piece(kPieceSamples);
    while (playback.Position() < kMostSamples) {
        std::size_t count = playback.Read(piece);
        if (count > piece.size()) std::abort();
        if (count == 0) break;
        for (std::size_t i = 0; i < count; ++i)
            if (piece[i] != kPlaybackAmplitude && piece[i] != -kPlaybackAmplitude) std::abort();
    }
    if (playback.Position() > 0 && !mayPlay) std::abort();
    const std::vector<TPlaybackBlockStart>& starts = playback.Starts();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i].block < 0 || starts[i].block >= file.Count()) std::abort();
        if (i > 0 &&
            (starts[i].sample <= starts[i - 1].sample || starts[i].block <= starts[i - 1].block))
            std::abort();
        if (playback.BlockAt(starts[i].sample) != starts[i].block) std::abort();
    }
    if (playback.Position() > 0 && playback.BlockAt(playback.Position() - 1) < 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    TSpectrumFile file;
    if (LoadTZX(file, bytes, "", nullptr, true, static_cast<std::int64_t>(size)).code !=
        TTzxResult::Ok)
        return 0;
    bool mayPlay = HasPlayableSignal(file);
    std::vector<int> all, everyOther;
    for (int i = 0; i < file.Count(); ++i) {
        all.push_back(i);
        if (i % 2 == 1) everyOther.push_back(i);
    }
    Play(file, all, mayPlay);
    Play(file, everyOther, mayPlay);
    return 0;
}
