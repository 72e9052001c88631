// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Block group membership: joining a block to the previous group, separating
// it again, and finding runs of memory sections and Group Start/End ranges.

#include "spectrumfile.h"

#include <string>

bool CanAppendToPrevious(const TSpectrumFile& file, int index);
bool AppendToPrevious(TSpectrumFile& file, int index);
bool CanSeparate(const TSpectrumFile& file, int index);
bool Separate(TSpectrumFile& file, int index);

// The run of memory sections (types 9-18) sharing the block's number.
struct TFragmentRun {
    bool isRun = false; // more than one block
    int first = -1;
    int last = -1;
    bool additionFollows = false;
};
TFragmentRun GetFragmentRun(const TSpectrumFile& file, int index);

// The Group Start ... Group End items around a block.
struct TGroupRange {
    bool ok = false;
    int startIndex = -1;
    std::string title;
    int endIndex = -1;
};
TGroupRange FindGroupRange(const TSpectrumFile& file, int index);

bool IsSectionType(TBlockTypeId type);
