// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several recordings (takes) of one tape made into one list: their tape
// blocks are lined up by order and content (a take may miss a block or hold
// one the others lack), and block by block a take whose checksum holds is
// kept; where none holds, each byte is what most takes read (ties between
// two values settled by the checksum when only one choice makes it hold) and
// the block is marked voted, never sound. The report says where each block
// came from.

#include "model/blockorigin.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <string>
#include <vector>

// How a take's block was read: sound, repaired or failing.
using TTakeBlockState = TBlockSoundness;

// One tape block of a take: flag, data and checksum as read.
struct TTakeRecord {
    TByteBuffer bytes;
    int row = -1; // in the take's list
    TTakeBlockState state = TTakeBlockState::Failing;
    // How sure the reading was (0..1); negative when the take does not say.
    double confidence = -1;
};

// The tape blocks of a take's list, in order (blocks that are no tape
// blocks, such as recordings of noise, are left out).
std::vector<TTakeRecord> TakeRecords(const TSpectrumFile& take);

// How a merged block came to be: sound or repaired in a take, or voted.
using TMergedStatus = TBlockSoundness;

struct TMergedBlock {
    TByteBuffer bytes;
    TMergedStatus status = TMergedStatus::Voted;
    int take = -1;                   // 0-based take the block was kept from; -1 when voted
    std::vector<int> rows;           // per take, the row it was read from there (-1: missing there)
    int disputed = 0;                // voted: bytes the takes disagreed on (or some lacked)
    std::int64_t firstDisputed = -1; // the first of them, as on tape (0: the flag)
    bool checksumHolds = false;
};

struct TTakeMerge {
    std::vector<TMergedBlock> blocks;
    // Every block kept from a take where its checksum holds as read.
    bool AllSound() const;
};

// Lines up the takes' blocks and chooses or votes each one.
TTakeMerge MergeTakes(const std::vector<std::vector<TTakeRecord>>& takes);

// The merged blocks appended to out, each as the take it came from holds it
// (its pause and timings), voted ones with the voted bytes; they carry the
// mark of their status and take.
void AddMergedBlocks(TSpectrumFile& out, const TTakeMerge& merge,
                     const std::vector<const TSpectrumFile*>& takes);

// "sound", "repaired" or "voted".
const char* MergedStatusText(TMergedStatus status);
// Where a merged block came from: "take N", or "vote of takes N, M".
std::string MergedSourceText(const TMergedBlock& block);
// The block's name as a list would show it: a header's name, else its flag's kind.
std::string MergedBlockName(const TMergedBlock& block);
