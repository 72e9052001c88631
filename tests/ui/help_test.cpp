// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: every page opens with its title, F1 opens the page of the
// window in front, and in help mode a click asks for help instead of acting.

#include "shell/fileio.h"
#include "shell/helptopics.h"
#include "support/sampletapes.h"
#include "support/scriptedhost.h"
#include "ui/help/helpcontext.h"
#include "ui/help/helpwindow.h"
#include "ui/mainform.h"
#include "ui/optionsform.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(HelpWindow, EveryPageOpensWithItsTitle) {
    // The window is one shared instance. Each test hides it at the end but does not reset it.
    THelpBrowser& browser = *THelpWindow::Instance().Browser();
    for (const THelpPage& page : HelpPages()) {
        THelpWindow::ShowPage(QString::fromLatin1(page.file));
        EXPECT_EQ(THelpWindow::Instance().CurrentPage().toStdString(), page.file);
        EXPECT_EQ(browser.documentTitle().toStdString(), page.title);
        // Each page must render more than 200 characters of text. The page name is added to the
        // failure message.
        EXPECT_GT(browser.toPlainText().size(), 200) << page.file;
    }
    THelpWindow::ShowPage(QStringLiteral("files.html"));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Complex tape files (*.tzx;*.tsx)")));
    EXPECT_FALSE(browser.toHtml().contains(QStringLiteral("FILE-TYPES")));
    // Links move through the pages and back.
    THelpWindow::ShowPage(QString::fromLatin1(kHelpIndexPage));
    // A relative URL resolves against the current page. backward() must then return to the index.
    browser.setSource(QUrl(QStringLiteral("composer.html")));
    EXPECT_EQ(THelpWindow::Instance().CurrentPage(), QStringLiteral("composer.html"));
    browser.backward();
    EXPECT_EQ(THelpWindow::Instance().CurrentPage(), QString::fromLatin1(kHelpIndexPage));
    THelpWindow::Instance().hide();
}

TEST(HelpWindow, F1OpensThePageOfTheWindowInFront) {
    // Installed before the form is shown, so F1 is handled from the first key press.
    THelpContext::Install();
    Toptionsform options;
    options.show();
    QApplication::setActiveWindow(&options);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Showing the index first means that reaching options.html can only come from the F1 press.
    THelpWindow::ShowPage(QString::fromLatin1(kHelpIndexPage));
    QTest::keyClick(focus, Qt::Key_F1);
    EXPECT_EQ(THelpWindow::Instance().CurrentPage(), QStringLiteral("options.html"));
    THelpWindow::Instance().hide();
}

TEST(HelpWindow, AClickInHelpModeOpensHelpAndDoesNotReachTheControl) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Set before the window starts, so the runtime directory the window sees is the test's own
    // folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    TMemorySettingsStore store;
    TScriptedHost host;
    Tmainform window(&store, &host);
    window.Start({});
    std::string path = (folder.path() + "/p.tap").toStdString();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, sampletapes::ProgramScreenAndCode(), error));
    ASSERT_TRUE(window.OpenFile(QString::fromStdString(path), true));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableView* list = window.blocksListView();
    list->selectRow(0);
    THelpWindow::ShowPage(QString::fromLatin1(kHelpIndexPage));

    QAction* contextHelp = window.Action("HelpContextAction");
    // Triggering the checkable action enters help mode, which is read back through
    // THelpContext::Install().
    contextHelp->trigger();
    EXPECT_TRUE(THelpContext::Install().InHelpMode());
    EXPECT_TRUE(contextHelp->isChecked());
    // The click point is the centre of row 2, column 1.
    QPoint rowTwo = list->visualRect(list->model()->index(2, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowTwo);
    EXPECT_EQ(THelpWindow::Instance().CurrentPage(), QStringLiteral("mainwindow.html"));
    EXPECT_FALSE(THelpContext::Install().InHelpMode());
    EXPECT_FALSE(contextHelp->isChecked());
    // The click opened help and left help mode, yet the selection stays on row 0.
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, {}));
    EXPECT_FALSE(list->selectionModel()->isRowSelected(2, {}));
    // Out of help mode the same click selects.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowTwo);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(2, {}));

    // Escape leaves the mode without asking.
    contextHelp->trigger();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(THelpContext::Install().InHelpMode());
    // The modified flag is cleared so the window is torn down without unsaved changes.
    window.Document().File().SetModified(false);
    THelpWindow::Instance().hide();
}

} // namespace
