// SPDX-License-Identifier: GPL-3.0-or-later
// The address/skip/expand editor and the header changer's dialog on a real
// display; the screenshots are kept for a look.

#include "ui/headerchangerform.h"
#include "ui/skipexpandform.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>

#include "waitforexposed.h"

#include <gtest/gtest.h>

namespace {

int PixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) ++count;
    return count;
}

TEST(BlockEditorsOnDisplay, SkipExpandEditor) {
    Tskipexpandform form;
    // A 6913-byte screen with one byte too many in front, placed at 16384
    // and filled up to 8192 bytes.
    form.SetValues(6913, 16384, 8192, 1);
    form.show();
    WaitForExposed(form);
    QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/skipexpandform.png"));
    QImage box = form.Paintbox1()->grab().toImage();
    EXPECT_GT(PixelsOf(box, TSkipExpandPaintBox::ZeroesColour()), 8 * 30); // 1279 bytes: 10 pixels
    EXPECT_GT(PixelsOf(box, TSkipExpandPaintBox::CutColour()), 0);

    // Zeroes in front and bytes cut at the end.
    form.SetValues(1000, 60000, 6000, -3000);
    WaitForExposed(form);
    form.grab().save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/skipexpandform-cut.png"));
    form.close();
}

TEST(BlockEditorsOnDisplay, HeaderChangerDialog) {
    THeaderChangerForm form;
    form.Preselect(hfTrd);
    form.show();
    WaitForExposed(form);
    QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/headerchangerform.png"));
    EXPECT_EQ(form.SelectedFamily(), hfTrd);
    // Every item shows its whole caption.
    for (int row = 0; row < form.FamilyList()->count(); ++row) {
        QRect item = form.FamilyList()->visualItemRect(form.FamilyList()->item(row));
        EXPECT_TRUE(form.FamilyList()->viewport()->rect().contains(item)) << row;
    }
    form.close();
}

} // namespace
