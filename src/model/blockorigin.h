// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a block read from a recording came from, and how far it can be
// trusted: sound (its checksum held as read), repaired (bits flipped on the
// evidence of the signal), voted (bytes chosen from several takes) or
// failing. With the sample stretches of its pilot, sync and data, so that the
// recording can be shown under the block. Blocks not read from a recording
// have none.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TSpectrumFile;
class TRecordingSource;

enum class TBlockSoundness : std::uint8_t { Sound, Repaired, Voted, Failing };

// "sound", "repaired", "voted" or "failing".
std::string_view SoundnessName(TBlockSoundness status);

// One bit changed by a repair.
struct TRepairedBit {
    std::uint32_t byte = 0; // in the block as on tape: 0 is the flag, the last the checksum
    std::uint8_t bit = 0;   // 7 (the first on tape, most significant) .. 0
    bool operator==(const TRepairedBit&) const = default;
};

// Samples (frames) of the recording, first and last inclusive; -1 when not known.
struct TSampleSpan {
    std::int64_t first = -1;
    std::int64_t last = -1;
    bool Known() const { return first >= 0 && last >= first; }
};

struct TBlockOrigin {
    TBlockSoundness status = TBlockSoundness::Sound;
    std::vector<TRepairedBit> repairedBits;
    std::optional<int> take; // of several recordings merged, the one the block came from (0-based)
    std::int64_t sampleRate = 0;
    TSampleSpan pilot;
    TSampleSpan sync;
    TSampleSpan data; // flag to checksum; for a recording kept as pulses, all of it
    // Failing or voted: the first byte (as on tape) held in doubt, and where it starts.
    std::int64_t firstFailingByte = -1;
    std::int64_t firstFailingByteSample = -1;
    // The recording the spans count in, shared by the blocks read from it;
    // none when it is not at hand (read from an archive, or merged).
    std::shared_ptr<const TRecordingSource> recording;
};

// The block's status: its origin's when it has one, else failing for a block
// read with a wrong checksum and sound otherwise.
TBlockSoundness BlockSoundness(const TSpectrumFile& file, int index);

// "byte.bit" for each bit, separated by commas ("12.3,40.0").
std::string RepairedBitsText(const std::vector<TRepairedBit>& bits);
