// The progress of a long read in the progress window: shown only once the read
// has run a while, moved in visible steps, stopped by its button, and closed
// with everything enabled again when the read ends.

#include "ui/loadprogress.h"
#include "ui/progressbarform.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(LoadProgress, ShowsStepsStopsAndCloses) {
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Tapeloom"));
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
