// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of a long read in the progress window: shown only once the read
// has run a while, moved in visible steps, stopped by its button, and closed
// with everything enabled again when the read ends.

#include "ui/loadprogress.h"
#include "ui/progressbarform.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LoadProgress, ShowsStepsStopsAndCloses) {
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Tapeloom"));
    // Menus are windows of their own, children of the main window; many of
    // them, so that some are met after the main window whatever the order
    // the application lists its windows in.
    std::vector<QMenu*> menus;
    for (int i = 0; i < 40; ++i)
        menus.push_back(main.menuBar()->addMenu(QStringLiteral("Menu %1").arg(i)));
    QMenu* tools = main.menuBar()->addMenu(QStringLiteral("Tools"));
    tools->setEnabled(false);
    main.show();
    TProgressbarForm form(&main);
    {
        TLoadProgress progress(form, QStringLiteral("Reading tape.wav"), 0);
        progress.SetMaximum(20'000'000'000); // positions past the range of int
        EXPECT_FALSE(form.isVisible());
        progress.SetPosition(5'000'000'000);
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Reading tape.wav"));
        EXPECT_EQ(form.Bar()->value(), 250);
        EXPECT_FALSE(main.isEnabled()) << "the other windows wait for the read";
        EXPECT_FALSE(progress.Stopped());
        form.StopButton()->click();
        EXPECT_TRUE(progress.Stopped());
        progress.SetPosition(30'000'000'000);
        EXPECT_EQ(form.Bar()->value(), 1000);
    }
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(main.isEnabled());
    for (QMenu* menu : menus)
        EXPECT_TRUE(menu->isEnabled()) << menu->title().toStdString() << " stays disabled";
    EXPECT_FALSE(tools->isEnabled()) << "a menu switched off before is on again";
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tapeloom"));
}

TEST(LoadProgress, AShortReadShowsNothingAndCannotBeStopped) {
    TProgressbarForm form;
    {
        TLoadProgress progress(form, QStringLiteral("Reading a.tap"), 60'000);
        progress.SetMaximum(100);
        for (int position = 0; position <= 100; position += 10) progress.SetPosition(position);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(progress.Stopped());
    }
    EXPECT_FALSE(form.isVisible());
}

} // namespace
