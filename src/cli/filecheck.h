// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checking one input of a collection: does it load, as what, how many
// blocks, which blocks were read with a failing checksum, and what a round
// trip through its own writer would lose.

#include "batchinputs.h"
#include "model/blockorigin.h"
#include "model/filetypes.h"

#include <string>
#include <utility>
#include <vector>

enum class TRoundTrip { Lossless, Lossy, NoWriter, WriteError };

struct TFileCheck {
    bool loaded = false;
    TFileTypeId type = ftNone;
    int blocks = 0;                 // blocks of the list, the file information items not counted
    std::vector<int> badChecksums;  // block numbers
    // Blocks read from a recording whose checksum holds only after bits were
    // flipped (block number and the bits), and blocks voted from several
    // takes: neither is sound.
    std::vector<std::pair<int, std::vector<TRepairedBit>>> repaired;
    std::vector<int> voted;
    TRoundTrip roundTrip = TRoundTrip::NoWriter;
    std::string error;              // why it did not load
    // What a load that succeeded said is wrong with the file (a damaged disk
    // image whose files lack data): the file is not sound.
    std::string damage;

    bool Sound() const {
        return loaded && badChecksums.empty() && repaired.empty() && voted.empty() && damage.empty();
    }
};

TFileCheck CheckInput(const TBatchInput& input);

std::string CheckRecordJson(const TBatchInput& input, const TFileCheck& check);
// "OK" or "FAIL", the input, its type number, blocks, bad checksums, round
// trip, load error and repaired or voted blocks, TAB separated.
std::string CheckRecordText(const TBatchInput& input, const TFileCheck& check);
