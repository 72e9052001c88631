// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a list on another medium in one step: a tape saved as a disk image,
// a disk saved as a tape or as another disk system. The file headers are
// converted to those of the target medium as the header changer converts
// them; on a disk, data without a header becomes a CODE file; what describes
// only the old medium (disk geometry, volume label) is left behind.

#include "builders/mediafilenames.h"
#include "model/spectrumfile.h"

#include <memory>
#include <string>
#include <vector>

struct TMediumConversion {
    // The list to write instead of the one given; nullptr when it needs no change.
    std::unique_ptr<TSpectrumFile> list;
    // Blocks of the given list that the converted list leaves out, which the
    // target then cannot hold.
    bool leftOut = false;
};

// The list as a writer of the header family must get it.
TMediumConversion ConvertForMedium(const TSpectrumFile& file, int family);

// The header at index rebuilt in the family, under the name names gives it
// on that medium, appended to out. False with the reason when the family
// cannot hold the header's values.
bool ConvertHeaderBlock(const TSpectrumFile& file, int index, int family, TMediumNames& names,
                        TSpectrumFile& out, std::string& reason);

// Reserves the names of the files already on the medium among blocks, so
// that converted files do not take them.
void KeepMediumNames(const TSpectrumFile& file, int family, TMediumNames& names);
