// SPDX-License-Identifier: GPL-3.0-or-later
// The note on a block read from a recording: it rides with the block's bytes
// (copies and undo images keep it, an edit of the data drops it), costs the
// blocks without one nothing, and decides the block's status.

#include "model/blockorigin.h"

#include "model/spectrumfile.h"
#include "model/tapeheader.h"

#include <gtest/gtest.h>

namespace {

TBlockOrigin RepairedOrigin() {
    TBlockOrigin origin;
    origin.status = TBlockSoundness::Repaired;
    origin.repairedBits = {{3, 7}, {12, 0}};
    origin.sampleRate = 44100;
    origin.pilot = {100, 199};
    origin.sync = {200, 209};
    origin.data = {210, 999};
    return origin;
}

TEST(BlockOrigin, RidesWithTheBytesAndGoesWithAnEdit) {
    TSpectrumFile file;
    AddStandardTapeBlock(file, StandardTapeBlock(0xFF, TByteBuffer{1, 2, 3, 4}), 1000);
    AddStandardTapeBlock(file, StandardTapeBlock(0xFF, TByteBuffer{5, 6}), 1000);
    EXPECT_EQ(file.GetBlockOrigin(0), nullptr);
    EXPECT_EQ(BlockSoundness(file, 0), TBlockSoundness::Sound);
    file.SetModified(false);
    file.SetBlockOrigin(0, RepairedOrigin());
    EXPECT_FALSE(file.Modified());
    ASSERT_NE(file.GetBlockOrigin(0), nullptr);
    EXPECT_EQ(file.GetBlockOrigin(0)->repairedBits, RepairedOrigin().repairedBits);
    EXPECT_EQ(BlockSoundness(file, 0), TBlockSoundness::Repaired);
    EXPECT_EQ(BlockSoundness(file, 1), TBlockSoundness::Sound);
    EXPECT_EQ(file.GetBlockDataCopy(0), (TByteBuffer{1, 2, 3, 4}));
    EXPECT_EQ(file.GetBlockOrigin(5), nullptr);

    // An undo image and a copy into another list keep it.
    auto image = file.TakeImage();
    file.DeleteBlock(0);
    EXPECT_EQ(file.GetBlockOrigin(0), nullptr);
    file.RestoreImage(*image);
    ASSERT_NE(file.GetBlockOrigin(0), nullptr);
    TSpectrumFile other;
    AddStandardTapeBlock(other, StandardTapeBlock(0xFF, TByteBuffer{7}), 1000);
    file.CopyBlockTo(other, 0, 0);
    ASSERT_NE(other.GetBlockOrigin(0), nullptr);
    EXPECT_EQ(other.GetBlockOrigin(0)->status, TBlockSoundness::Repaired);

    // New data is no longer what the recording gave.
    file.SetBlockData(0, TByteBuffer{9, 9, 9, 9});
    EXPECT_EQ(file.GetBlockOrigin(0), nullptr);
}

TEST(BlockOrigin, AFailingChecksumWithoutOriginIsFailing) {
    TSpectrumFile file;
    TByteBuffer bad = StandardTapeBlock(0xFF, TByteBuffer{1, 2, 3});
    bad.back() ^= 1;
    AddStandardTapeBlock(file, bad, 1000);
    EXPECT_EQ(BlockSoundness(file, 0), TBlockSoundness::Failing);
}

TEST(BlockOrigin, BlocksStayTheirSizeAndTextsAreStable) {
    // The note is reached through the bytes: a block holds nothing more.
    EXPECT_LE(sizeof(TSpectrumBlock), 64u);
    EXPECT_EQ(SoundnessName(TBlockSoundness::Sound), "sound");
    EXPECT_EQ(SoundnessName(TBlockSoundness::Repaired), "repaired");
    EXPECT_EQ(SoundnessName(TBlockSoundness::Voted), "voted");
    EXPECT_EQ(SoundnessName(TBlockSoundness::Failing), "failing");
    EXPECT_EQ(RepairedBitsText(RepairedOrigin().repairedBits), "3.7,12.0");
}

} // namespace
