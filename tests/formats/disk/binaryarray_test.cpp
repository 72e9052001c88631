// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/disk/binaryarray.h"

#include <gtest/gtest.h>

// Bits 10 to 29 make 20 bits in 3 bytes, and indexes run from the low end of the range, not from
// zero.
TEST(BinaryArray, BitsLieFromTheLeastSignificantBitOfEachByte) {
    TBinaryArray bits(10, 29); // 20 bits in 3 bytes
    ASSERT_EQ(bits.Bytes().size(), 3u);
    bits.Set(10, true);
    bits.Set(19, true);
    bits.Set(29, true);
    // Bit 10 is the range's first bit, at byte 0 bit 0 (0x01). Bit 19 is the tenth, at byte 1 bit
    // 1 (0x02). Bit 29 is the twentieth, at byte 2 bit 3 (0x08).
    EXPECT_EQ(static_cast<unsigned char>(bits.Bytes()[0]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(bits.Bytes()[1]), 0x02);
    EXPECT_EQ(static_cast<unsigned char>(bits.Bytes()[2]), 0x08);
    bits.Set(19, false);
    EXPECT_FALSE(bits.Test(19));
    EXPECT_TRUE(bits.Test(29));
}

TEST(BinaryArray, OutsideTheRangeNothingIsSetAndNothingIsFound) {
    TBinaryArray bits(0, 7);
    bits.Set(8, true);
    bits.Set(-1, true);
    EXPECT_FALSE(bits.Test(8));
    EXPECT_EQ(bits.CountBits(true), 0);
    EXPECT_FALSE(bits.FindFirst(true).has_value());
    // A low end above the high end gives an empty array.
    TBinaryArray empty(5, 2);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_FALSE(empty.FindFirst(false).has_value());
}

TEST(BinaryArray, CountsFindsFirstAndFindsRuns) {
    TBinaryArray bits(0, 15);
    for (int i : {0, 1, 2, 5, 9})
        bits.Set(i, true);
    EXPECT_EQ(bits.CountBits(true), 5);
    EXPECT_EQ(bits.CountBits(false, 0, 5), 2);
    EXPECT_EQ(bits.CountBits(true, -4, 100), 5); // clipped to the range
    EXPECT_EQ(*bits.FindFirst(false), 3);
    EXPECT_EQ(*bits.FindFirst(true, 3), 5);
    // The clear runs are 3-4, 6-8 and 10-15, so the first run of three clear bits starts at 6 and
    // one of six starts at 10. Set bits 0-2 make a run of three.
    EXPECT_EQ(*bits.FindRun(false, 3, 0), 6);
    EXPECT_EQ(*bits.FindRun(true, 3, 0), 0);
    EXPECT_FALSE(bits.FindRun(true, 4, 0).has_value());
    EXPECT_EQ(*bits.FindRun(false, 6, 0), 10);
    EXPECT_FALSE(bits.FindRun(false, 7, 0).has_value());
}
