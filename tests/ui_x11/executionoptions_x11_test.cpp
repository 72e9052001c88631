// SPDX-License-Identifier: GPL-3.0-or-later
// The Applications page of the Options dialog on a real display: the table of
// programs with the format list over a special row, and the placeholder menu
// opened with F4. The screenshots are kept for a look.

#include "editors/executionoptions.h"
#include "support/fakerunservices.h"
#include "ui/controls/databasegrid.h"
#include "ui/executionoptionsform.h"
#include "ui/optionsform.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

#include "waitforexposed.h"

#include <gtest/gtest.h>

namespace {

TEST(ExecutionOptionsOnDisplay, ApplicationsPageAndPlaceholderMenu) {
    // The initial table gets three more rows: TZX and DSK rows keyed by the format id of their
    // extension, and a row with id "1" captioned ROM.
    TApplicationsTable table = InitialApplicationsTable();
    table.rows.push_back({FormatIdOfExtension("TZX"), "TZX", "/usr/bin/fuse",
                          "--machine 128 --tape [DestLongFilePath]", "[DestLongDir]"});
    table.rows.push_back({FormatIdOfExtension("DSK"), "DSK", "/usr/bin/fuse",
                          "--machine plus3 --plus3disk [DestLongFilePath]", ""});
    table.rows.push_back({"1", "ROM", "/usr/local/bin/xspect", "[DestLongFilePath]", "/tmp"});
    TFakeRunServices services;
    Toptionsform form(nullptr, {&table, &services, nullptr});
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("optionsTree"));
    ASSERT_NE(tree, nullptr);
    // The Applications page is made current before the dialog is shown; the code takes the first
    // match without checking that one exists.
    tree->setCurrentItem(
        tree->findItems(QStringLiteral("Applications"), Qt::MatchExactly | Qt::MatchRecursive)
            .front());
    form.resize(900, 420);
    form.show();
    WaitForExposed(form);
    TExecutionOptionsForm* page = form.ExecutionOptionsForm();
    TDatabaseGrid* grid = page->ApplicationsGrid();
    grid->setFocus();
    // Selecting the file format cell of row 3 brings up the format combo over the grid, and the
    // test expects it and the command preview to show the DSK entry.
    grid->SelectCell(kFileFormatColumn, 3);
    QApplication::processEvents();
    auto* list = page->findChild<QComboBox*>(QStringLiteral("fileFormatComboBox"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->currentText().contains(QStringLiteral("(*.DSK)")));
    WaitForExposed(form);
    QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/optionsform-applications.png"));
    EXPECT_TRUE(page->PreviewText().startsWith(QStringLiteral("/usr/bin/fuse --machine plus3")));

    grid->SelectCell(kParametersColumn, 2);
    QApplication::processEvents();
    // sendEvent delivers F4 to the grid synchronously, so the menu is already requested when the
    // next line looks it up.
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(grid, &f4);
    QMenu* menu = page->InsertVariablePopupMenu();
    WaitForExposed(*menu);
    ASSERT_TRUE(menu->isVisible());
    // The menu opens over the middle of the current cell.
    QRect cell = grid->visualRect(grid->currentIndex());
    QPoint centre = grid->viewport()->mapToGlobal(cell.center());
    // The menu's left edge must lie within its own width plus 2 pixels of the cell centre, which
    // allows for the menu opening to either side of that point.
    EXPECT_LE(std::abs(menu->geometry().topLeft().x() - centre.x()), 2 + menu->width());
    QImage menuShot = menu->grab().toImage();
    menuShot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/optionsform-placeholdermenu.png"));
    // A menu taller than four text lines shows that several placeholder entries are listed.
    EXPECT_GT(menuShot.height(), 4 * QFontMetrics(menu->font()).height());
    menu->hide();
}

} // namespace
