// SPDX-License-Identifier: GPL-3.0-or-later
// The address/skip/expand editor and the header changer from the main
// window: the dialogs answered while they are shown, the block list checked
// afterwards, one undo step each, Cancel changing nothing.

#include "ui/headerchangerform.h"
#include "ui/mainform.h"
#include "mainwindowfixture.h"
#include "ui/progressbarform.h"
#include "ui/skipexpandform.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// How many pixels of an image are near a colour.
int PixelsNear(const QImage& image, const QColor& colour) {
    // A pixel counts when each of red, green and blue lies within 5 of the colour; alpha plays no
    // part.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 6 &&
                std::abs(pixel.green() - colour.green()) < 6 &&
                std::abs(pixel.blue() - colour.blue()) < 6)
                ++count;
        }
    return count;
}

// The same within the two bars of the preview (the text around them is
// smoothed into all sorts of greys).
int BarPixelsNear(const QImage& image, const QColor& colour) {
    // Two strips 40 pixels high are counted, one starting 50 pixels from the top and one 90 pixels
    // above the bottom; in an image 300 pixels high the lower strip covers rows 210 to 249.
    const int barHeight = 40;
    return PixelsNear(image.copy(0, 50, image.width(), barHeight), colour) +
           PixelsNear(image.copy(0, image.height() - 90, image.width(), barHeight), colour);
}

TEST(SkipExpandForm, TypedTextIsFilteredAndTheValuesKeptInLine) {
    Tskipexpandform form;
    // kNoSkipExpandValue as the third value leaves the expand box empty, while the fourth value
    // appears as 0 in the skip box.
    form.SetValues(6913, 16384, kNoSkipExpandValue, 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit datablock address settings..."));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.StartAddressEdit()->text(), QStringLiteral("16384"));
    EXPECT_EQ(form.SkipEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(form.ExpandEdit()->text(), QString());

    form.StartAddressEdit()->clear();
    // Letters are dropped as they are typed, so "12a3" arrives as "123".
    QTest::keyClicks(form.StartAddressEdit(), QStringLiteral("12a3"));
    EXPECT_EQ(form.StartAddressEdit()->text(), QStringLiteral("123"));
    form.SkipEdit()->clear();
    // A minus inside the number is dropped, while a leading one is kept, as the "-100" below
    // shows.
    QTest::keyClicks(form.SkipEdit(), QStringLiteral("1-2"));
    EXPECT_EQ(form.SkipEdit()->text(), QStringLiteral("12"));

    // Skip -100 with expand 50 becomes -50, and the caret goes to the end.
    QTest::keyClicks(form.ExpandEdit(), QStringLiteral("50"));
    form.SkipEdit()->clear();
    // With expand at 50 the skip can go no further below zero than -50; the caret ends at 3, after
    // the last character of "-50".
    QTest::keyClicks(form.SkipEdit(), QStringLiteral("-100"));
    EXPECT_EQ(form.SkipEdit()->text(), QStringLiteral("-50"));
    EXPECT_EQ(form.SkipEdit()->cursorPosition(), 3);

    // Start 70000 becomes 65535, and expand 10 then becomes 1.
    form.ExpandEdit()->clear();
    QTest::keyClicks(form.ExpandEdit(), QStringLiteral("10"));
    form.StartAddressEdit()->clear();
    // 70000 does not fit the 16-bit address range and is held at 65535; the test expects expand to
    // drop from 10 to 1 along with it.
    QTest::keyClicks(form.StartAddressEdit(), QStringLiteral("70000"));
    EXPECT_EQ(form.StartAddressEdit()->text(), QStringLiteral("65535"));
    EXPECT_EQ(form.ExpandEdit()->text(), QStringLiteral("1"));
}

TEST(SkipExpandForm, ThePreviewShowsCutAndFillerRegions) {
    Tskipexpandform form;
    form.resize(600, 360);
    TSkipExpandPaintBox* box = form.Paintbox1();
    // Nothing cut, nothing filled: neither colour is drawn.
    form.SetValues(6912, 16384, kNoSkipExpandValue, 0);
    // grab renders the box into a pixmap, so the colours can be counted without looking at the
    // screen.
    QImage plain = box->grab().toImage();
    EXPECT_EQ(BarPixelsNear(plain, TSkipExpandPaintBox::ZeroesColour()), 0);
    EXPECT_EQ(BarPixelsNear(plain, TSkipExpandPaintBox::CutColour()), 0);
    // 4096 bytes cut in front, 8192 zeroes behind: both regions are wide.
    form.SetValues(16384, 32768, 20480, 4096);
    QImage placed = box->grab().toImage();
    const int barHeight = 40;
    // The preview maps the 65536-byte address space onto the box width; were the box 600 pixels
    // wide, 4096 bytes would be 37 pixels.
    const int widthOf4096 = box->width() * 4096 / 65536;
    // Each bound asks for only half the ideal area, and the zero region, at 8192 bytes, for twice
    // the cut's.
    EXPECT_GT(BarPixelsNear(placed, TSkipExpandPaintBox::CutColour()), widthOf4096 * barHeight / 2);
    EXPECT_GT(BarPixelsNear(placed, TSkipExpandPaintBox::ZeroesColour()),
              2 * widthOf4096 * barHeight / 2);
    // The filler lies to the right of the cut, on the lower bar.
    int cutX = -1, zeroX = -1;
    // Height - 70 lies inside the lower strip counted by BarPixelsNear, which runs from height -
    // 90 to height - 51.
    const int y = box->height() - 70;
    for (int x = 0; x < placed.width(); ++x) {
        QColor pixel = placed.pixelColor(x, y);
        // Exact colour matches are used here, and only the leftmost column of each colour is kept.
        if (cutX < 0 && pixel == TSkipExpandPaintBox::CutColour()) cutX = x;
        if (zeroX < 0 && pixel == TSkipExpandPaintBox::ZeroesColour()) zeroX = x;
    }
    ASSERT_GE(cutX, 0);
    ASSERT_GE(zeroX, 0);
    EXPECT_LT(cutX, zeroX);
    // The top 95 rows hold the whole upper strip (rows 50 to 89) with room to spare.
    EXPECT_EQ(
        PixelsNear(placed.copy(0, 0, placed.width(), 95), TSkipExpandPaintBox::ZeroesColour()),
        0); // the upper bar shows the block as stored
}

class BlockEditorsFromTheMainWindow : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    }

};

TEST_F(BlockEditorsFromTheMainWindow, SkipExpandIsOneUndoStepAndCancelKeepsTheBlock) {
    // setbuttonstates is called after the selection changes, because the action's enabled state is
    // read from the selection only when the buttons are refreshed.
    window->ApplySelection(TBlockSelection{5}); // the 300-byte code data at 32768
    window->setbuttonstates();
    QAction* action = window->Action("EditSkipExpandAction");
    ASSERT_TRUE(action->isEnabled());
    // The whole record is kept, so both the Cancel path and the undo can be checked byte for byte.
    const std::string before = File().GetBlockRecord(5);

    // The callback has to be registered before the trigger, since the dialog is modal and trigger
    // does not return until the callback has closed it.
    WhenShown<Tskipexpandform>([](Tskipexpandform& form) {
        EXPECT_EQ(form.StartAddressEdit()->text(), QStringLiteral("32768"));
        QTest::keyClicks(form.ExpandEdit(), QStringLiteral("999"));
        form.CancelButton()->click();
    });
    action->trigger();
    EXPECT_EQ(File().GetBlockRecord(5), before);
    EXPECT_FALSE(File().Modified());

    // seen shows that the second dialog really opened; without it, a dialog that never appeared
    // would leave the block unchanged and pass silently.
    bool seen = false;
    WhenShown<Tskipexpandform>(
        [](Tskipexpandform& form) {
            form.StartAddressEdit()->clear();
            QTest::keyClicks(form.StartAddressEdit(), QStringLiteral("40000"));
            form.SkipEdit()->clear();
            QTest::keyClicks(form.SkipEdit(), QStringLiteral("-2"));
            QTest::keyClicks(form.ExpandEdit(), QStringLiteral("256"));
            form.OkButton()->click();
        },
        &seen);
    action->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(File().GetBlockAddress(5), 40000);
    EXPECT_EQ(File().GetBlockSkip(5), -2);
    EXPECT_EQ(File().GetBlockExpand(5), 256);
    EXPECT_TRUE(File().Modified());
    // A single undo has to restore address, skip and expand together, so the three changes count
    // as one step.
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().GetBlockRecord(5), before);
}

TEST_F(BlockEditorsFromTheMainWindow, HeaderChangerConvertsHeadersAsOneUndoStep) {
    const std::string programData = File().GetBlockRecord(3);
    const std::string codeData = File().GetBlockRecord(5);
    window->ApplySelection(TBlockSelection{2, 3, 4, 5});
    window->setbuttonstates();
    QAction* action = window->Action("HeaderChangerAction");
    ASSERT_TRUE(action->isEnabled());

    // Cancel: nothing changes and there is nothing to undo.
    const bool couldUndo = window->Action("EditUndoAction")->isEnabled();
    WhenShown<THeaderChangerForm>([](THeaderChangerForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Header changer..."));
        EXPECT_EQ(form.SelectedFamily(), hfTape); // the TAP file's own family
        // The rows are the family values less one (row 0 is tape headers), so hfTrd sits at row
        // hfTrd - 1.
        form.FamilyList()->setCurrentRow(hfTrd - 1);
        form.CancelButton()->click();
    });
    action->trigger();
    EXPECT_EQ(File().GetBlockType(2), btProgramLineHeader);
    EXPECT_FALSE(File().Modified());
    // processEvents lets queued updates reach the undo action before its state is read.
    QApplication::processEvents();
    EXPECT_EQ(window->Action("EditUndoAction")->isEnabled(), couldUndo);

    WhenShown<THeaderChangerForm>([](THeaderChangerForm& form) {
        form.FamilyList()->setCurrentRow(hfTrd - 1);
        form.OkButton()->click();
    });
    action->trigger();
    // The count stays at 6: headers are converted in place, and the data blocks at 3 and 5 stay
    // byte for byte as they were.
    ASSERT_EQ(File().Count(), 6);
    EXPECT_EQ(File().GetBlockType(2), btTrDosProgramLineHeader);
    EXPECT_EQ(File().GetBlockType(4), btTrDosCodeHeader);
    EXPECT_EQ(File().GetBlockRecord(3), programData);
    EXPECT_EQ(File().GetBlockRecord(5), codeData);
    EXPECT_FALSE(window->ProgressbarForm().isVisible());
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().GetBlockType(2), btProgramLineHeader);
    EXPECT_EQ(File().GetBlockType(4), btCodeHeader);
}

TEST_F(BlockEditorsFromTheMainWindow, StoppingTheHeaderChangerKeepsWhatWasDone) {
    window->ApplySelection(TBlockSelection{2, 3, 4, 5});
    TProgressbarForm& progress = window->ProgressbarForm();
    // The user stops as soon as the first row is done.
    QObject::connect(progress.Bar(), &QProgressBar::valueChanged, progress.StopButton(),
                     [&progress](int value) {
                         if (value == 1) progress.StopButton()->click();
                     });
    WhenShown<THeaderChangerForm>([](THeaderChangerForm& form) {
        form.FamilyList()->setCurrentRow(hfMgt - 1);
        form.OkButton()->click();
    });
    window->Action("HeaderChangerAction")->trigger();
    EXPECT_EQ(File().GetBlockType(2), btMgtProgramLineHeader);
    // Only the first selected header was converted before the stop, so block 4 keeps its tape
    // type, and the partial run is still undone in one step.
    EXPECT_EQ(File().GetBlockType(4), btCodeHeader);
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().GetBlockType(2), btProgramLineHeader);
}

TEST(HeaderChangerForm, PreselectionAndAnEmptyChoice) {
    THeaderChangerForm form;
    ASSERT_EQ(form.FamilyList()->count(), 4);
    EXPECT_EQ(form.FamilyList()->item(0)->text(), QStringLiteral("tape headers"));
    EXPECT_EQ(form.FamilyList()->item(1)->text(), QStringLiteral("DSK headers"));
    EXPECT_EQ(form.FamilyList()->item(2)->text(), QStringLiteral("TRD/SCL headers"));
    EXPECT_EQ(form.FamilyList()->item(3)->text(), QStringLiteral("MGT/IMG headers"));
    form.Preselect(hfMgt);
    EXPECT_EQ(form.SelectedFamily(), hfMgt);
    // An MDR file's family is not offered: nothing is preselected, and OK
    // without a choice is no choice.
    int family = hfMicrodrive;
    // The zero timer fires once SelectHeaderFamily has the form's event loop running, so the check
    // sees the form as shown after the failed preselection.
    QTimer::singleShot(0, &form, [&form] {
        EXPECT_EQ(form.SelectedFamily(), hfNone);
        form.OkButton()->click();
    });
    // OK with no row chosen makes the call return false, and the family passed in is left at its
    // input value.
    EXPECT_FALSE(form.SelectHeaderFamily(family));
    EXPECT_EQ(family, hfMicrodrive);
}

} // namespace
