// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the Options dialog at the three display sizes on a
// 1920x1080 screen: every toolbar button in view, every column caption
// inside its column, no
// button or label narrower than its text, the dialog on the screen. The
// screenshots are kept.

#include "shell/displayscaling.h"
#include "shell/fileio.h"
#include "support/sampletapes.h"
#include "support/scriptedhost.h"
#include "ui/mainform.h"
#include "ui/bufferform.h"
#include "ui/bytesequenceform.h"
#include "ui/comparefileform.h"
#include "ui/composer/datablockcomposerform.h"
#include "ui/composer/editfileattributesform.h"
#include "ui/diskpropertiesform.h"
#include "ui/headerchangerform.h"
#include "ui/importfileform.h"
#include "ui/openzipfileform.h"
#include "ui/optionsform.h"
#include "ui/selectblockform.h"
#include "ui/skipexpandform.h"
#include "ui_x11/waitforexposed.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The name goes into screenshot file names; any scaling other than large or medium is named small.
const char* SizeName(TIconScaling scaling) {
    return scaling == ics_large ? "large" : scaling == ics_medium ? "medium" : "small";
}

// Buttons and labels of window that show less than their text needs.
QStringList CutOffControls(QWidget& window) {
    // Only visible controls with text are checked, against the width their minimumSizeHint asks
    // for; word-wrapped labels are skipped because they reflow onto more lines instead of being
    // cut.
    QStringList cut;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty() &&
            button->width() < button->minimumSizeHint().width())
            cut << button->text();
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty() && !label->wordWrap() &&
            label->width() < label->minimumSizeHint().width())
            cut << label->text();
    return cut;
}

// Parametrised by icon scaling; each test gets its own runtime folder, in-memory settings store
// and host, and the window is made only once the settings for the size are stored.
class DisplaySizesOnScreen : public ::testing::TestWithParam<TIconScaling> {
  protected:
    void SetUp() override { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path())); }
    // The main window at the display size of the test, shown with files.
    Tmainform& ShowMainWindow(const QStringList& files) {
        // The settings are saved into the store before the window is built from that store, so the
        // window starts at the test's display size.
        TSettings settings;
        settings.Options.IconScaling = GetParam();
        SaveSettings(store, TSettingsBranch::Normal, settings);
        window = std::make_unique<Tmainform>(&store, &host);
        window->Start(files);
        window->show();
        WaitForExposed(*window);
        return *window;
    }

    QTemporaryDir folder;
    TMemorySettingsStore store;
    TScriptedHost host;
    std::unique_ptr<Tmainform> window;
};

TEST_P(DisplaySizesOnScreen, MainWindowAndOptionsLookComplete) {
    std::string path = (folder.path() + "/sample.tap").toStdString();
    std::string error;
    // A sample tape with a program, a screen and code is written to the temporary folder, so the
    // block list has rows and columns to measure.
    ASSERT_TRUE(WriteFileAtomically(path, sampletapes::ProgramScreenAndCode(), error));
    Tmainform& window = ShowMainWindow({QString::fromStdString(path)});
    const TDisplaySizes& sizes = DisplaySizesOf(GetParam());
    QString name = QString::fromLatin1(SizeName(GetParam()));

    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (!bar->isVisible()) continue;
        EXPECT_EQ(bar->iconSize().width(), sizes.iconSize);
        // Qt shows the toolbar's "qt_toolbar_ext_button" only when not all buttons fit, so a
        // visible one means buttons are hidden behind it.
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->objectName() == QStringLiteral("qt_toolbar_ext_button"))
                EXPECT_FALSE(button->isVisible()) << bar->windowTitle().toStdString() << " overflows";
    }
    QTableView* list = window.blocksListView();
    QHeaderView* header = list->horizontalHeader();
    // The cast reaches the public QAbstractItemView::sizeHintForColumn, because QTableView
    // declares its override protected.
    EXPECT_GE(list->columnWidth(0), static_cast<QAbstractItemView*>(list)->sizeHintForColumn(0))
        << "the block numbers are cut off";
    // Every column's caption fits its column (the list scrolls when the columns do not fit).
    for (int column = 0; column < header->count(); ++column) {
        // Each caption is measured in the header's font and compared with the width of its
        // section.
        QString caption = list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_LE(header->fontMetrics().horizontalAdvance(caption), header->sectionSize(column))
            << caption.toStdString();
    }
    // The status bar is 8 pixels taller than the font of the size, e.g. 24 for a 16-pixel font.
    EXPECT_EQ(window.statusBar()->height(), sizes.fontHeight + 8);
    EXPECT_TRUE(CutOffControls(window).isEmpty()) << CutOffControls(window).join(", ").toStdString();
    window.grab().save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/display-%1-main.png").arg(name));

    Toptionsform options(&window);
    options.show();
    WaitForExposed(options);
    // frameGeometry includes the window frame, and availableGeometry leaves out the screen's
    // reserved areas, so the whole dialog has to fit the usable area.
    QRect screen = options.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(options.frameGeometry())) << "the dialog leaves the screen";
    EXPECT_TRUE(CutOffControls(options).isEmpty()) << CutOffControls(options).join(", ").toStdString();
    options.grab().save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/display-%1-options.png").arg(name));
    // The page with the most controls of its own.
    auto* tree = options.findChild<QTreeWidget*>(QStringLiteral("optionsTree"));
    ASSERT_NE(tree, nullptr);
    // The Save file options page is found by its caption anywhere in the tree, and exactly one
    // match is required before it is selected.
    QList<QTreeWidgetItem*> savePage =
        tree->findItems(QStringLiteral("Save file options"), Qt::MatchRecursive);
    ASSERT_EQ(savePage.size(), 1);
    tree->setCurrentItem(savePage.front());
    QApplication::processEvents();
    EXPECT_TRUE(CutOffControls(options).isEmpty()) << CutOffControls(options).join(", ").toStdString();
    options.grab().save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/display-%1-options-save.png").arg(name));
    options.close();
    // The document is marked unmodified again before the fixture destroys the window.
    window.Document().File().SetModified(false);
}

// Every dialog a user opens from the main window, at each display size: on
// the screen, nothing cut off; screenshots are kept to be looked at.
TEST_P(DisplaySizesOnScreen, DialogsLookComplete) {
    // No files are loaded; only the dialogs are checked here.
    Tmainform& window = ShowMainWindow({});
    QString name = QString::fromLatin1(SizeName(GetParam()));

    // Each factory makes one dialog parented to the main window, so every dialog is built, checked
    // and destroyed before the next is made.
    const std::vector<std::function<QDialog*(QWidget*)>> dialogs = {
        [](QWidget* parent) { return new Tdatablockcomposerform(parent); },
        [](QWidget* parent) { return new TBufferForm(parent); },
        [](QWidget* parent) { return new TByteSequenceForm(parent); },
        [](QWidget* parent) { return new Tcomparefileform(parent); },
        [](QWidget* parent) { return new TDiskPropertiesForm(parent); },
        [](QWidget* parent) { return new THeaderChangerForm(parent); },
        [](QWidget* parent) { return new Timportfileform(parent); },
        [](QWidget* parent) { return new TOpenZipFileForm(parent); },
        [](QWidget* parent) { return new Tselectblockform(parent); },
        [](QWidget* parent) { return new Tskipexpandform(parent); },
        [](QWidget* parent) { return new TEditFileAttributesForm(parent); },
    };
    for (const auto& make : dialogs) {
        // The unique_ptr deletes each dialog at the end of its iteration even when an expectation
        // fails.
        std::unique_ptr<QDialog> dialog(make(&window));
        // The class name labels failures and forms the second part of the screenshot name.
        const QString className = QString::fromLatin1(dialog->metaObject()->className());
        const std::string title = className.toStdString();
        dialog->show();
        WaitForExposed(*dialog);
        QRect screen = dialog->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(dialog->frameGeometry())) << title << " leaves the screen";
        EXPECT_TRUE(CutOffControls(*dialog).isEmpty())
            << title << ": " << CutOffControls(*dialog).join(", ").toStdString();
        dialog->grab().save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/display-%1-%2.png")
                                .arg(name, className));
        dialog->close();
    }
}

// Each test runs once per display size, three times in all, and the size name keeps the
// screenshots apart.
INSTANTIATE_TEST_SUITE_P(AllSizes, DisplaySizesOnScreen, ::testing::Values(ics_small, ics_medium, ics_large));

} // namespace
