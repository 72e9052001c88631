// SPDX-License-Identifier: GPL-3.0-or-later
#include "savedstate.h"

#include "model/blocktypes.h"

#include <algorithm>

namespace {

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) return false;
    // Sizes are compared first, and two spans over the same memory count as equal without
    // comparing their bytes.
    return a.data() == b.data() || std::equal(a.begin(), a.end(), b.begin());
}

bool SameBlock(const TSpectrumBlock& a, const TSpectrumBlock& b) {
    return a.type == b.type && a.numberStep == b.numberStep && a.length == b.length &&
           a.address == b.address && a.skip == b.skip && a.expand == b.expand &&
           a.pause == b.pause && SameBlockFields(a, b) &&
           SameBytes(a.data.Span(), b.data.Span());
}

} // namespace

bool TSavedState::Matches(const TSpectrumFile& file) const {
    // With no image recorded, nothing matches.
    if (!image_) return false;
    std::shared_ptr<const TBlockListImage> now = file.TakeImage();
    // The information items describe the file, not the blocks, and a save
    // renews them: they are left out of the comparison.
    auto isInformation = [](const TSpectrumBlock& block) {
        return FileInformationTypes().Contains(block.type);
    };
    // Information blocks are skipped on both sides, so their number and position do not count:
    // saved [info, A, B] matches current [A, info, B].
    auto a = image_->begin(), b = now->begin();
    while (true) {
        while (a != image_->end() && isInformation(*a))
            ++a;
        while (b != now->end() && isInformation(*b))
            ++b;
        // The lists match only if both run out together; a block left over on either side is a
        // difference.
        if (a == image_->end() || b == now->end()) return a == image_->end() && b == now->end();
        if (!SameBlock(*a, *b)) return false;
        ++a;
        ++b;
    }
}
