// SPDX-License-Identifier: GPL-3.0-or-later
#include "bitrepair.h"

#include "model/tapeheader.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kBitsPerByte = 8;

// The two lowest confidences of one bit column, and the bit index of the lowest.
struct TColumnDoubt {
    std::size_t least = 0; // bit index of the least certain bit
    TBitConfidence leastConfidence = std::numeric_limits<TBitConfidence>::max();
    TBitConfidence nextConfidence = std::numeric_limits<TBitConfidence>::max();
};

// Bit index of byte's bit (7 first on tape).
std::size_t BitIndex(std::size_t byte, int bit) {
    // For example, byte 2 bit 7 gives 16, and byte 2 bit 0 gives 23.
    return byte * kBitsPerByte + static_cast<std::size_t>(kBitsPerByte - 1 - bit);
}

// One pass keeps the two smallest values. A value equal to the current least goes to
// nextConfidence, so a tie leaves a margin of 0 and the repair is refused.
TColumnDoubt DoubtOfColumn(std::size_t bytes, int bit, std::span<const TBitConfidence> confidence) {
    TColumnDoubt doubt;
    for (std::size_t byte = 0; byte < bytes; ++byte) {
        std::size_t at = BitIndex(byte, bit);
        TBitConfidence c = confidence[at];
        if (c < doubt.leastConfidence) {
            doubt.nextConfidence = doubt.leastConfidence;
            doubt.leastConfidence = c;
            doubt.least = at;
        } else if (c < doubt.nextConfidence) {
            doubt.nextConfidence = c;
        }
    }
    return doubt;
}

} // namespace

TBitRepair RepairByConfidence(TByteBuffer& bytes, std::span<const TBitConfidence> confidence) {
    TBitRepair repair;
    // At least two bytes are needed for a column to hold a second bit, and one confidence is
    // needed per bit.
    if (bytes.size() < 2 || confidence.size() < bytes.size() * kBitsPerByte) return repair;
    std::uint8_t wrong = XorOf(bytes);
    if (wrong == 0) return repair;
    std::vector<std::size_t> flips;
    // Each set bit of wrong is a wrong column, and each gets one flip. If any column fails the
    // test, the whole repair is refused, not just that column.
    for (int bit = kBitsPerByte - 1; bit >= 0; --bit) {
        if (!(wrong & (1u << bit))) continue;
        TColumnDoubt doubt = DoubtOfColumn(bytes.size(), bit, confidence);
        if (doubt.leastConfidence >= kDoubtfulBit ||
            doubt.nextConfidence - doubt.leastConfidence < kRepairMargin)
            return repair;
        flips.push_back(doubt.least);
    }
    // For example, wrong = 0x07 marks three columns, one more than kMostRepairedBits allows.
    if (static_cast<int>(flips.size()) > kMostRepairedBits) return repair;
    // A doubtful bit the repair would leave alone may be one of two errors
    // that cancel in their column: the block stays failing.
    for (std::size_t at = 0; at < bytes.size() * kBitsPerByte; ++at) {
        if (confidence[at] >= kDoubtfulBit) continue;
        bool flipped = false;
        for (std::size_t f : flips)
            flipped = flipped || f == at;
        if (!flipped) return repair;
    }
    // The flips go into a copy, so bytes stays untouched if the check below fails.
    TByteBuffer fixed = bytes;
    for (std::size_t at : flips) {
        // Turns the index back into a bit number: at % 8 == 0 is bit 7.
        int bit = kBitsPerByte - 1 - static_cast<int>(at % kBitsPerByte);
        fixed[at / kBitsPerByte] ^= static_cast<std::uint8_t>(1u << bit);
        repair.bits.push_back(
            {static_cast<std::uint32_t>(at / kBitsPerByte), static_cast<std::uint8_t>(bit)});
    }
    // The repaired block must XOR to 0, or nothing is reported.
    if (XorOf(fixed) != 0) return {};
    std::sort(repair.bits.begin(), repair.bits.end(),
              [](const TRepairedBit& a, const TRepairedBit& b) {
                  // Sorted into tape order: byte by byte, and within a byte bit 7 first.
                  return a.byte != b.byte ? a.byte < b.byte : a.bit > b.bit;
              });
    bytes = std::move(fixed);
    repair.repaired = true;
    return repair;
}

// Bytes are scanned in tape order. The first doubtful bit in a wrong column returns at once.
// Otherwise the least certain such bit wins, and the strict comparison keeps the earliest byte
// among ties. The result is also -1 when there are too few confidences.
std::int64_t FirstSuspectByte(std::span<const std::uint8_t> bytes,
                              std::span<const TBitConfidence> confidence) {
    std::uint8_t wrong = XorOf(bytes);
    if (wrong == 0 || confidence.size() < bytes.size() * kBitsPerByte) return -1;
    std::int64_t leastByte = -1;
    TBitConfidence least = std::numeric_limits<TBitConfidence>::max();
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        for (int bit = kBitsPerByte - 1; bit >= 0; --bit) {
            if (!(wrong & (1u << bit))) continue;
            TBitConfidence c = confidence[BitIndex(byte, bit)];
            if (c < kDoubtfulBit) return static_cast<std::int64_t>(byte);
            if (c < least) {
                least = c;
                leastByte = static_cast<std::int64_t>(byte);
            }
        }
    }
    return leastByte;
}
