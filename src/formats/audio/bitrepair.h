// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Repairing a tape block whose checksum fails, on the evidence of the signal.
// The XOR of all the bytes of a sound block (flag to checksum) is 0, so the
// bits set in it show which bit columns are wrong, but not in which byte.
// A column is repaired only when one of its bits is clearly the least certain
// of the column (by a margin over the next) and doubtful in itself, and the
// block holds no doubtful bit that the repair leaves alone: one doubtful bit
// in a column the checksum says is right could hide two errors.

#include "model/blockorigin.h"
#include "model/spectrumfile.h"

#include <span>
#include <vector>

// How far a bit's pulses were from the decision between 0 and 1: 0 at the
// decision, 1 where the bits of its value lie on average.
using TBitConfidence = float;

// A bit less certain than this is doubtful.
inline constexpr TBitConfidence kDoubtfulBit = 0.5f;
// The least certain bit of a column is the wrong one only when the next least
// certain is at least this much more certain.
inline constexpr TBitConfidence kRepairMargin = 0.3f;
// More wrong columns than this are damage, not a bit or two gone astray.
inline constexpr int kMostRepairedBits = 2;

struct TBitRepair {
    bool repaired = false;
    std::vector<TRepairedBit> bits; // the bits flipped, in order
};

// bytes: the block as on tape; confidence: one per bit, eight per byte, the
// first bit of a byte (bit 7) first. Flips the bits when the evidence holds
// and the checksum holds after; otherwise leaves bytes as they are.
TBitRepair RepairByConfidence(TByteBuffer& bytes, std::span<const TBitConfidence> confidence);

// The first byte holding a doubtful bit in a wrong column (or, failing that,
// the least certain bit of a wrong column), where a block whose checksum fails
// most likely went wrong; -1 when the checksum holds.
std::int64_t FirstSuspectByte(std::span<const std::uint8_t> bytes,
                              std::span<const TBitConfidence> confidence);
