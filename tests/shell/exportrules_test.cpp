// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/exportrules.h"
#include "shell/visualblocks.h"

#include "formats/picture/blockpicture.h"
#include "formats/picture/kolformat.h"
#include "formats/picture/pngwriter.h"
#include "formats/picture/ulapalette.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

namespace {

// Walks ExportKinds() in its own order and keeps each kind's file type that CanExportBlockAs
// accepts for the row, so every expected vector below lists types in that order, with ftBin first.
std::vector<int> Offered(const TSpectrumFile& file, int row) {
    std::vector<int> types;
    for (const TExportKind& kind : ExportKinds())
        if (CanExportBlockAs(file, row, kind.fileType)) types.push_back(kind.fileType);
    return types;
}

TEST(ExportRules, WhatTheMenuOffers) {
    TSpectrumFile file;
    // A 6912-byte standard block is treated as a screen: it is offered as raw bytes, as SCR and as
    // drawn pictures.
    file.AddDataBlock(btStandardData, false, TByteBuffer(6912, 0), -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer(6913, 0), -1);
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"x", "png"});
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"x", "Kot"});
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"x", "TIFF"});
    file.AddItem(btFileType, false, {"x"});
    file.AddDataBlock(btCustomData, false, TByteBuffer(10, 0), -1, {"PNG"});

    // A screen: its bytes, and its drawn picture as every picture kind but a map.
    EXPECT_EQ(Offered(file, 0),
              (std::vector<int>{ftBin, ftScr, ftJpg, ftGif, ftPng, ftBmp, ftKol}));
    // One byte over the screen size, the block is no longer a screen and only its raw bytes are
    // offered.
    EXPECT_EQ(Offered(file, 1), (std::vector<int>{ftBin}));
    // The lower-case "png" format text still matches the PNG kind, so a picture block is offered
    // as its stored format plus raw bytes.
    EXPECT_EQ(Offered(file, 2), (std::vector<int>{ftBin, ftPng}));
    EXPECT_EQ(Offered(file, 3), (std::vector<int>{ftBin, ftKot}));
    // "TIFF" matches no export kind, so only the raw bytes remain.
    EXPECT_EQ(Offered(file, 4), (std::vector<int>{ftBin}));
    // The file-type item carries no data, so not even raw bytes are offered.
    EXPECT_EQ(Offered(file, 5), std::vector<int>{});
    // The "PNG" text on custom data adds nothing; a format text counts only on picture-data blocks
    // here.
    EXPECT_EQ(Offered(file, 6), (std::vector<int>{ftBin}));
    // A row before the first one offers nothing rather than failing.
    EXPECT_EQ(Offered(file, -1), std::vector<int>{});
    // The kind found for a file type carries its menu action name; a type with no export kind,
    // such as TAP, gives nullptr.
    EXPECT_EQ(ExportKindOfFileType(ftGif)->action, std::string("ExportAsGIFAction"));
    EXPECT_EQ(ExportKindOfFileType(ftTap), nullptr);
}

TEST(ExportRules, ScreensOfEveryDrawnKindAndWhatIsNotOne) {
    TSpectrumFile file;
    file.AddDataBlock(btTimexHiColourScreen, false, TByteBuffer(12288, 0x0A), -1);
    file.AddDataBlock(btTimexHiColourScreenMlt, false, TByteBuffer(12288, 0x0A), -1);
    file.AddDataBlock(btPixelsData, false, TByteBuffer(6144, 0x55), -1);
    file.AddDataBlock(btIfliScreen, false, TByteBuffer(9216, 0), -1);        // not drawn
    file.AddDataBlock(btTimexHiResScreen, false, TByteBuffer(12289, 0), -1); // not drawn
    file.AddDataBlock(btFragmentData, false, TByteBuffer(6912, 0), -1);      // no screen type
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1);
    file.SetBlockExpand(6, 6912); // drawn as the preview draws it: expanded
    // Unlike a 6912-byte standard screen, these drawn rows get no ftScr, only the raw bytes and
    // the picture kinds.
    const std::vector<int> drawn = {ftBin, ftJpg, ftGif, ftPng, ftBmp, ftKol};
    EXPECT_EQ(Offered(file, 0), drawn);
    EXPECT_EQ(Offered(file, 1), drawn);
    EXPECT_EQ(Offered(file, 2), drawn);
    EXPECT_EQ(Offered(file, 3), (std::vector<int>{ftBin}));
    EXPECT_EQ(Offered(file, 4), (std::vector<int>{ftBin}));
    // A 6912-byte fragment is offered as SCR bytes but not as a drawn picture.
    EXPECT_EQ(Offered(file, 5), (std::vector<int>{ftBin, ftScr}));
    EXPECT_EQ(Offered(file, 6), drawn);
    // ExportsDrawnScreen must agree with the menu: true exactly for the rows offered drawn kinds,
    // here 0, 1, 2 and 6.
    for (int row = 0; row < file.Count(); ++row)
        EXPECT_EQ(ExportsDrawnScreen(file, row, ftPng), row <= 2 || row == 6) << row;
}

TEST(ExportRules, WhatAnExportWrites) {
    // The shared palette colours both BlockPicture and DrawKolPicture, so it is reset first so
    // that a palette left by another test cannot change the pictures compared here.
    SharedPalette().ResetToDefault();
    TByteBuffer screen(6912);
    // A varied pattern, so that a wrong byte shows up in the pictures; for example i = 7 gives 217
    // + 1 = 218.
    for (std::size_t i = 0; i < screen.size(); ++i)
        screen[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    TByteBuffer palette(64);
    // Palette bytes fall by 3 from 255, so entry 63 is 66, and every entry differs.
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint8_t>(255 - i * 3);
    TSpectrumFile file;
    file.AddDataBlock(btScreenSection, false, screen, -1);
    file.AddDataBlock(btUlaPlusPalette, false, palette, -1);
    // The PNG signature followed by three stray bytes: not a whole image, so an export that
    // re-encoded it could not return it unchanged.
    const TByteBuffer png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    file.AddDataBlock(btPictureData, false, png, -1, {"PNG-picture", "PNG"});

    // Stored bytes unchanged.
    EXPECT_EQ(ExportBlockBytes(file, 0, ftScr).bytes, screen);
    EXPECT_EQ(ExportBlockBytes(file, 0, ftBin).bytes, screen);
    // A picture block exported as its own format gives back its stored bytes, not a re-encoding.
    EXPECT_EQ(ExportBlockBytes(file, 2, ftPng).bytes, png);
    // The drawn screen, coloured by the palette block after it as the preview shows it.
    std::optional<TRgbaImage> drawn = BlockPicture(file, 0);
    ASSERT_TRUE(drawn);
    // The expected PNG is made from the same BlockPicture, so the export must draw and encode
    // exactly the way the preview does.
    std::optional<std::vector<std::uint8_t>> encoded = EncodePng(*drawn);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(ExportBlockBytes(file, 0, ftPng).bytes,
              TByteBuffer(encoded->begin(), encoded->end()));
    // For GIF, BMP and JPG, only the presence of output is checked, not its bytes.
    for (TFileTypeId type : {ftGif, ftBmp, ftJpg})
        EXPECT_TRUE(ExportBlockBytes(file, 0, type).bytes) << type;
    // KOL text of the screen and its palette: drawn again it is the same picture.
    std::optional<TByteBuffer> kol = ExportBlockBytes(file, 0, ftKol).bytes;
    ASSERT_TRUE(kol);
    TRgbaImage kolPicture;
    // Drawing the KOL text again with the shared colours must succeed; matching pixels show that
    // the text holds the palette as well as the screen.
    ASSERT_EQ(DrawKolPicture(*kol, SharedPalette().Colors(), kolPicture), TKolResult::Ok);
    EXPECT_EQ(kolPicture.pixels, drawn->pixels);

    // Kinds not offered write nothing and say so.
    TExportOutput refused = ExportBlockBytes(file, 2, ftGif);
    EXPECT_FALSE(refused.bytes);
    EXPECT_FALSE(refused.message.empty());
    // The palette block is not a drawn screen, so no PNG is produced from it.
    EXPECT_FALSE(ExportBlockBytes(file, 1, ftPng).bytes);
    // Row 7 lies past the three rows, so nothing is written.
    EXPECT_FALSE(ExportBlockBytes(file, 7, ftBin).bytes);
}

TEST(VisualBlocks, WhichBlocksArePictures) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer(6912, 0), -1, {});
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1, {});
    file.AddDataBlock(btPictureData, false, TByteBuffer(10, 0), -1, {"pic", "PNG"});
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1, {});
    file.SetBlockExpand(3, 6912);
    // Without extra types, only screens count: the 6912-byte block and the block expanded to 6912;
    // picture blocks count only when their type is passed.
    EXPECT_EQ(VisualBlockIndices(file, {}), (std::vector<int>{0, 3}));
    EXPECT_EQ(VisualBlockIndices(file, {btPictureData}), (std::vector<int>{0, 2, 3}));
    // The caption numbers rows from 1 in four digits, so row 2 shows as "0003", followed by the
    // block's type name.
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
    // With a type set, a screen or a block of a listed type is accepted, but a plain 100-byte
    // block is not.
    EXPECT_TRUE(IsAcceptableBlock(file, 0, {btPictureData}));
    EXPECT_FALSE(IsAcceptableBlock(file, 1, {btPictureData}));
    EXPECT_TRUE(IsAcceptableBlock(file, 2, {btPictureData}));
    // An empty set accepts any existing row, yet a row past the end is still refused.
    EXPECT_TRUE(IsAcceptableBlock(file, 1, {}));
    EXPECT_FALSE(IsAcceptableBlock(file, 3, {}));
}

TEST(VisualBlocks, SizesAndOffsets) {
    // Sizes grow with the scale: 120 × 96 icons and 16 × 20 spacing at 1, so 1.5 gives 180 × 144
    // and 24 × 30, and 2 gives 240 wide.
    TVisualViewSizes medium = SelectDialogViewSizes(1.5);
    EXPECT_EQ(medium.iconWidth, 180);
    EXPECT_EQ(medium.iconHeight, 144);
    EXPECT_EQ(medium.spacingWidth, 24);
    EXPECT_EQ(medium.spacingHeight, 30);
    EXPECT_EQ(SelectDialogViewSizes(2).iconWidth, 240);
    // The offset is half the spare room, rounded down: (120 − 100) / 2 = 10 and (96 − 50) / 2 =
    // 23.
    TCellOffset centred = CentredOffset(120, 96, 100, 50);
    EXPECT_EQ(centred.x, 10);
    EXPECT_EQ(centred.y, 23);
    // A picture larger than its cell gets offset 0, never a negative one.
    TCellOffset large = CentredOffset(120, 96, 300, 200);
    EXPECT_EQ(large.x, 0);
    EXPECT_EQ(large.y, 0);
}

TEST(ProgressState, PercentAndStop) {
    TProgressState progress;
    // A total of 0 still gives a caption, at 0 %, rather than dividing by zero.
    progress.Start(0, false);
    EXPECT_EQ(progress.Caption("Tapeloom", 0), "Tapeloom (0 %)");
    progress.Start(200, true);
    // 50 out of 200 is 25 %.
    EXPECT_EQ(progress.Percent(50), 25);
    EXPECT_TRUE(progress.StopAllowed());
    progress.RequestStop();
    EXPECT_TRUE(progress.Stopped());
    progress.Start(10, false);
    EXPECT_FALSE(progress.Stopped()) << "Start clears the stop flag";
}

} // namespace
