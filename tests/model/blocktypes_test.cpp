#include "model/blocktypes.h"

#include <gtest/gtest.h>

namespace {

TEST(BlockTypes, TableShape) {
    EXPECT_EQ(BlockTypeFormat(0), "");
    EXPECT_EQ(BlockTypeFormat(1), std::string("PROGR \"%s\"") + '\0' + "Prog:%d;  Vars:%d");
    EXPECT_EQ(BlockTypeFormat(5), "BYTES \"%s\" CODE %d,%d");
    EXPECT_EQ(BlockTypeFormat(87), std::string("  Registers") + '\0' +
                                   "A\xB4:%2.2x  F\xB4:%2.2x  BC\xB4:%4.4x  DE\xB4:%4.4x  HL\xB4:%4.4x");
    EXPECT_EQ(BlockTypeFormat(293), "NIRVANA+ wtile");
    EXPECT_EQ(BlockTypeFormat(294), "");
    EXPECT_EQ(BlockTypeFormat(-1), "");
    int withoutFormat = 0;
    for (int type = 0; type < kBlockTypeCount; ++type)
        if (!BlockTypeHasFormat(type)) ++withoutFormat;
    // 0, 76-80, 152, 153, 157, 158, 168-171, 256, 268, 269, 275, 276
    EXPECT_EQ(withoutFormat, 19);
    for (int type : {0, 76, 80, 152, 153, 157, 158, 168, 171, 256, 268, 269, 275, 276})
        EXPECT_TRUE(UnusedTypes().Contains(type)) << type;
}

TEST(BlockTypes, Sets) {
    EXPECT_TRUE(FileHeaderTypes().Contains(270));
    EXPECT_TRUE(FileHeaderTypes().Contains(128));
    EXPECT_FALSE(FileHeaderTypes().Contains(3));
    EXPECT_TRUE(TapeBlockTypes().Contains(75));
    EXPECT_FALSE(TapeBlockTypes().Contains(7));
    EXPECT_FALSE(TapeBlockTypes().Contains(23));
    EXPECT_TRUE(ModifiableTypes().Contains(159));
    EXPECT_TRUE(ModifiableTypes().Contains(92));
    EXPECT_FALSE(ModifiableTypes().Contains(93));
    EXPECT_FALSE(ModifiableTypes().Contains(58));
    EXPECT_FALSE(ModifiableTypes().Contains(300));
    EXPECT_TRUE(JoinableTypes().Contains(247));
    EXPECT_TRUE(ScreenDataTypes().Contains(285));
}

TEST(BlockTypes, PictureCodesAndRamPages) {
    EXPECT_EQ(PictureTypeCode("gif"), 1);
    EXPECT_EQ(PictureTypeCode("Kot"), 7);
    EXPECT_EQ(PictureTypeCode("TIFF"), 0);
    EXPECT_EQ(PictureTypeCode(""), 0);
    EXPECT_EQ(RamPageBlockType(0), 24);
    EXPECT_EQ(RamPageBlockType(7), 31);
    EXPECT_EQ(RamPageBlockType(8), 174);
    EXPECT_EQ(RamPageBlockType(63), 229);
    EXPECT_EQ(RamPageBlockType(64), -1);
    for (int page = 0; page < 64; ++page) EXPECT_EQ(RamPageOfBlockType(RamPageBlockType(page)), page);
    EXPECT_EQ(RamPageOfBlockType(32), -1);
}

} // namespace
