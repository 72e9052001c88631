// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window says about blocks read from a recording that are not
// sound as read: the text shown with a repaired, voted or failing block, and
// the question before a save, which keeps their bytes but not their mark.

#include "model/spectrumfile.h"

#include <string>
#include <vector>

// How many unsure blocks the save question names one by one.
inline constexpr std::size_t kNamedUnsureBlocks = 10;

// The rows of blocks repaired or voted (see blockorigin.h).
std::vector<int> UnsureBlocks(const TSpectrumFile& file);

// The question before saving a list holding those rows: names them with
// what was done to each, and asks whether to save anyway.
std::string UnsureBlocksQuestion(const TSpectrumFile& file, const std::vector<int>& rows);

// A line on a block's soundness for the list (empty for a sound block).
std::string BlockSoundnessText(const TSpectrumFile& file, int index);
