// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's picture tools: View > Pictures shows every screen and
// picture block as the preview draws it and selects a block on a double
// click; Tools > Edit palette edits a selected ULA Plus palette block in the
// palette editor as one undo step.

#include "formats/picture/blockpicture.h"
#include "formats/picture/ulapalette.h"
#include "mainwindowfixture.h"
#include "shell/fileio.h"
#include "ui/paletteeditorform.h"
#include "ui/picturesform.h"
#include "ui/qtpicturedecoder.h"

#include <QAction>
#include <QBuffer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TByteBuffer Screen(std::uint32_t seed, std::size_t size = 6912) {
    TByteBuffer bytes(size);
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

TByteBuffer PngOf(const QImage& image) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return TByteBuffer(encoded.begin(), encoded.end());
}

class PictureTools : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        SharedPalette().ResetToDefault();
        window->Start({});
    }
    // A list of a standard screen, a code block, a ULAplus screen with its
    // palette, a PNG picture and a BASIC-sized block that is no picture.
    void FillList() {
        TSpectrumFile& file = File();
        file.AddDataBlock(btScreenSection, false, Screen(1), -1);
        file.AddDataBlock(btStandardData, false, TByteBuffer(100, 7), -1);
        file.AddDataBlock(btScreenSection, false, Screen(2), -1);
        file.AddDataBlock(btUlaPlusPalette, false, Screen(3, 64), -1);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(10, 200, 30));
        file.AddDataBlock(btPictureData, false, PngOf(picture), -1, {"PNG-picture", "PNG"});
        file.AddDataBlock(btStandardData, false, TByteBuffer(6913, 1), -1);
        file.SetModified(false);
        window->setbuttonstates();
    }
    std::vector<int> Selected() const { return window->CurrentSelection().Rows(); }
};

TEST_F(PictureTools, PicturesShowsEveryPictureAsThePreviewDrawsIt) {
    FillList();
    QAction* pictures = window->Action("ShowPicturesAction");
    ASSERT_NE(pictures, nullptr);
    EXPECT_TRUE(pictures->isEnabled());
    pictures->trigger();
    TPicturesForm& form = window->PicturesForm();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pictures"));
    ASSERT_EQ(form.ItemCount(), 3);
    EXPECT_EQ(form.BlockIndexOfItem(0), 0);
    EXPECT_EQ(form.BlockIndexOfItem(1), 2);
    EXPECT_EQ(form.BlockIndexOfItem(2), 4);
    EXPECT_FALSE(form.EmptyNote()->isVisibleTo(&form));

    // A screen fills its cell 1:1: the cell is the preview's picture.
    for (int item : {0, 1}) {
        TRgbaImage drawn;
        ASSERT_TRUE(RenderBlockPicture(drawn, File(), form.BlockIndexOfItem(item), true));
        EXPECT_EQ(form.ItemPicture(item).convertToFormat(QImage::Format_RGB32),
                  ToQImage(drawn).convertToFormat(QImage::Format_RGB32))
            << item;
    }
    // The second screen takes the colours of the palette block after it.
    EXPECT_NE(form.ItemPicture(0), form.ItemPicture(1));
    // A small picture is enlarged by a whole factor (6 for 40 x 30 in 256 x 192), centred.
    QImage small = form.ItemPicture(2);
    EXPECT_EQ(small.pixelColor(128, 96), QColor(10, 200, 30));
    EXPECT_EQ(small.pixelColor(8, 6), QColor(10, 200, 30));
    EXPECT_NE(small.pixelColor(7, 5), QColor(10, 200, 30));

    // A double click (activation) selects the block in the list.
    QModelIndex second = form.View()->model()->index(1, 0);
    emit form.View()->activated(second);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    emit form.View()->activated(form.View()->model()->index(2, 0));
    EXPECT_EQ(Selected(), std::vector<int>{4});

    // The gallery follows the list: a deleted screen goes, an undo brings it back.
    window->ApplySelection(TBlockSelection{0});
    window->Action("EditDeleteAction")->trigger();
    ASSERT_EQ(form.ItemCount(), 2);
    EXPECT_EQ(form.BlockIndexOfItem(0), 1);
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(form.ItemCount(), 3);
    form.close();
}

TEST_F(PictureTools, PicturesOfAListWithoutPicturesSaysSo) {
    File().AddDataBlock(btStandardData, false, TByteBuffer(100, 7), -1);
    File().SetModified(false);
    window->Action("ShowPicturesAction")->trigger();
    TPicturesForm& form = window->PicturesForm();
    EXPECT_EQ(form.ItemCount(), 0);
    EXPECT_TRUE(form.EmptyNote()->isVisible());
    EXPECT_FALSE(form.View()->isVisible());
    form.close();
}

TEST_F(PictureTools, EditPaletteChangesTheSelectedPaletteBlockAsOneUndoStep) {
    FillList();
    const TByteBuffer original = File().GetBlockDataCopy(3);
    QAction* editPalette = window->Action("EditPaletteAction");
    ASSERT_NE(editPalette, nullptr);
    window->ApplySelection(TBlockSelection{2});
    window->setbuttonstates();
    EXPECT_FALSE(editPalette->isEnabled()) << "a screen is no palette";
    window->ApplySelection(TBlockSelection{3});
    window->setbuttonstates();
    ASSERT_TRUE(editPalette->isEnabled());

    // The editor opens on the block's colours; Cancel after a change keeps them.
    bool seen = false;
    WhenShown<TPaletteEditorForm>(
        [&](TPaletteEditorForm& form) {
            EXPECT_EQ(form.Session().EntryByte(0), original[0]);
            form.RedEdit()->setValue((form.RedEdit()->value() + 1) % 8);
            form.CancelButton()->click();
        },
        &seen);
    editPalette->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(File().GetBlockDataCopy(3), original);
    EXPECT_FALSE(File().Modified());

    // OK after a change: entry 0 takes the new red part, one undo step.
    std::uint8_t edited = 0;
    WhenShown<TPaletteEditorForm>(
        [&](TPaletteEditorForm& form) {
            form.RedEdit()->setValue((form.RedEdit()->value() + 1) % 8);
            edited = form.Session().EntryByte(0);
            form.OkButton()->click();
        },
        &seen);
    editPalette->trigger();
    EXPECT_TRUE(seen);
    TByteBuffer changed = File().GetBlockDataCopy(3);
    EXPECT_NE(changed, original);
    EXPECT_EQ(changed[0], edited);
    EXPECT_TRUE(std::equal(changed.begin() + 1, changed.end(), original.begin() + 1));
    EXPECT_TRUE(File().Modified());
    EXPECT_EQ(Selected(), std::vector<int>{3});
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().GetBlockDataCopy(3), original);
    // The shared palette is as it was before the editor opened.
    EXPECT_TRUE(SharedPalette().IsDefault());
}

} // namespace
