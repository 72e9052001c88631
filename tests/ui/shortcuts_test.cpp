// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keys: no key (nor a menu's Alt+letter) belongs to two
// things, the help's table of keys lists each of them once with the command
// it runs, and context help on a button or menu entry opens the page that
// tells about its command.

#include "mainwindowfixture.h"
#include "shell/actiontable.h"
#include "shell/helptopics.h"
#include "ui/headerchangerform.h"
#include "ui/help/helpcontext.h"
#include "ui/help/helpwindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class WindowKeys : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
    }
    // Every action of the window once, those of the menus, toolbars and the
    // list's context menu included.
    std::set<QAction*> Actions() {
        std::set<QAction*> actions;
        for (QAction* action : window->findChildren<QAction*>())
            actions.insert(action);
        return actions;
    }
    QMenu* Menu(const QString& title) {
        for (QAction* entry : window->menuBar()->actions())
            if (entry->text() == title) return entry->menu();
        return nullptr;
    }
};

// "&Open ..." as the help names the command: "Open".
QString Command(QString caption) {
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char('.')) || caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    return caption;
}

QString Key(const QKeySequence& key) {
    return key.toString(QKeySequence::PortableText);
}

TEST_F(WindowKeys, NoKeyBelongsToTwoThings) {
    std::map<QString, QStringList> owners;
    for (QAction* action : Actions())
        for (const QKeySequence& key : action->shortcuts())
            owners[Key(key)] << action->objectName() + QLatin1Char('/') + action->text();
    // The menu bar's mnemonics are keys of the whole window too.
    int menus = 0;
    for (QAction* entry : window->menuBar()->actions()) {
        QKeySequence mnemonic = QKeySequence::mnemonic(entry->text());
        if (mnemonic.isEmpty()) continue;
        owners[Key(mnemonic)] << QStringLiteral("menu ") + entry->text();
        ++menus;
    }
    EXPECT_GE(menus, 6);
    EXPECT_GT(owners.size(), 15u);
    for (const auto& [key, names] : owners)
        EXPECT_EQ(names.size(), 1)
            << key.toStdString() << ": " << names.join(QStringLiteral(", ")).toStdString();

    // The keys the desktop's users expect, and the ones that moved.
    EXPECT_EQ(owners[QStringLiteral("Ctrl+Y")],
              QStringList{QStringLiteral("EditRedoAction/&Redo")});
    EXPECT_EQ(owners[QStringLiteral("Ctrl+Shift+Z")],
              QStringList{QStringLiteral("EditRedoAction/&Redo")});
    EXPECT_EQ(owners[QStringLiteral("Ctrl+Z")],
              QStringList{QStringLiteral("EditUndoAction/&Undo")});
    EXPECT_EQ(owners[QStringLiteral("Del")],
              QStringList{QStringLiteral("EditDeleteAction/&Delete block")});
    EXPECT_EQ(owners[QStringLiteral("Ctrl+E")],
              QStringList{QStringLiteral("EditExplodeAction/E&xplode datablock")});
    EXPECT_EQ(owners[QStringLiteral("Alt+E")], QStringList{QStringLiteral("menu &Edit")});
    EXPECT_TRUE(window->Action("PasteTurboAction")->shortcuts().isEmpty());
    // The menus show the key of the entry.
    EXPECT_EQ(window->Action("EditDeleteAction")->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(window->Action("EditRedoAction")->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
}

TEST_F(WindowKeys, TheHelpListsEveryKeyOnceWithItsCommand) {
    QString html =
        THelpWindow::Instance()
            .Browser()
            ->loadResource(QTextDocument::HtmlResource, HelpPageUrl(QStringLiteral("keys.html")))
            .toString();
    ASSERT_FALSE(html.isEmpty());
    std::map<QString, QStringList> listed;
    QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"));
    for (auto match = row.globalMatch(html); match.hasNext();) {
        QRegularExpressionMatch found = match.next();
        QTextDocument command;
        command.setHtml(found.captured(2));
        for (const QString& key : found.captured(1).split(QStringLiteral("<br>")))
            listed[Key(QKeySequence(key, QKeySequence::PortableText))] << command.toPlainText();
    }
    ASSERT_GT(listed.size(), 15u);
    for (const auto& [key, commands] : listed)
        EXPECT_EQ(commands.size(), 1) << key.toStdString() << " listed for "
                                      << commands.join(QStringLiteral(", ")).toStdString();

    std::set<QString> keys;
    for (QAction* action : Actions())
        for (const QKeySequence& key : action->shortcuts()) {
            keys.insert(Key(key));
            auto entry = listed.find(Key(key));
            ASSERT_NE(entry, listed.end()) << Key(key).toStdString() << " is not listed";
            EXPECT_EQ(entry->second.value(0), Command(action->text())) << Key(key).toStdString();
        }
    // Besides the actions' keys the table has only the key of help itself.
    for (const auto& [key, commands] : listed)
        if (key != QString::fromLatin1(kHelpShortcut))
            EXPECT_TRUE(keys.count(key)) << key.toStdString() << " is no key of the window";
}

TEST_F(WindowKeys, ContextHelpOnAButtonOrMenuEntryOpensItsCommandsPage) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QAction* contextHelp = window->Action("HelpContextAction");
    THelpWindow::ShowPage(QString::fromLatin1(kHelpIndexPage));

    // A toolbar button: its command's page, and the command does not run.
    QAction* changer = window->Action("HeaderChangerAction");
    QWidget* button = nullptr;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (QWidget* widget = bar->widgetForAction(changer)) button = widget;
    ASSERT_NE(qobject_cast<QToolButton*>(button), nullptr);
    bool changerShown = false;
    WhenShown<THeaderChangerForm>([](THeaderChangerForm& form) { form.reject(); }, &changerShown);
    contextHelp->trigger();
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(THelpWindow::Instance().CurrentPage(), QStringLiteral("headerchanger.html"));
    EXPECT_FALSE(changerShown);
    EXPECT_FALSE(THelpContext::Install().InHelpMode());

    // An entry of an open menu.
    QMenu* edit = Menu(QStringLiteral("&Edit"));
    ASSERT_NE(edit, nullptr);
    contextHelp->trigger();
    edit->popup(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    QRect compose = edit->actionGeometry(window->Action("EditComposeAction"));
    ASSERT_TRUE(compose.isValid());
    QTest::mouseClick(edit, Qt::LeftButton, {}, compose.center());
    EXPECT_EQ(THelpWindow::Instance().CurrentPage(), QStringLiteral("composer.html"));
    // F1 on the entry highlighted in an open menu.
    QMenu* file = Menu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    file->popup(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    file->setActiveAction(window->Action("FileOpenAction"));
    ASSERT_EQ(file->activeAction(), window->Action("FileOpenAction"));
    QTest::keyClick(file, Qt::Key_F1);
    EXPECT_EQ(THelpWindow::Instance().CurrentPage(), QStringLiteral("files.html"));
    file->hide();

    // The status bar's disk field tells about disks.
    contextHelp->trigger();
    QLabel* disk = window->StatusField(QStringLiteral("DiskInfoLabel"));
    disk->setText(QStringLiteral("DSK-image loaded"));
    QTest::mouseClick(disk, Qt::LeftButton);
    EXPECT_EQ(THelpWindow::Instance().CurrentPage(), QStringLiteral("disks.html"));

    // Every page an action names is a page of the help.
    std::set<std::string> pages;
    for (const THelpPage& page : HelpPages())
        pages.insert(page.file);
    for (const TActionDefinition& action : MainActions()) {
        std::string page = HelpPageOfAction(action.name);
        if (!page.empty()) EXPECT_TRUE(pages.count(page)) << action.name << ": " << page;
    }
    THelpWindow::Instance().hide();
}

} // namespace
