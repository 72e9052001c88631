// SPDX-License-Identifier: GPL-3.0-or-later
// The Applications page of the Options dialog driven as a user would: a row
// added, its format chosen from the drop-down list, a placeholder inserted
// with F4 and the menu, a program picked with "...", the preview read, and the
// table found in the settings store after the dialog was cancelled.

#include "editors/executionoptions.h"
#include "support/fakerunservices.h"
#include "ui/controls/databasegrid.h"
#include "ui/executionoptionsform.h"
#include "ui/optionsform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

template <class T> T* Child(const QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (!child) throw std::runtime_error(std::string("no control ") + name);
    return child;
}

// The menu item whose caption is given, searched through the submenus.
QAction* MenuItem(QMenu* menu, const QString& caption) {
    for (QAction* action : menu->actions()) {
        if (action->text() == caption) return action;
        if (action->menu())
            if (QAction* found = MenuItem(action->menu(), caption)) return found;
    }
    return nullptr;
}

class ExecutionOptionsFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<Toptionsform>(nullptr,
                                              TApplicationsPageSetup{&table, &services, &store});
        page = form->ExecutionOptionsForm();
        ASSERT_NE(page, nullptr);
        grid = page->ApplicationsGrid();
        // The page is shown as the tree shows it.
        auto* tree = Child<QTreeWidget>(*form, "optionsTree");
        QList<QTreeWidgetItem*> items =
            tree->findItems(QStringLiteral("Applications"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tree->setCurrentItem(items.front());
        form->show();
        QApplication::processEvents();
        ASSERT_TRUE(grid->isVisible());
    }
    QString Cell(int column, int row) const {
        return QString::fromStdString(grid->Table().Cell(column, row));
    }
    void PressF4() {
        QTest::keyClick(grid, Qt::Key_F4);
        QApplication::processEvents();
    }

    TApplicationsTable table = InitialApplicationsTable();
    TFakeRunServices services;
    TMemorySettingsStore store;
    std::unique_ptr<Toptionsform> form;
    TExecutionOptionsForm* page = nullptr;
    TDatabaseGrid* grid = nullptr;
};

TEST_F(ExecutionOptionsFormTest, AddRowChooseFormatInsertPlaceholderAndStoreOnCancel) {
    auto* add = Child<QAction>(*page, "AddRecordAction");
    auto* remove = Child<QAction>(*page, "DeleteAction");
    EXPECT_EQ(add->toolTip(), QStringLiteral("adds a new line to the applications list"));
    EXPECT_FALSE(remove->isEnabled()); // the standard row stays
    add->trigger();
    ASSERT_EQ(grid->Table().GetRecordCount(), 2);
    EXPECT_EQ(grid->currentIndex().row() + 1, 2);
    EXPECT_TRUE(remove->isEnabled());

    // The File format cell of the new row carries the drop-down list of formats.
    grid->SelectCell(kFileFormatColumn, 2);
    QApplication::processEvents();
    auto* list = Child<QComboBox>(*page, "fileFormatComboBox");
    ASSERT_TRUE(list->isVisible());
    int z80 = list->findData(QString::fromStdString(FormatIdOfExtension("Z80")));
    ASSERT_GE(z80, 0);
    EXPECT_TRUE(list->itemText(z80).endsWith(QStringLiteral("  (*.Z80)")))
        << list->itemText(z80).toStdString();
    list->setCurrentIndex(z80);
    emit list->activated(z80);
    EXPECT_EQ(Cell(kExtensionColumn, 2), QStringLiteral("Z80"));

    // F4 on a Parameters cell opens the placeholder menu over the cell.
    grid->SelectCell(kParametersColumn, 2);
    QMenu* menu = page->InsertVariablePopupMenu();
    PressF4();
    EXPECT_TRUE(menu->isVisible());
    QAction* fullPath =
        MenuItem(menu, QStringLiteral("F&ull file path (path+file) [DestLongFilePath]"));
    ASSERT_NE(fullPath, nullptr);
    menu->hide();
    fullPath->trigger(); // no editor open: the cell is replaced
    EXPECT_EQ(Cell(kParametersColumn, 2), QStringLiteral("[DestLongFilePath]"));

    // With the in-place editor open the text goes in at the caret.
    grid->edit(grid->currentIndex());
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(grid->InPlaceEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("--snapshot "));
    editor->setCursorPosition(editor->text().size());
    QTest::keyClick(editor, Qt::Key_F4);
    EXPECT_TRUE(menu->isVisible()); // F4 reaches the menu from the editor too
    menu->hide();
    fullPath->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("--snapshot [DestLongFilePath]"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Cell(kParametersColumn, 2), QStringLiteral("--snapshot [DestLongFilePath]"));

    // F4 over a column without placeholders does nothing.
    grid->SelectCell(kExtensionColumn, 2);
    PressF4();
    EXPECT_FALSE(menu->isVisible());

    // "..." in the Application column picks a program.
    page->ChooseApplicationFile = [](QWidget*, const QString&) {
        return QStringLiteral("/usr/local/bin/fuse-sdl");
    };
    grid->SelectCell(kApplicationColumn, 2);
    QApplication::processEvents();
    auto* button = Child<QToolButton>(*page, "chooseButton");
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("..."));
    button->click();
    EXPECT_EQ(Cell(kApplicationColumn, 2), QStringLiteral("/usr/local/bin/fuse-sdl"));

    // The preview shows what the current row runs.
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(page->PreviewText(), QStringLiteral("/usr/local/bin/fuse-sdl --snapshot ") + folder +
                                       QStringLiteral("/testfile.Z80"));
    grid->SelectCell(kApplicationColumn, 1);
    EXPECT_EQ(page->PreviewText(),
              QStringLiteral("/usr/bin/fuse ") + folder + QStringLiteral("/testfile.tzx"));

    // The program's table is live, and Cancel still keeps the page's changes.
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[1].application, "/usr/local/bin/fuse-sdl");
    Child<QAbstractButton>(*form, "cancelButton")->click();
    form.reset();
    EXPECT_EQ(store.Read(kSpecialExtensionsKey), "Z80");
    TApplicationsTable readBack = InitialApplicationsTable();
    LoadAssociations(store, readBack);
    EXPECT_EQ(readBack.rows, table.rows);
}

TEST_F(ExecutionOptionsFormTest, ExtensionsAreTypedInUpperCaseAndRowsDeleted) {
    Child<QAction>(*page, "AddRecordAction")->trigger();
    grid->SelectCell(kExtensionColumn, 2);
    grid->edit(grid->currentIndex());
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(grid->InPlaceEditor());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("dsk"));
    EXPECT_EQ(editor->text(), QStringLiteral("DSK"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Cell(kFileFormatColumn, 2), QString::fromStdString(FormatIdOfExtension("DSK")));

    // The standard value of a column on a special row.
    grid->SelectCell(kStartDirectoryColumn, 2);
    page->InsertVariable(QString::fromLatin1(kStandardValueCaption));
    EXPECT_EQ(Cell(kStartDirectoryColumn, 2), QStringLiteral("[AppLongDir]"));

    Child<QAction>(*page, "DeleteAction")->trigger();
    EXPECT_EQ(grid->Table().GetRecordCount(), 1);
    EXPECT_EQ(table.rows.size(), 1u);
    form->accept();
    form.reset();
    EXPECT_EQ(store.Read(kSpecialExtensionsKey), "");
}

} // namespace

namespace {

// Program paths and parameters are file names of this system: a name with
// letters beyond ASCII, typed or picked, is kept and shown as it is.
TEST_F(ExecutionOptionsFormTest, NamesBeyondAsciiAreKeptAndShownAsTheyAre) {
    Child<QAction>(*page, "AddRecordAction")->trigger();
    const QString typed = QStringLiteral("/home/jos\u00e9/\u0417\u0425/emu");
    QAbstractItemModel* model = grid->model();
    QModelIndex application = model->index(1, kApplicationColumn);
    ASSERT_TRUE(model->setData(application, typed, Qt::EditRole));
    EXPECT_EQ(table.rows[1].application, typed.toStdString());
    EXPECT_EQ(model->data(application, Qt::DisplayRole).toString(), typed);
    EXPECT_EQ(model->data(application, Qt::EditRole).toString(), typed);

    const QString picked = QStringLiteral("/opt/\u00fcber/fuse");
    page->ChooseApplicationFile = [&picked](QWidget*, const QString& current) {
        EXPECT_EQ(current, QStringLiteral("/home/jos\u00e9/\u0417\u0425/emu"));
        return picked;
    };
    grid->SelectCell(kApplicationColumn, 2);
    QApplication::processEvents();
    Child<QToolButton>(*page, "chooseButton")->click();
    EXPECT_EQ(table.rows[1].application, picked.toStdString());
    EXPECT_EQ(model->data(application, Qt::DisplayRole).toString(), picked);
}

} // namespace
