// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block list as it was last opened or saved, so that undoing back to it
// clears the modified state again.

#include "model/spectrumfile.h"

#include <memory>

class TSavedState {
  public:
    // The list as it stands is what the file on disk holds.
    void Mark(const TSpectrumFile& file) { image_ = file.TakeImage(); }
    // Nothing on disk holds the list (a new or recovered document).
    void Forget() { image_.reset(); }
    // Whether the list holds exactly the blocks marked (information items aside). Blocks share
    // texts and bytes with the images they were restored from, so this is mostly a comparison of
    // pointers.
    bool Matches(const TSpectrumFile& file) const;

  private:
    std::shared_ptr<const TBlockListImage> image_;
};
