// SPDX-License-Identifier: GPL-3.0-or-later
// The datablock composer on a real display, on its TZX and BASIC tabs, with
// the memory editor holding data; the screenshots are kept for a look.

#include "ui/byteeditor.h"
#include "ui/composer/datablockcomposerform.h"
#include "ui/controls/databasegrid.h"
#include "ui/spectrumblockimages.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include "waitforexposed.h"

#include <gtest/gtest.h>

namespace {

int TabOfCaption(const char* caption) {
    for (int tab = 0; tab < kComposerTabCount; ++tab)
        if (ComposerTabCaption(tab) == caption) return tab;
    return -1;
}

// How many distinct colours a region has: an empty area has one or two.
int ColoursIn(const QImage& image, const QRect& region) {
    QSet<QRgb> colours;
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

QImage ShotOfTab(const char* caption, const QString& title, const char* file,
                 const std::function<void(Tdatablockcomposerform&)>& fill) {
    TSpectrumFile userFile;
    TSpectrumBlockImages images;
    TRecentComposerTypes recent;
    recent.Note(btCodeHeader, TComposerResult::Add);
    Tdatablockcomposerform form;
    form.SetBlockImages(&images);
    form.SetRecentTypes(&recent);
    QImage shot;
    QTimer::singleShot(0, &form, [&] {
        WaitForExposed(form);
        form.ChooseTab(TabOfCaption(caption));
        fill(form);
        QApplication::processEvents();
        shot = form.grab().toImage();
        form.reject();
    });
    form.ComposeBlock(userFile, nullptr, {}, std::nullopt, title);
    if (!shot.isNull()) shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/") + file);
    return shot;
}

TEST(ComposerOnDisplay, TzxTabWithCustomData) {
    QImage shot = ShotOfTab("TZX", QStringLiteral("Add/insert a new datablock..."),
                            "composer-tzx.png", [](Tdatablockcomposerform& form) {
                                form.ChooseTypeEntry(form.TypeList()->findText("custom data"));
                                form.EnterValue(0, QStringLiteral("100"));
                                TByteBuffer bytes(100);
                                for (std::size_t i = 0; i < bytes.size(); ++i)
                                    bytes[i] = static_cast<std::uint8_t>(i * 7);
                                form.MemoryEditor()->SetDataBlock(bytes);
                                form.ValueGrid()->SelectCell(1, 2);
                            });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 800);
    // The memory editor shows bytes: many colours from the text, not an empty box.
    EXPECT_GT(ColoursIn(shot, QRect(shot.width() / 2, shot.height() / 4, shot.width() / 3,
                                     shot.height() / 2)),
              8);
}

TEST(ComposerOnDisplay, BasicTabWithALoader) {
    QImage shot = ShotOfTab("BASIC", QStringLiteral("Add/insert a new datablock..."),
                            "composer-basic.png", [](Tdatablockcomposerform& form) {
                                form.ChooseTypeEntry(
                                    form.TypeList()->findText("Std. SCREEN$ loader"));
                                form.ValueGrid()->SelectCell(1, 1);
                            });
    ASSERT_FALSE(shot.isNull());
    // The value grid holds four rows of text.
    EXPECT_GT(ColoursIn(shot, QRect(10, shot.height() / 6, shot.width() / 3, shot.height() / 3)),
              8);
}

} // namespace
