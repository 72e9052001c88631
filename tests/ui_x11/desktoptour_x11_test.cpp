// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a new user meets it on a desktop: run by
// with_window_manager.sh under xvfb-run (a window manager frames and places
// the windows) at 1280x800 and 1920x1080. Each step keeps a capture of the
// whole screen, menus, frames and dialogs as shown, named
// tour-<screen>-<step>.png, and checks that what it shows is complete.
// DesktopTourLarge runs in a program of its own: the display size is the
// whole program's.

#include "formats/picture/ulapalette.h"
#include "model/spectrumfile.h"
#include "shell/options.h"
#include "shell/settingsstore.h"
#include "support/scriptedhost.h"
#include "ui/actionicons.h"
#include "ui/blockpreview.h"
#include "ui/diskimagecontentform.h"
#include "ui/mainform.h"
#include "ui/paletteeditorform.h"
#include "ui/picturesform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Upper limit on every wait in Settle and WhenShownModally. Once it passes, the waits stop and the
// checks after them fail instead of hanging.
constexpr int kPatienceMilliseconds = 10000;

// weakly_canonical removes "." and ".." parts even where the path does not exist.
std::string SharedFile(const char* folder, const char* name) {
    // As a user names it: no "../" on the way.
    return fs::weakly_canonical(fs::path(TAPELOOM_SHARED_TESTDATA) / folder / name).string();
}

// A tape of four title screens, each behind its header.
std::string ScreensTape() { return SharedFile("tap", "zesarux_caracteres_screen.tap"); }

// Gives "1280x800" and similar, which goes into screenshot names and failure messages.
QString ScreenName() {
    QSize size = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Lets the program and the window manager handle what is pending, until done
// holds (or the patience runs out).
void Settle(const std::function<bool()>& done = [] { return true; }) {
    // The first loop exits once done holds or the patience runs out. The rounds after it always
    // run, so with the default predicate Settle is a short fixed pause.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kPatienceMilliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    // The manager draws the frames in a process of its own.
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Shown, exposed, and framed by the window manager.
void SettleWindow(QWidget& window) {
    // frameGeometry differs from geometry only after a window manager has added its frame. Without
    // a manager this never holds, and every call waits the full patience.
    Settle([&] {
        return window.windowHandle() && window.windowHandle()->isExposed() &&
               window.frameGeometry() != window.geometry();
    });
}

// The whole screen as the user sees it, kept under the step's name.
QImage KeepScreen(const QString& step) {
    // Window id 0 grabs the root window, that is the whole screen, including other windows, frames
    // and open menus.
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_FALSE(shot.isNull()) << step.toStdString();
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/tour-%1-%2.png").arg(ScreenName(), step));
    // A blank capture has a colour or two; a window shows many.
    QSet<QRgb> colours;
    // Samples every third pixel in each direction; at 1280x800 that is 427 × 267, about 114,000
    // samples.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << step.toStdString() << " looks blank";
    return shot;
}

// The window, frame included, on the screen's free area.
void ExpectOnScreen(const QWidget& window, const char* what) {
    // availableGeometry leaves out panels. The failure message adds the minimum size hint, which
    // shows whether the window could have been any smaller.
    QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << what << " leaves the screen at " << ScreenName().toStdString() << ": "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << "+"
        << window.frameGeometry().x() << "+" << window.frameGeometry().y() << ", least "
        << window.minimumSizeHint().width() << "x" << window.minimumSizeHint().height();
}

// Every shown button of a window inside it, as wide as its text needs.
void ExpectButtonsComplete(QWidget& window, const char* what) {
    // Skips hidden buttons and buttons without text, such as icon-only ones. A button narrower
    // than its minimum size hint would not show its whole text.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(place))
            << what << ": \"" << button->text().toStdString() << "\" is cut off";
        EXPECT_GE(button->width(), button->minimumSizeHint().width())
            << what << ": \"" << button->text().toStdString() << "\" is too narrow";
    }
}

// Calls look on the dialog of type T once the window manager shows it modally.
template <typename T> void WhenShownModally(std::function<void(T&)> look, bool* seen) {
    // The caller sets this up before the action that opens the dialog, because exec blocks until
    // the dialog closes; the timer then fires inside the dialog's own event loop. look must close
    // the dialog, or the triggering call never returns. seen is written once: false if the
    // patience ran out.
    auto* poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, look, seen] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // Keeps polling every 20 ms until a modal widget of type T is active or the patience runs
        // out.
        if (!dialog && clock->elapsed() < kPatienceMilliseconds) return;
        poll->stop();
        poll->deleteLater();
        *seen = dialog != nullptr;
        if (!dialog) return;
        SettleWindow(*dialog);
        look(*dialog);
    });
    poll->start(20);
}

// Compares the text including its "&" mnemonic, and returns nullptr when no title matches.
QMenu* MenuOfBar(QMainWindow& window, const QString& title) {
    for (QAction* action : window.menuBar()->actions())
        if (action->text() == title) return action->menu();
    return nullptr;
}

// Only entries that open a submenu can match.
QAction* SubmenuEntry(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (action->menu() && action->text() == title) return action;
    return nullptr;
}

// Opens a menu of the menu bar as a click on it does.
void OpenMenu(QMainWindow& window, QMenu& menu) {
    // Making the menu's action active on the menu bar pops the menu up, as a click does.
    window.menuBar()->setActiveAction(menu.menuAction());
    Settle([&] { return menu.isVisible(); });
}

// sendEvent delivers both events to widget straight away, whatever has the keyboard focus.
void PressKey(QWidget& widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

void CloseMenus(QMainWindow& window) {
    // Closes the innermost popup first, then processes events so the next popup up becomes the
    // active one. Clearing the bar's active action afterwards drops the highlighted title.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QApplication::processEvents();
    }
    window.menuBar()->setActiveAction(nullptr);
    Settle();
}

// The sixty-four colours of a palette block, a sweep through the colour cube.
TByteBuffer SweepPalette() {
    // Byte i is (i*37+11) & 0xFF: i=0 gives 11, i=1 gives 48, and i=7 gives 270&255=14. Because 37
    // is odd, no two of the first 256 indices give the same byte.
    TByteBuffer bytes(kUlaPlusPaletteBlockSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
    return bytes;
}

// Returns the first row of that type, or -1 when there is none; callers assert the row is at least
// 0.
int RowOfType(const TSpectrumFile& file, TBlockTypeId type) {
    for (int row = 0; row < file.Count(); ++row)
        if (file.GetBlockType(row) == type) return row;
    return -1;
}

class DesktopTour : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a fresh temporary folder as XDG_RUNTIME_DIR, and the folder is removed
        // with the fixture.
        ASSERT_TRUE(folder.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    }
    void TearDown() override {
        // Clears the modified flag before deleting the window, since some tests change the
        // document; the Settle afterwards lets pending events run before the next test.
        if (!window) return;
        window->Document().File().SetModified(false);
        window.reset();
        Settle();
    }
    // The window at its first start, with path opened; host null: the
    // program's own dialogs and message boxes.
    Tmainform& ShowWindow(const std::string& path, TFlowHost* flowHost) {
        // Anything a test writes to store beforehand, such as the last folder or the icon scaling,
        // is in place when the window starts. An empty path opens no file.
        window = std::make_unique<Tmainform>(&store, flowHost);
        // A delay of zero makes the preview follow the selection without waiting.
        window->Preview()->SetSettleDelay(0);
        window->Start(path.empty() ? QStringList() : QStringList{QString::fromStdString(path)});
        window->show();
        SettleWindow(*window);
        return *window;
    }

    QTemporaryDir folder;
    TMemorySettingsStore store;
    TScriptedHost host;
    std::unique_ptr<Tmainform> window;
};

TEST_F(DesktopTour, TapeWithThePreview) {
    Tmainform& shown = ShowWindow(ScreensTape(), &host);
    // A taller frame than client area shows that a window manager is running; the later checks
    // rely on its frames.
    EXPECT_GT(shown.frameGeometry().height(), shown.geometry().height())
        << "no window manager frames the window";
    ExpectOnScreen(shown, "the main window");
    int screen = RowOfType(shown.SpectrumFile(), btScreenSection);
    ASSERT_GE(screen, 0);
    shown.ApplySelection(TBlockSelection{screen});
    Settle();
    TBlockPreview* preview = shown.Preview();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->Kind(), TPreviewKind::Picture);
    KeepScreen(QStringLiteral("tape-preview"));
}

TEST_F(DesktopTour, DiskInTheDiskBrowser) {
    Tmainform& shown = ShowWindow(SharedFile("dsk", "zesarux_testdsk.dsk"), &host);
    ASSERT_NE(shown.SpectrumFile().DiskImage(), nullptr);
    QAction* browse = shown.Action("ShowDiskImageAction");
    ASSERT_TRUE(browse && browse->isEnabled());
    bool seen = false;
    QString status;
    // Set up before the trigger at 813, which returns only after look has clicked OK inside the
    // dialog's event loop.
    WhenShownModally<Tdiskimagecontentform>(
        [&](Tdiskimagecontentform& form) {
            ExpectOnScreen(form, "the disk browser");
            ExpectButtonsComplete(form, "the disk browser");
            EXPECT_GT(form.FileList()->topLevelItemCount(), 0);
            if (form.FileList()->topLevelItemCount() > 0) {
                form.FileList()->setCurrentItem(form.FileList()->topLevelItem(0));
                Settle();
            }
            // The status text is read while the dialog still exists and is checked only after the
            // trigger returns.
            status = form.StatusLine()->text();
            KeepScreen(QStringLiteral("disk-browser"));
            form.OkButton()->click();
        },
        &seen);
    browse->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Selected file: \""))) << status.toStdString();
}

TEST_F(DesktopTour, ExportMenuOfAScreenBlock) {
    Tmainform& shown = ShowWindow(ScreensTape(), &host);
    int screen = RowOfType(shown.SpectrumFile(), btScreenSection);
    ASSERT_GE(screen, 0);
    shown.ApplySelection(TBlockSelection{screen});
    // Updates the enabled state of the actions for the new selection before they are checked.
    shown.setbuttonstates();
    QMenu* tools = MenuOfBar(shown, QStringLiteral("&Tools"));
    ASSERT_NE(tools, nullptr);
    QAction* exportEntry = SubmenuEntry(*tools, QStringLiteral("&Export as ..."));
    ASSERT_NE(exportEntry, nullptr);
    OpenMenu(shown, *tools);
    tools->setActiveAction(exportEntry);
    // With the submenu entry highlighted, Right opens the submenu, as the keyboard does.
    PressKey(*tools, Qt::Key_Right);
    QMenu* exportMenu = exportEntry->menu();
    Settle([&] { return exportMenu->isVisible(); });
    ASSERT_TRUE(exportMenu->isVisible());
    // The drawn screen as pictures, and the stored bytes.
    for (const char* name : {"ExportAsPNGAction", "ExportAsGIFAction", "ExportAsBMPAction",
                             "ExportAsJPGAction", "ExportAsKOLAction", "ExportAsScrAction",
                             "ExportAsBinAction"})
        EXPECT_TRUE(shown.Action(name)->isEnabled()) << name;
    ExpectOnScreen(*exportMenu, "the export menu");
    KeepScreen(QStringLiteral("export-menu"));
    CloseMenus(shown);
}

TEST_F(DesktopTour, PicturesGallery) {
    Tmainform& shown = ShowWindow(ScreensTape(), &host);
    QMenu* view = MenuOfBar(shown, QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->actions().contains(shown.Action("ShowPicturesAction")));
    shown.Action("ShowPicturesAction")->trigger();
    TPicturesForm& gallery = shown.PicturesForm();
    SettleWindow(gallery);
    // The screens tape holds four title screens, so the gallery is expected to show four items.
    EXPECT_EQ(gallery.ItemCount(), 4);
    ExpectOnScreen(gallery, "the gallery");
    KeepScreen(QStringLiteral("pictures"));
    gallery.close();
}

TEST_F(DesktopTour, PaletteEditorFromTheToolsMenu) {
    Tmainform& shown = ShowWindow(ScreensTape(), &host);
    TSpectrumFile& file = shown.SpectrumFile();
    // Appends a ULA+ palette block built from the sweep. The modified flag is then cleared, and
    // the button states are updated again after the selection so EditPaletteAction can become
    // enabled.
    file.AddDataBlock(btUlaPlusPalette, false, SweepPalette(), -1);
    file.SetModified(false);
    shown.setbuttonstates();
    int palette = RowOfType(file, btUlaPlusPalette);
    ASSERT_GE(palette, 0);
    shown.ApplySelection(TBlockSelection{palette});
    shown.setbuttonstates();
    QAction* editPalette = shown.Action("EditPaletteAction");
    ASSERT_TRUE(editPalette->isEnabled());

    QMenu* tools = MenuOfBar(shown, QStringLiteral("&Tools"));
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(tools->actions().contains(editPalette));
    OpenMenu(shown, *tools);
    tools->setActiveAction(editPalette);
    Settle();
    KeepScreen(QStringLiteral("tools-menu-edit-palette"));

    bool seen = false;
    WhenShownModally<TPaletteEditorForm>(
        [&](TPaletteEditorForm& form) {
            ExpectOnScreen(form, "the palette editor");
            ExpectButtonsComplete(form, "the palette editor");
            KeepScreen(QStringLiteral("palette-editor"));
            form.CancelButton()->click();
        },
        &seen);
    // Enter on the highlighted entry, as the user chooses it.
    PressKey(*tools, Qt::Key_Return);
    // Waits until look has run, in case the dialog opened after PressKey returned.
    Settle([&] { return seen; });
    EXPECT_TRUE(seen);
    CloseMenus(shown);
}

TEST_F(DesktopTour, OpenDialogOfImportFile) {
    // Written before the window starts, so the Open dialog starts in the shared tap folder. A null
    // host lets the program show its own QFileDialog.
    store.Write(SettingsBaseKey(TSettingsBranch::Normal) + "Settings/LastFolder",
                fs::weakly_canonical(fs::path(TAPELOOM_SHARED_TESTDATA) / "tap").string());
    Tmainform& shown = ShowWindow(ScreensTape(), nullptr);
    bool seen = false;
    WhenShownModally<QFileDialog>(
        [&](QFileDialog& dialog) {
            ExpectOnScreen(dialog, "the Open dialog");
            ExpectButtonsComplete(dialog, "the Open dialog");
            // Name, size, type and date all in view.
            auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(files, nullptr);
            QHeaderView* header = files->header();
            for (int column = 0; column < header->count(); ++column)
                if (!header->isSectionHidden(column))
                    EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                              files->viewport()->width())
                        << "column " << column << " of the file list out of view";
            KeepScreen(QStringLiteral("import-open-dialog"));
            dialog.reject();
        },
        &seen);
    shown.Action("ImportFileAction")->trigger();
    EXPECT_TRUE(seen);
}

// The same window with each icon theme, its toolbars and then its Edit menu:
// the themes' pictures where they have one, else the drawn pictograms.
TEST_F(DesktopTour, IconThemes) {
    Tmainform& shown = ShowWindow(ScreensTape(), &host);
    QMenu* edit = MenuOfBar(shown, QStringLiteral("&Edit"));
    ASSERT_NE(edit, nullptr);
    // On CI a missing theme is a failure; elsewhere it is reported and skipped.
    const bool strict = qEnvironmentVariable("CI") == QStringLiteral("true");
    struct TTheme {
        const char* choice;
        const char* step;
    };
    QSet<QByteArray> openIcons;
    for (const TTheme& theme : {TTheme{"breeze", "icons-breeze"}, TTheme{"Adwaita", "icons-adwaita"},
                                TTheme{kOwnIconsChoice, "icons-none"}}) {
        QString choice = QString::fromLatin1(theme.choice);
        if (choice != QLatin1String(kOwnIconsChoice) && !InstalledIconThemes().contains(choice)) {
            if (strict) {
                ADD_FAILURE() << theme.choice << " is not installed";
            } else {
                std::cout << theme.choice << " is not installed: no screenshot\n";
            }
            continue;
        }
        UseIconTheme(choice);
        if (choice == QLatin1String(kOwnIconsChoice)) {
            EXPECT_TRUE(ActiveIconTheme().isEmpty());
        } else {
            EXPECT_EQ(ActiveIconTheme(), choice);
            EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("document-open"))) << theme.choice;
        }
        // Stores the Open icon's raw pixels at 24 px, so the set grows only when a theme draws a
        // different picture. The count of three is checked only in strict mode, where no theme can
        // have been skipped.
        QImage open = shown.Action("FileOpenAction")->icon().pixmap(24).toImage();
        openIcons.insert(QByteArray(reinterpret_cast<const char*>(open.constBits()),
                                    static_cast<int>(open.sizeInBytes())));
        for (QToolBar* bar : shown.findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (action->isVisible() && !action->isSeparator())
                    EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        Settle();
        KeepScreen(QString::fromLatin1(theme.step));
        OpenMenu(shown, *edit);
        KeepScreen(QString::fromLatin1(theme.step) + QStringLiteral("-edit-menu"));
        CloseMenus(shown);
    }
    // Resets the icon theme to the empty choice, so later tests in the same program do not inherit
    // the last theme.
    UseIconTheme(QString());
    if (strict) {
        EXPECT_EQ(openIcons.size(), 3) << "the themes' Open pictures look alike";
    }
}

// A separate suite name, so a test filter can pick it out and run it alone.
class DesktopTourLarge : public DesktopTour {};

// Large icons on a maximised window: all nine columns in view, the preview beside.
TEST_F(DesktopTourLarge, LargeIconsOnAMaximisedWindow) {
    TSettings settings;
    settings.Options.IconScaling = ics_large;
    // Saved to store before the window exists, so the window starts with large icons.
    SaveSettings(store, TSettingsBranch::Normal, settings);
    Tmainform& shown = ShowWindow(ScreensTape(), &host);
    shown.showMaximized();
    QRect available = shown.screen()->availableGeometry();
    // Waits until the window reports itself maximised and its frame spans the free width, within 2
    // pixels.
    Settle([&] {
        return shown.isMaximized() && shown.frameGeometry().width() >= available.width() - 2;
    });
    EXPECT_TRUE(shown.isMaximized());
    int screen = RowOfType(shown.SpectrumFile(), btScreenSection);
    ASSERT_GE(screen, 0);
    shown.ApplySelection(TBlockSelection{screen});
    Settle();
    EXPECT_TRUE(shown.Preview()->isVisible());
    QTableView* list = shown.blocksListView();
    QHeaderView* header = list->horizontalHeader();
    for (int column = 0; column < 9; ++column) {
        EXPECT_FALSE(header->isSectionHidden(column)) << column;
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                  list->viewport()->width())
            << "column " << column << " cut off at " << ScreenName().toStdString();
    }
    // Toolbar overflow chevrons are found by this object name; a visible one means buttons did not
    // fit.
    for (QToolBar* bar : shown.findChildren<QToolBar*>())
        for (QWidget* button : bar->findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(button->isVisible()) << bar->windowTitle().toStdString() << " overflows";
    KeepScreen(QStringLiteral("large-icons-maximised"));
}

} // namespace
