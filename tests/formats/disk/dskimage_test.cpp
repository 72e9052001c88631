// SPDX-License-Identifier: GPL-3.0-or-later
// The image interface of a +3 disk as the disk browser sees it: units,
// directory slots and their descriptions, geometry figures.

#include "dsktestutil.h"
#include "formats/disk/dskimage.h"

#include <gtest/gtest.h>

using namespace dsktest;

// A single-sided default disk with two files, A.BIN (3 units) and B in user area 4 (1 unit).
TEST(DskImageInterface, UnitsSlotsAndDescriptionsAgreeWithTheImageData) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "A.BIN", Pattern(2500, 1));
    AddHeaderless(list, "B", Pattern(100, 2), 4);
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    const auto& image = dynamic_cast<const TDSKImage&>(*file.DiskImage());

    EXPECT_EQ(image.LoadedText(), "DSK-image loaded");
    // 40 tracks of 9 sectors of 512 bytes is 184320 bytes, which is 180 units of 1K.
    EXPECT_EQ(image.Capacity(), 40 * 9 * 512);
    EXPECT_EQ(image.TotalBlocks(), 180);
    EXPECT_EQ(image.ReservedSize(rskShown), 4608);
    EXPECT_EQ(image.ReservedSize(rskWithDirectory), 4608 + 2048);
    // The 2048-byte directory fills units 0 and 1, so A.BIN gets units 2 to 4 and B gets unit 5.
    EXPECT_EQ(image.ReservedBlocks(), 2);
    EXPECT_EQ(image.DirectoryEntries(), 64);
    EXPECT_EQ(image.DirectorySections().at(0).start, 4608);

    std::vector<std::uint8_t> data = image.GetImageData();
    std::vector<std::uint8_t> unit;
    // After the 4608-byte reserved track, 179712 bytes remain, room for 175 whole units numbered 0
    // to 174. So 174 reads, while 175 and -1 are refused.
    for (int block : {0, 2, 3, 174}) {
        ASSERT_TRUE(image.GetBlock(block, unit)) << block;
        auto start = data.begin() + image.BlockOffset(block);
        EXPECT_EQ(unit, std::vector<std::uint8_t>(start, start + 1024)) << block;
    }
    EXPECT_FALSE(image.GetBlock(175, unit));
    EXPECT_FALSE(image.GetBlock(-1, unit));

    std::vector<std::uint8_t> directory = image.GetDirectoryData();
    ASSERT_EQ(directory.size(), 2048u);
    EXPECT_EQ(image.SlotState(0), dssComplete);
    EXPECT_EQ(image.SlotState(1), dssComplete);
    EXPECT_EQ(image.SlotState(2), dssFree);
    EXPECT_EQ(image.UsedSlotCount(), 2);
    // A.BIN's 2500 bytes take 3 units and B's 100 bytes take 1, giving 4 units of 1024 bytes.
    EXPECT_EQ(image.FilesSize(1024), 4 * 1024);

    TDirectoryEntryDescription first = image.DescribeEntry(directory, 0);
    EXPECT_EQ(first.text, std::string("A.BIN\0\2\0\0\0\3\0\0\0\4\0\0\0", 18));
    EXPECT_EQ(first.extent, 0);
    EXPECT_TRUE(first.live);
    EXPECT_FALSE(image.DescribeEntry(directory, 2).live);
    // A slot past the 64 entries yields empty text.
    EXPECT_TRUE(image.DescribeEntry(directory, 64).text.empty());
    // A 100-byte span yields empty text even for slot 0, whose 32 bytes lie inside it.
    EXPECT_TRUE(image.DescribeEntry(std::span(directory).first(100), 0).text.empty());
    EXPECT_EQ(image.Item(1)->Blocks(), std::vector<int>{5});
}
