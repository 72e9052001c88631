// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exploding a data block into memory sections (or a META BLOCK into the blocks
// it holds), imploding sections or a Group Start/End range back into one
// block, and the automatic steps applied after loading.

#include "selection.h"
#include "spectrumfile.h"
#include "userprompt.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kCannotExplodeMessage = "Block cannot be exploded properly!";
inline constexpr std::string_view kCannotImplodeMessage = "Blocks cannot be imploded properly!";

struct TExplodeResult {
    bool ok = false;
    int sectionCount = 0;
};
TExplodeResult ExplodeBlock(TSpectrumFile& file, TBlockSelection& selection, int index);
// Explodes the selected block; tells the user when a block with data cannot be exploded.
bool ExplodeSelected(TSpectrumFile& file, TBlockSelection& selection, TPrompt& prompt);
// The first block of every group, META BLOCKs only when asked; failures are
// silent. Returns the index of the last exploded block, -1 when none.
int ExplodeAll(TSpectrumFile& file, bool includeMetaBlocks);

// When list holds exactly one group, from its first block to its last,
// appends it to dest as one META BLOCK made of list's blocks without copying
// them into a list of their own, and empties list; else false, with nothing
// changed.
bool AppendListAsMetaBlock(TSpectrumFile& dest, TSpectrumFile& list);

struct TJoinedFragments {
    bool ok = false;
    std::string pauseText;
    int length = 0;
    int address = -1;
    TByteBuffer data;
};
// Joins the run of sections around index into one buffer; with insert it
// replaces the run by one standard data block.
TJoinedFragments JoinFragments(TSpectrumFile& file, TBlockSelection& selection, int index,
                               bool insert);
bool ImplodeGroupRange(TSpectrumFile& file, TBlockSelection& selection, int index);
bool ImplodeSelected(TSpectrumFile& file, TBlockSelection& selection, TPrompt& prompt);

// Every block whose length is listed in lengthsText ("49152; 6911; 6913") and
// that has no expand value gets expand 6912.
void ApplyAutoExpand(TSpectrumFile& file, std::string_view lengthsText);
