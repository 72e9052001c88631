// SPDX-License-Identifier: GPL-3.0-or-later
// The block list sets apart the blocks of a recording that were repaired,
// voted or fail their checksum, each its own way; sound blocks and the blocks
// of other files look as ever.

#include "ui/blocklistmodel.h"

#include "model/blockorigin.h"
#include "model/spectrumfile.h"
#include "model/tapeheader.h"

#include <QBrush>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SoundnessMarks, RepairedVotedAndFailingRowsLookApart) {
    TSpectrumFile file;
    TByteBuffer failing = StandardTapeBlock(0xFF, TByteBuffer{1, 2, 3});
    failing.back() ^= 1;
    const TBlockSoundness statuses[] = {TBlockSoundness::Sound, TBlockSoundness::Repaired,
                                        TBlockSoundness::Voted, TBlockSoundness::Failing};
    for (TBlockSoundness status : statuses) {
        AddStandardTapeBlock(file,
                             status == TBlockSoundness::Failing
                                 ? failing
                                 : StandardTapeBlock(0xFF, TByteBuffer{4, 5}),
                             1000);
        TBlockOrigin origin;
        origin.status = status;
        if (status == TBlockSoundness::Repaired) origin.repairedBits = {{1, 6}};
        file.SetBlockOrigin(file.Count() - 1, origin);
    }
    // The same failing block, not read from a recording.
    AddStandardTapeBlock(file, failing, 1000);
    TBlockListModel model(file, nullptr);
    auto background = [&](int row, int column) {
        return model.data(model.index(row, column), Qt::BackgroundRole);
    };
    EXPECT_FALSE(background(0, 0).isValid());
    EXPECT_FALSE(background(4, 0).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    std::set<QRgb> tints;
    for (int row = 1; row <= 3; ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            ASSERT_TRUE(background(row, column).canConvert<QBrush>()) << row << ' ' << column;
        tints.insert(background(row, 0).value<QBrush>().color().rgb());
        EXPECT_FALSE(model.data(model.index(row, 2), Qt::ToolTipRole).toString().isEmpty());
    }
    EXPECT_EQ(tints.size(), 3u);
    EXPECT_TRUE(model.data(model.index(1, 1), Qt::ToolTipRole).toString().contains("1.6"));
}

} // namespace
