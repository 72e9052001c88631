// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/blocktypes.h"

#include <gtest/gtest.h>

namespace {

// Formats keep the name text and the info text apart with a '\0', and a type with a name text only
// has none. Numbers outside the table, such as 294 and -1, give an empty format.
TEST(BlockTypes, TableShape) {
    EXPECT_EQ(BlockTypeFormat(btNone), "");
    EXPECT_EQ(BlockTypeFormat(btProgramHeader),
              std::string("PROGR \"%s\"") + '\0' + "Prog:%d;  Vars:%d");
    EXPECT_EQ(BlockTypeFormat(btCodeHeader), "BYTES \"%s\" CODE %d,%d");
    EXPECT_EQ(BlockTypeFormat(btAltRegisters),
              std::string("  Registers") + '\0' +
                  "A\xB4:%2.2x  F\xB4:%2.2x  BC\xB4:%4.4x  DE\xB4:%4.4x  HL\xB4:%4.4x");
    EXPECT_EQ(BlockTypeFormat(btNirvanaWtile), "NIRVANA+ wtile");
    EXPECT_EQ(BlockTypeFormat(BlockTypeOfNumber(294)), "");
    EXPECT_EQ(BlockTypeFormat(BlockTypeOfNumber(-1)), "");
    // There are 1 + 5 + 2 + 2 + 4 + 5 = 19 types without a format.
    int withoutFormat = 0;
    for (int type = 0; type < kBlockTypeCount; ++type)
        if (!BlockTypeHasFormat(BlockTypeOfNumber(type))) ++withoutFormat;
    // 0, 76-80, 152, 153, 157, 158, 168-171, 256, 268, 269, 275, 276
    EXPECT_EQ(withoutFormat, 19);
    // Only the ends of each range are checked against UnusedTypes.
    for (int type : {0, 76, 80, 152, 153, 157, 158, 168, 171, 256, 268, 269, 275, 276})
        EXPECT_TRUE(UnusedTypes().Contains(BlockTypeOfNumber(type))) << type;
}

TEST(BlockTypes, Sets) {
    EXPECT_TRUE(FileHeaderTypes().Contains(btMgtAutostartScreenHeader));
    EXPECT_TRUE(FileHeaderTypes().Contains(btMicrodriveProgramLineHeader));
    EXPECT_FALSE(FileHeaderTypes().Contains(btNumberArrayHeader));
    EXPECT_TRUE(TapeBlockTypes().Contains(btCustomHeader));
    EXPECT_FALSE(TapeBlockTypes().Contains(btPrintHeader));
    EXPECT_FALSE(TapeBlockTypes().Contains(btPureDataAddition));
    EXPECT_TRUE(ModifiableTypes().Contains(btMetaBlock));
    EXPECT_TRUE(ModifiableTypes().Contains(btIff2));
    EXPECT_FALSE(ModifiableTypes().Contains(btBorderColour));
    EXPECT_FALSE(ModifiableTypes().Contains(btSkip));
    EXPECT_FALSE(ModifiableTypes().Contains(BlockTypeOfNumber(300)));
    EXPECT_TRUE(JoinableTypes().Contains(btDataSymbol));
    EXPECT_TRUE(ScreenDataTypes().Contains(btPixelsData));
}

TEST(BlockTypes, PictureCodesAndRamPages) {
    // Unknown names and the empty name give code 0, and "Kot" shows that a mixed-case name is
    // matched.
    EXPECT_EQ(PictureTypeCode("gif"), 1);
    EXPECT_EQ(PictureTypeCode("Kot"), 7);
    EXPECT_EQ(PictureTypeCode("TIFF"), 0);
    EXPECT_EQ(PictureTypeCode(""), 0);
    EXPECT_EQ(RamPageBlockType(0), btRamPage0);
    EXPECT_EQ(RamPageBlockType(7), btRamPage7);
    EXPECT_EQ(RamPageBlockType(8), btRamPage8);
    EXPECT_EQ(RamPageBlockType(63), btRamPage63);
    // Pages run from 0 to 63, and 64 has no block type.
    EXPECT_EQ(RamPageBlockType(64), btNone);
    for (int page = 0; page < 64; ++page) EXPECT_EQ(RamPageOfBlockType(RamPageBlockType(page)), page);
    // A type that is not a RAM page gives -1.
    EXPECT_EQ(RamPageOfBlockType(btToneSampleData), -1);
}

} // namespace
