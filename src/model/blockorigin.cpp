// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockorigin.h"

#include "blocktypes.h"
#include "spectrumfile.h"
#include "textnumbers.h"

// Sound leaves the switch for the final return, so it and any value outside the four named ones
// both give "sound".
std::string_view SoundnessName(TBlockSoundness status) {
    switch (status) {
    case TBlockSoundness::Repaired:
        return "repaired";
    case TBlockSoundness::Voted:
        return "voted";
    case TBlockSoundness::Failing:
        return "failing";
    case TBlockSoundness::Sound:
        break;
    }
    return "sound";
}

// An origin's status wins over the type; a block without an origin is failing only when its type
// is in BrokenChecksumTypes.
TBlockSoundness BlockSoundness(const TSpectrumFile& file, int index) {
    if (const TBlockOrigin* origin = file.GetBlockOrigin(index)) return origin->status;
    return BrokenChecksumTypes().Contains(file.GetBlockType(index)) ? TBlockSoundness::Failing
                                                                    : TBlockSoundness::Sound;
}

// A comma goes before every bit but the first, so a single bit {0, 7} gives "0.7" and no bits give
// an empty text.
std::string RepairedBitsText(const std::vector<TRepairedBit>& bits) {
    std::string text;
    for (const TRepairedBit& bit : bits) {
        if (!text.empty()) text += ',';
        AppendDecimalText(text, bit.byte);
        text += '.';
        AppendDecimalText(text, bit.bit);
    }
    return text;
}
