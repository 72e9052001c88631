// SPDX-License-Identifier: GPL-3.0-or-later
// Picture blocks decoded by Qt, the thumbnail view, the block selection
// dialog and the progress window, driven offscreen.

#include "formats/picture/blockpicture.h"
#include "model/spectrumfile.h"
#include "ui/progressbarform.h"
#include "ui/qtpicturedecoder.h"
#include "ui/selectblockform.h"
#include "ui/visualblocksview.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds a 6912-byte screen whose 6144 bitmap bytes are all 0xFF, so every pixel is ink. Its 768
// attribute bytes all hold the given attribute, so the whole screen shows the one ink colour of
// that attribute.
TByteBuffer InkScreen(std::uint8_t attribute) {
    TByteBuffer screen(6912, 0xFF);
    std::fill(screen.begin() + 6144, screen.end(), attribute);
    return screen;
}

// Encodes the image in memory in the named Qt format and returns the bytes as a block payload. If
// Qt cannot write the format, the expectation fails and names the format.
TByteBuffer Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return TByteBuffer(bytes.begin(), bytes.end());
}

// Each case stores the same 5 x 3 picture as one picture block, with the case's word as the
// block's second description, and decodes it. JPG is lossy, so only its size is checked. PNG and
// BMP must give back both colours exactly.
TEST(QtPictureDecoder, PictureBlocksOfEveryReader) {
    InstallQtPictureDecoder();
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    // The one red pixel sits in the bottom-right corner, so a decode that flips or shifts the
    // picture shows up at At(4, 2).
    image.setPixelColor(4, 2, QColor(250, 0, 0));
    struct Case {
        const char* format;
        const char* word;
        bool exact;
    };
    for (const Case& c :
         {Case{"png", "PNG", true}, Case{"bmp", "bmp", true}, Case{"jpg", "JPG", false}}) {
        TSpectrumFile file;
        file.AddDataBlock(btPictureData, false, Encoded(image, c.format), -1, {"p", c.word});
        TRgbaImage picture;
        ASSERT_TRUE(RenderBlockPicture(picture, file, 0, true)) << c.format;
        EXPECT_EQ(picture.width, 5);
        EXPECT_EQ(picture.height, 3);
        if (c.exact) {
            // Decoded pixels come back packed with kOpaque or-ed in, so colour and alpha must both
            // match.
            EXPECT_EQ(picture.At(0, 0), PackRgb(10, 200, 30) | kOpaque) << c.format;
            EXPECT_EQ(picture.At(4, 2), PackRgb(250, 0, 0) | kOpaque) << c.format;
        }
    }
    // Qt writes no GIF files: a 3x2 GIF of the same colours made with ImageMagick.
    const TByteBuffer gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0,
                             0x00, 0x00, 0xfa, 0x00, 0x00, 0x0a, 0xc8, 0x1e, 0x21, 0xf9, 0x04,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03,
                             0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x8c, 0x0d, 0x05, 0x00, 0x3b};
    TSpectrumFile gifFile;
    gifFile.AddDataBlock(btPictureData, false, gif, -1, {"GIF-picture", "GIF"});
    TRgbaImage gifPicture;
    // The GIF is checked against the same two colours at opposite corners as the pictures above.
    ASSERT_TRUE(RenderBlockPicture(gifPicture, gifFile, 0, true));
    EXPECT_EQ(gifPicture.width, 3);
    EXPECT_EQ(gifPicture.At(0, 0), PackRgb(10, 200, 30) | kOpaque);
    EXPECT_EQ(gifPicture.At(2, 1), PackRgb(250, 0, 0) | kOpaque);

    // Garbage, a one-pixel picture and a header claiming a huge picture draw nothing.
    TSpectrumFile file;
    file.AddDataBlock(btPictureData, false, TByteBuffer{1, 2, 3, 4}, -1, {"p", "PNG"});
    file.AddDataBlock(btPictureData, false, Encoded(QImage(1, 8, QImage::Format_RGB32), "png"), -1,
                      {"p", "PNG"});
    TByteBuffer huge = Encoded(image, "png");
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type.
    // Byte 16 is therefore the top byte of the width, and 0x7F there turns width 5 into the value
    // noted.
    huge[16] = 0x7F; // IHDR width 0x7F000005
    file.AddDataBlock(btPictureData, false, huge, -1, {"p", "PNG"});
    // Blocks 0 to 2 are the three bad blocks in the order they were added; each must make
    // RenderBlockPicture return false.
    for (int i = 0; i < 3; ++i) {
        TRgbaImage picture;
        EXPECT_FALSE(RenderBlockPicture(picture, file, i, true)) << i;
    }
}

// Returns a list that the caller must delete (both callers hold it in a unique_ptr). Index 0 is a
// file-type item, 1 a 6912-byte data block showing blue, 2 a 100-byte data block and 3 a screen
// block showing green.
TSpectrumFile* SampleFile() {
    auto* file = new TSpectrumFile;
    file->AddItem(btFileType, false, {"x"});
    file->AddDataBlock(btStandardData, false, InkScreen(0x01), -1); // blue
    file->AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1);
    file->AddDataBlock(btScreenSection, false, InkScreen(0x04), -1); // green
    return file;
}

// QRect's right() and bottom() are inclusive, hence the <= bounds; only exact colour matches
// count.
int CountColour(const QImage& image, QRect area, QColor colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) ++count;
    return count;
}

TEST(TVisualBlocksView, ThumbnailsOfVisualBlocks) {
    std::unique_ptr<TSpectrumFile> file(SampleFile());
    TVisualBlocksView view;
    view.resize(600, 300);
    EXPECT_EQ(view.ItemCount(), 0);
    view.SetSpectrumFile(file.get());
    // By default the 6912-byte data block and the screen block are visual, so there are two items,
    // and item 1 is block 3. Naming btStandardData adds the 100-byte block, giving three. An empty
    // set returns to the two.
    EXPECT_EQ(view.ItemCount(), 2);
    EXPECT_EQ(view.BlockIndexOfItem(1), 3);
    view.SetVisualTypes({btStandardData});
    EXPECT_EQ(view.ItemCount(), 3);
    view.SetVisualTypes({});
    view.show();
    QApplication::processEvents();
    // The grab comes after processEvents so that the thumbnails have been painted. visualRect
    // gives each item's cell in viewport coordinates, so each count looks only inside one cell.
    QImage shot = view.viewport()->grab().toImage();
    QRect first = view.visualRect(view.model()->index(0, 0));
    QRect second = view.visualRect(view.model()->index(1, 0));
    ASSERT_TRUE(first.isValid());
    // A solid screen shrinks to a solid thumbnail of its ink colour (one
    // step darker: the average scales by 65525 / 65536).
    EXPECT_GT(CountColour(shot, first, QColor(0, 0, 159)), 100 * 80);
    // The blue screen's cell holds no green, so a thumbnail is not drawn from another block.
    EXPECT_EQ(CountColour(shot, first, QColor(0, 211, 0)), 0);
    EXPECT_GT(CountColour(shot, second, QColor(0, 211, 0)), 100 * 80);
    // Block index 3 is labelled 0004: the label is the one-based block number, padded to four
    // digits, and then the block's type text.
    EXPECT_EQ(view.model()->index(1, 0).data().toString(), QStringLiteral("0004   Screen data"));

    int selectedBlock = -1;
    // The signal's second argument is the block index. Making item 1 current therefore reports 3,
    // not the item number.
    QObject::connect(&view, &TVisualBlocksView::OnSelectVisualBlock,
                     [&](int, int block) { selectedBlock = block; });
    view.setCurrentIndex(view.model()->index(1, 0));
    EXPECT_EQ(selectedBlock, 3);
    view.SetSpectrumFile(nullptr);
    EXPECT_EQ(view.ItemCount(), 0);
}

TEST(Tselectblockform, PicksAnAcceptableBlock) {
    std::unique_ptr<TSpectrumFile> file(SampleFile());
    Tselectblockform form;
    // number goes both ways. On entry it is the one-based number of the block to preselect, so 2
    // means block 1, list row 1. On return it is the chosen number or -1.
    int number = 2; // the 6912-byte block, preselected
    // Execute returns only when the dialog closes, so the checks are queued to run inside its
    // modal loop.
    QTimer::singleShot(0, &form, [&] {
        // Tab 1 holds the thumbnails and shows only because the file has visual blocks.
        EXPECT_TRUE(form.Pages()->isTabVisible(1));
        EXPECT_TRUE(form.OkButton()->isEnabled());
        EXPECT_EQ(form.BlocksListView()->currentIndex().row(), 1);
        // A 100-byte data block is not acceptable with the picture type set.
        form.BlocksListView()->setCurrentIndex(form.BlocksListView()->model()->index(2, 0));
        EXPECT_FALSE(form.OkButton()->isEnabled());
        // Selecting a thumbnail selects its row.
        form.Pages()->setCurrentIndex(1);
        // Thumbnail item 1 is block 3, so the list's current row follows to 3 and OK is enabled
        // again.
        form.VisualView()->setCurrentIndex(form.VisualView()->model()->index(1, 0));
        EXPECT_EQ(form.BlocksListView()->currentIndex().row(), 3);
        EXPECT_TRUE(form.OkButton()->isEnabled());
        form.OkButton()->click();
    });
    EXPECT_TRUE(form.Execute(nullptr, file.get(), true, number, {btPictureData}));
    // Row 3 comes back as the one-based number 4.
    EXPECT_EQ(number, 4);
    // The view must drop its pointer, since the file is destroyed at the end of the test while the
    // form lives on.
    EXPECT_EQ(form.VisualView()->SpectrumFile(), nullptr) << "the view lets go of the file";

    // Cancel gives -1; without visual blocks only the first tab shows.
    TSpectrumFile plain;
    plain.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1);
    QTimer::singleShot(0, &form, [&] {
        EXPECT_FALSE(form.Pages()->isTabVisible(1));
        EXPECT_EQ(form.Pages()->currentIndex(), 0);
        EXPECT_FALSE(form.OkButton()->isEnabled());
        form.reject();
    });
    number = 1;
    EXPECT_FALSE(form.Execute(nullptr, &plain, true, number, {btPictureData}));
    // Rejecting the dialog sets number to -1, whatever it held on entry.
    EXPECT_EQ(number, -1);
}

TEST(Tselectblockform, CopiesTheSourceListColumns) {
    std::unique_ptr<TSpectrumFile> file(SampleFile());
    TSpectrumFile other;
    QTableView source;
    Tselectblockform reference;
    // The reference form's model is borrowed only so that the source view has columns; the width
    // set on column 2 must reappear in the new form.
    source.setModel(reference.BlocksListView()->model());
    source.setColumnWidth(2, 33);
    Tselectblockform form;
    int number = -1;
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(form.BlocksListView()->columnWidth(2), 33);
        EXPECT_EQ(form.BlocksListView()->model()->rowCount(), 4);
        // A double click on an acceptable row chooses it (any row: no type set).
        emit form.BlocksListView()->doubleClicked(form.BlocksListView()->model()->index(2, 0));
    });
    // With no types set, every row is acceptable; the double click on row 2 returns number 3.
    EXPECT_TRUE(form.Execute(&source, file.get(), false, number, {}));
    EXPECT_EQ(number, 3);
}

TEST(TProgressbarForm, StopsALongOperation) {
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Tapeloom"));
    mainWindow.show();
    QWidget alreadyDisabled;
    alreadyDisabled.setEnabled(false);
    alreadyDisabled.show();
    TProgressbarForm progress(&mainWindow);
    EXPECT_EQ(progress.StopButton()->toolTip(),
              QStringLiteral("click here to break the current procedure..."));

    // With a total of zero the title reads 0 % rather than dividing by zero. A non-stoppable start
    // leaves the Stop button disabled.
    progress.Start(0, QStringLiteral("Nothing"), false);
    progress.Step(0);
    // The percentage is appended to the parent's title as " (N %)", and Finish restores the bare
    // title.
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Tapeloom (0 %)"));
    EXPECT_FALSE(progress.StopButton()->isEnabled());
    progress.Finish();
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Tapeloom"));

    progress.Start(1000, QStringLiteral("Working"), true);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(mainWindow.isEnabled());
    int steps = 0;
    for (int position = 1; position <= 1000 && !progress.Stopped(); ++position) {
        // The click is queued, so it runs only when Step processes events. The loop therefore
        // stops after step 10, and 10 of 1000 shows as 1 %.
        if (position == 10)
            QMetaObject::invokeMethod(progress.StopButton(), &QToolButton::click,
                                      Qt::QueuedConnection);
        progress.Step(position);
        steps = position;
    }
    EXPECT_TRUE(progress.Stopped());
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Tapeloom (1 %)"));
    progress.Finish();
    EXPECT_FALSE(progress.isVisible());
    // Finish re-enables the parent but leaves a window that was disabled before Start as it was.
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(alreadyDisabled.isEnabled()) << "a window disabled before stays disabled";
    // Closing the window is a stop request too.
    progress.Start(10, QStringLiteral("Again"), true);
    EXPECT_FALSE(progress.Stopped());
    progress.close();
    EXPECT_TRUE(progress.Stopped());
    progress.Finish();
}

} // namespace
