// SPDX-License-Identifier: GPL-3.0-or-later
// The windows at the three display sizes: fonts, bars, scroll bars, sliders,
// thumbnails, and dialogs sized and centred on their screen.

#include "shell/displayscaling.h"
#include "shell/options.h"
#include "support/scriptedhost.h"
#include "ui/mainform.h"
#include "ui/scaling/displayresizing.h"
#include "ui/selectblockform.h"
#include "ui/visualblocksview.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Runs each test once per icon scaling. SetUp saves settings carrying the parameter into the
// memory store before the main window is built from that store, so the window starts at that size.
class DisplaySizes : public ::testing::TestWithParam<TIconScaling> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Points the runtime directory at the temporary folder, which must exist first, as the
        // assertion above checks.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
        TSettings settings;
        settings.Options.IconScaling = GetParam();
        SaveSettings(store, TSettingsBranch::Normal, settings);
        window = std::make_unique<Tmainform>(&store, &host);
        window->Start({});
    }
    // The window goes first, while the store and host it was given still exist.
    void TearDown() override { window.reset(); }

    QTemporaryDir folder;
    TMemorySettingsStore store;
    TScriptedHost host;
    std::unique_ptr<Tmainform> window;
};

// The option's sizes apply to the whole application: the font pixel height, a status bar fixed at
// font height plus 8, and square toolbar icons.
TEST_P(DisplaySizes, MainWindowAndControlsTakeTheSizesOfTheOption) {
    const TDisplaySizes& sizes = DisplaySizesOf(GetParam());
    EXPECT_EQ(QApplication::font().pixelSize(), sizes.fontHeight);
    EXPECT_EQ(window->statusBar()->minimumHeight(), sizes.fontHeight + 8);
    EXPECT_EQ(window->statusBar()->maximumHeight(), sizes.fontHeight + 8);
    QList<QToolBar*> bars = window->findChildren<QToolBar*>();
    ASSERT_FALSE(bars.isEmpty());
    for (QToolBar* bar : bars)
        EXPECT_EQ(bar->iconSize(), QSize(sizes.iconSize, sizes.iconSize)) << bar->windowTitle().toStdString();

    // Controls made after the window takes its sizes follow them too: scroll bars are one icon
    // size thick, and sliders are twice that with a thumb of the option's length.
    QScrollBar horizontal(Qt::Horizontal);
    QScrollBar vertical(Qt::Vertical);
    EXPECT_EQ(horizontal.sizeHint().height(), sizes.iconSize);
    EXPECT_EQ(vertical.sizeHint().width(), sizes.iconSize);
    QSlider slider(Qt::Horizontal);
    EXPECT_EQ(slider.style()->pixelMetric(QStyle::PM_SliderThickness, nullptr, &slider), 2 * sizes.iconSize);
    EXPECT_EQ(slider.style()->pixelMetric(QStyle::PM_SliderLength, nullptr, &slider), sizes.thumbLength);
    EXPECT_GE(slider.sizeHint().height(), 2 * sizes.iconSize);
}

TEST_P(DisplaySizes, BlockSelectionThumbnailsFollowTheFactor) {
    double factor = DisplaySizesOf(GetParam()).scaleFactor;
    Tselectblockform form;
    form.show();
    QApplication::processEvents();
    TVisualBlocksView* view = form.VisualView();
    EXPECT_EQ(view->IconWidth(), std::lround(120 * factor));
    EXPECT_EQ(view->IconHeight(), std::lround(96 * factor));
    EXPECT_EQ(view->SpacingWidth(), std::lround(16 * factor));
    EXPECT_EQ(view->SpacingHeight(), std::lround(20 * factor));
}

TEST_P(DisplaySizes, DialogColumnsScaleOnceAndTheDialogIsCentred) {
    QDialog dialog;
    auto* table = new QTableWidget(2, 2, &dialog);
    (new QVBoxLayout(&dialog))->addWidget(table);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setColumnWidth(0, 100);
    dialog.show();
    QApplication::processEvents();
    // Width 100 is taken as a small-size length and scaled to the parameter's size.
    int scaled = ScaledLength(100, ics_small, GetParam());
    EXPECT_EQ(table->columnWidth(0), scaled);
    // Shown again, or the size set again: nothing grows twice.
    dialog.hide();
    dialog.show();
    // Setting the same size again must not scale the columns a second time.
    TDialogResizing::Instance().SetIconScaling(GetParam());
    EXPECT_EQ(table->columnWidth(0), scaled);
    QRect screen = dialog.screen()->availableGeometry();
    QRect frame = dialog.frameGeometry();
    // The frame's centre is within one pixel of the centre of the screen's available area on both
    // axes.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, DisplaySizes, ::testing::Values(ics_small, ics_medium, ics_large));

// Sizes are applied to an already shown dialog from its small-size length, not from its current
// width. 80 becomes 160 at large and then 120 at medium, not 160 * 1.5.
TEST(DialogResizing, AShownDialogFollowsALaterSizeAndAWideOneStartsAtTheScreenEdge) {
    TDialogResizing& resizing = TDialogResizing::Instance();
    resizing.SetIconScaling(ics_small);
    QDialog dialog;
    auto* table = new QTableWidget(1, 2, &dialog);
    (new QVBoxLayout(&dialog))->addWidget(table);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setColumnWidth(0, 80);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(table->columnWidth(0), 80);
    resizing.SetIconScaling(ics_large);
    EXPECT_EQ(table->columnWidth(0), 160);
    resizing.SetIconScaling(ics_medium);
    EXPECT_EQ(table->columnWidth(0), 120);

    QDialog wide;
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A dialog 200 pixels wider than the available screen area still starts at the screen's left
    // edge.
    wide.setMinimumWidth(screen.width() + 200);
    wide.show();
    QApplication::processEvents();
    EXPECT_EQ(wide.frameGeometry().x(), screen.x());
    // Puts the shared instance back to small, so tests that run later start from that size.
    resizing.SetIconScaling(ics_small);
}

} // namespace
