// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tape playback as a stream of samples: the blocks to play go through the PZX
// writer one group at a time and out as the same square wave the tape audio
// writer records. Samples are made as they are read, so memory stays that of
// one group's PZX bytes however long the tape plays, and the sample where
// each block starts is known as it is reached.

#include "model/spectrumfile.h"
#include "tapesignal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The level of a played square wave, as in the tape audio files.
inline constexpr std::int16_t kPlaybackAmplitude = 24000;

struct TPlaybackBlockStart {
    std::int64_t sample = 0;
    int block = -1;
};

class TTapePlayback {
  public:
    // Plays the blocks at the indices, in list order and each group whole and
    // once, of file, which has to stay unchanged while this lives.
    TTapePlayback(const TSpectrumFile& file, std::vector<int> blocks, std::int64_t sampleRate);
    TTapePlayback(const TTapePlayback&) = delete;
    TTapePlayback& operator=(const TTapePlayback&) = delete;

    // Writes up to out.size() samples; fewer only at the end of the tape.
    std::size_t Read(std::span<std::int16_t> out);
    // Nothing left to read (builds the next block when the current one is used up).
    bool AtEnd();
    std::int64_t SampleRate() const { return sampleRate_; }
    // Samples handed out by Read so far.
    std::int64_t Position() const { return position_; }
    // The block sounding at a sample position: the last one started at or
    // before it among those reached; -1 before the first.
    int BlockAt(std::int64_t sample) const;
    // The blocks with a signal reached so far, with the sample each starts at.
    const std::vector<TPlaybackBlockStart>& Starts() const { return starts_; }

  private:
    // Makes sure a level with samples still to give is held: goes on through
    // the levels and the blocks as needed, and notes where a block starts.
    // False at the end.
    bool Ready();
    bool NextLevel();
    // The PZX bytes of the next group; false when none is left.
    bool NextBlock();

    const TSpectrumFile& file_;
    std::vector<int> units_; // the first block of each group to play
    std::size_t nextUnit_ = 0;
    std::int64_t sampleRate_;
    // The group being played, as PZX bytes and the levels read out of them.
    TByteBuffer pzx_;
    std::optional<TPzxLevels> levels_;
    int block_ = -1;
    bool blockStarted_ = false;
    // The writer's signal state between groups.
    bool high_ = false;
    bool pulsesOpen_ = false;
    // The square wave's clock, kept small: the end of the level held, in
    // T-states, and the samples made, both counted from a whole second.
    std::int64_t levelEnd_ = 0;
    std::int64_t samples_ = 0;
    bool level_ = false;
    bool haveLevel_ = false;
    std::int64_t position_ = 0;
    std::vector<TPlaybackBlockStart> starts_;
};

// The blocks Play sounds: a selection of two or more blocks as it is,
// otherwise from the current block to the end of the list.
std::vector<int> PlaybackBlocks(int count, int current, const std::vector<int>& selected);

// Copies the groups of the blocks (whole, in order, each once) into scratch,
// with their bytes shared, so that a playback goes on whatever happens to the
// list; returns the list's index of each copied block.
std::vector<int> CopyPlaybackBlocks(const TSpectrumFile& file, std::vector<int> blocks,
                                    TSpectrumFile& scratch);

// Whether any block of the list has a signal to play.
bool HasPlayableSignal(const TSpectrumFile& file);
