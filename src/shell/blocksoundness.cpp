// SPDX-License-Identifier: GPL-3.0-or-later
#include "blocksoundness.h"

#include "model/blockorigin.h"
#include "model/textnumbers.h"

namespace {

// "0003 repaired (bits 30.3)" or "0005 voted".
std::string UnsureBlockText(const TSpectrumFile& file, int row) {
    // Anything not repaired is worded as voted, since UnsureBlocks yields only those two states.
    // The take number is zero-based and is shown plus one.
    std::string text = file.GetBlockNumberText(row);
    const TBlockOrigin* origin = file.GetBlockOrigin(row);
    if (origin && origin->status == TBlockSoundness::Repaired) {
        text += " repaired (";
        text += origin->repairedBits.size() == 1 ? "bit " : "bits ";
        text += RepairedBitsText(origin->repairedBits) + ")";
    } else {
        text += " voted";
    }
    if (origin && origin->take) text += ", take " + DecimalText(*origin->take + 1);
    return text;
}

} // namespace

// Failing blocks are left out; only repaired and voted blocks are collected.
std::vector<int> UnsureBlocks(const TSpectrumFile& file) {
    std::vector<int> rows;
    for (int row = 0; row < file.Count(); ++row) {
        const TBlockOrigin* origin = file.GetBlockOrigin(row);
        if (origin && (origin->status == TBlockSoundness::Repaired ||
                       origin->status == TBlockSoundness::Voted))
            rows.push_back(row);
    }
    return rows;
}

// Lines end in "\r\n". With 13 rows, the first 10 are named and then "... and 3 more" follows.
std::string UnsureBlocksQuestion(const TSpectrumFile& file, const std::vector<int>& rows) {
    std::string text = "These blocks were not read soundly from the recording:";
    for (std::size_t i = 0; i < rows.size() && i < kNamedUnsureBlocks; ++i)
        text += "\r\n" + UnsureBlockText(file, rows[i]);
    if (rows.size() > kNamedUnsureBlocks)
        text += "\r\n... and " +
                DecimalText(static_cast<std::int64_t>(rows.size() - kNamedUnsureBlocks)) + " more";
    text += "\r\nThe file will hold their bytes as they are now, with no mark that they were "
            "repaired or voted. Save anyway?";
    return text;
}

// The case comes from BlockSoundness, but the bits come from the origin. With a null origin, the
// repaired text has no bits in it. A sound block gives an empty string.
std::string BlockSoundnessText(const TSpectrumFile& file, int index) {
    const TBlockOrigin* origin = file.GetBlockOrigin(index);
    switch (BlockSoundness(file, index)) {
    case TBlockSoundness::Repaired:
        return "Repaired: the checksum holds after changing " +
               std::string(origin && origin->repairedBits.size() == 1 ? "bit " : "bits ") +
               (origin ? RepairedBitsText(origin->repairedBits) : std::string()) +
               " (byte.bit, the flag byte is 0), the least certain of the recording.";
    case TBlockSoundness::Voted:
        return "Voted: the bytes most takes read; not sure even where the checksum holds.";
    case TBlockSoundness::Failing:
        return "The checksum is wrong.";
    case TBlockSoundness::Sound:
        break;
    }
    return {};
}
