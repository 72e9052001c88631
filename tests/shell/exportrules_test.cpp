#include "shell/exportrules.h"
#include "shell/visualblocks.h"

#include "model/filetypes.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> Offered(const TSpectrumFile& file, int row) {
    std::vector<int> types;
    for (const TExportKind& kind : ExportKinds())
        if (CanExportBlockAs(file, row, kind.fileType)) types.push_back(kind.fileType);
    return types;
}

TEST(ExportRules, WhatTheMenuOffers) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer(6912, 0), -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer(6913, 0), -1);
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"x", "png"});
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"x", "Kot"});
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"x", "TIFF"});
    file.AddItem(btFileType, false, {"x"});
    file.AddDataBlock(btCustomData, false, TByteBuffer(10, 0), -1, {"PNG"});

    EXPECT_EQ(Offered(file, 0), (std::vector<int>{ftBin, ftScr}));
    EXPECT_EQ(Offered(file, 1), (std::vector<int>{ftBin}));
    EXPECT_EQ(Offered(file, 2), (std::vector<int>{ftBin, ftPng}));
    EXPECT_EQ(Offered(file, 3), (std::vector<int>{ftBin, ftKot}));
    EXPECT_EQ(Offered(file, 4), (std::vector<int>{ftBin}));
    EXPECT_EQ(Offered(file, 5), std::vector<int>{});
    EXPECT_EQ(Offered(file, 6), (std::vector<int>{ftBin}));
    EXPECT_EQ(Offered(file, -1), std::vector<int>{});
    EXPECT_EQ(ExportKindOfFileType(ftGif)->action, std::string("ExportAsGIFAction"));
    EXPECT_EQ(ExportKindOfFileType(ftTap), nullptr);
}

TEST(VisualBlocks, WhichBlocksArePictures) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer(6912, 0), -1, {});
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1, {});
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"pic", "PNG"});
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1, {});
    file.SetBlockExpand(3, 6912);
    EXPECT_EQ(VisualBlockIndices(file, {}), (std::vector<int>{0, 3}));
    EXPECT_EQ(VisualBlockIndices(file, {btPictureData}), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(VisualItemCaption(file, 2), "0003   Picture data");
    TSpectrumFile none;
    none.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1, {});
    EXPECT_TRUE(VisualBlockIndices(none, {btPictureData}).empty());
}

TEST(VisualBlocks, AcceptableRows) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer(6912, 0), -1, {});
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1, {});
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"pic", "PNG"});
    EXPECT_TRUE(IsAcceptableBlock(file, 0, {btPictureData}));
    EXPECT_FALSE(IsAcceptableBlock(file, 1, {btPictureData}));
    EXPECT_TRUE(IsAcceptableBlock(file, 2, {btPictureData}));
    EXPECT_TRUE(IsAcceptableBlock(file, 1, {}));
    EXPECT_FALSE(IsAcceptableBlock(file, 3, {}));
}

TEST(VisualBlocks, SizesAndOffsets) {
    TVisualViewSizes medium = SelectDialogViewSizes(1.5);
    EXPECT_EQ(medium.iconWidth, 180);
    EXPECT_EQ(medium.iconHeight, 144);
    EXPECT_EQ(medium.spacingWidth, 24);
    EXPECT_EQ(medium.spacingHeight, 30);
    EXPECT_EQ(SelectDialogViewSizes(2).iconWidth, 240);
    TCellOffset centred = CentredOffset(120, 96, 100, 50);
    EXPECT_EQ(centred.x, 10);
    EXPECT_EQ(centred.y, 23);
    TCellOffset large = CentredOffset(120, 96, 300, 200);
    EXPECT_EQ(large.x, 0);
    EXPECT_EQ(large.y, 0);
}

TEST(ProgressState, PercentAndStop) {
    TProgressState progress;
    progress.Start(0, false);
    EXPECT_EQ(progress.Caption("Tapeloom", 0), "Tapeloom (0 %)");
    progress.Start(200, true);
    EXPECT_EQ(progress.Percent(50), 25);
    EXPECT_TRUE(progress.StopAllowed());
    progress.RequestStop();
    EXPECT_TRUE(progress.Stopped());
    progress.Start(10, false);
    EXPECT_FALSE(progress.Stopped()) << "Start clears the stop flag";
}

} // namespace
