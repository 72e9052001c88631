// SPDX-License-Identifier: GPL-3.0-or-later
// The editable table control as a widget: in-place editors only where the
// table allows them, the Delete key, the shared drop-down list with its
// type-ahead and the shared "..." button, column widths and marked records.

#include "ui/controls/databasegrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A key pressed and released on a widget, through its event filters.
void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = {}) {
    // QApplication::sendEvent delivers synchronously, so once Key returns the widget and any
    // filters on it have handled both the press and the release, and the test can check the result
    // at once.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Each character goes out with its upper-case code as the key and the character itself as the
// text, so "ab" sends Key_A with text "a" and then Key_B with text "b".
void Type(QWidget* widget, const QString& text) {
    for (QChar c : text)
        Key(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Styles may blend a little of a frame into a cell's background.
bool Near(const QColor& a, const QColor& b) {
    // Each of red, green and blue may differ by up to 24, and alpha is ignored: (255,240,10) is
    // near (255,255,0) because the differences 0, 15 and 10 all stay within the limit.
    constexpr int kTolerance = 24;
    return std::abs(a.red() - b.red()) <= kTolerance &&
           std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

// Reads the value stored in the table, not what the model displays, so a lookup cell gives its key
// ("1"), not "Tape files". Arguments go column first, and table rows count from 1: CellOf(grid, 0,
// 1) is the model's index(0, 0).
std::string CellOf(const TDatabaseGrid& grid, int column, int row) {
    return grid.Table().Cell(column, row);
}

// The external-programs table: a lookup column of file formats that is also
// denied, two button columns, and Delete empties a cell.
struct TProgramsPage {
    QWidget window;
    TDatabaseGrid* grid;
    QComboBox* list;
    QToolButton* button;
    // The table the lookup callback hands back as the source of display names for the "File
    // format" keys.
    TDatabaseTable formats;
    // Each OnCellValueChanged call is recorded as "name=text@row". For example, clearing
    // Parameters in table row 1 records "Parameters=@1".
    std::vector<std::string> changes;

    TProgramsPage() {
        window.resize(640, 240);
        grid = new TDatabaseGrid(&window);
        grid->setGeometry(0, 0, 640, 240);
        TDatabaseTable& table = grid->Table();
        // "File format" is both a lookup column and a denied one, so it shows a format name but
        // has no in-place editor and ignores Delete.
        table.SetDatabaseColumns("File format|Extension|Application|Parameters|Start directory");
        table.SetLookupColumns("File format");
        table.SetDeniedColumns("File format");
        table.SetButtonColumns("Application|Start directory");
        table.SetAllowCellDeletion(true);
        // Widths are given in pixels, in column order, separated by '|'.
        grid->setcolumnwidths(QStringLiteral("124|59|152|149|104"));
        formats.SetDatabaseColumns("ID|File format|Extension");
        formats.SetPrimaryKeyColumn("ID");
        formats.SetColumnTypes("Number|Text|Text");
        formats.AddRecordText("1|Tape files|tap");
        formats.AddRecordText("2|TZX tapes|tzx");
        formats.AddRecordText("3|Disk images|dsk");
        // The grid asks this callback which table and which column give a lookup cell its text.
        // Key "3" is looked up in formats by its "ID" key, and that record's "File format", "Disk
        // images", is shown.
        table.OnLookUpColumnChange = [this](const TDatabaseTable&, const std::string&, int, int,
                                            std::string& display, const TDatabaseTable*& source) {
            display = "File format";
            source = &formats;
        };
        table.OnCellValueChanged = [this](const TDatabaseTable&, int, const std::string& text,
                                          const std::string& name, int row) {
            changes.push_back(name + "=" + text + "@" + std::to_string(row));
        };
        // Fields are given in column order, and the first one is the format key. The empty last
        // field of the second record leaves its start directory empty, which later tests rely on.
        table.AddRecordText("1|tap|fuse|--machine 48|/tmp");
        table.AddRecordText("3|dsk|fuse|--machine plus3|");
        list = new QComboBox(&window);
        // The grid uses this one list and one button for every cell, and moves them over whichever
        // cell is current.
        grid->SetLookUpCombobox(list);
        button = new QToolButton(&window);
        button->setText(QStringLiteral("..."));
        grid->SetButton(button);
        window.show();
        // Lets show and layout take effect, so that isVisible and visualRect return real values.
        QApplication::processEvents();
    }
};

TEST(DatabaseGrid, ConfigurationColumnsAndWidths) {
    TProgramsPage page;
    TDatabaseGrid& grid = *page.grid;
    ASSERT_EQ(grid.model()->columnCount(), 5);
    ASSERT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Parameters"));
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
    EXPECT_FALSE(grid.horizontalHeader()->sectionsMovable());
    // The key shows as the file format it stands for.
    EXPECT_EQ(grid.model()->index(1, 0).data().toString(), QStringLiteral("Disk images"));
    // The edit role gives the stored key, while the display role gives the looked-up name.
    EXPECT_EQ(grid.model()->index(1, 0).data(Qt::EditRole).toString(), QStringLiteral("3"));

    EXPECT_EQ(grid.columnWidth(0), 124);
    EXPECT_EQ(grid.columnWidth(4), 104);
    EXPECT_EQ(grid.getcolumnwidths(), QStringLiteral("124|59|152|149|104"));
    // A width the user drags is stored; bad parts of a stored layout are ignored.
    grid.horizontalHeader()->resizeSection(1, 80);
    EXPECT_EQ(grid.getcolumnwidths(), QStringLiteral("124|80|152|149|104"));
    // "100" sets column 0, "x" and "-5" are skipped so columns 1 and 2 keep 80 and 152, "70" sets
    // column 3, and column 4 keeps 104 because the list ends early.
    grid.setcolumnwidths(QStringLiteral("100|x|-5|70"));
    EXPECT_EQ(grid.getcolumnwidths(), QStringLiteral("100|80|152|70|104"));
    EXPECT_EQ(grid.columnWidth(3), 70);
    EXPECT_EQ(grid.columnWidth(2), 152);
}

TEST(DatabaseGrid, DeniedCellsAndTheDeleteKey) {
    TProgramsPage page;
    TDatabaseGrid& grid = *page.grid;
    const QModelIndex format = grid.model()->index(0, 0);
    EXPECT_FALSE(grid.model()->flags(format).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 1)).testFlag(Qt::ItemIsEditable));

    grid.setFocus();
    grid.SelectCell(0, 1);
    // Asking to edit a denied cell opens no editor, which EditorOpen confirms.
    grid.edit(format);
    EXPECT_FALSE(grid.EditorOpen());
    // Delete on the denied format cell leaves its key "1" in place.
    Key(&grid, Qt::Key_Delete);
    EXPECT_EQ(CellOf(grid, 0, 1), "1");

    grid.SelectCell(3, 1);
    // Delete with Shift held does not empty the cell; only plain Delete does.
    Key(&grid, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(CellOf(grid, 3, 1), "--machine 48");
    // Plain Delete empties an editable cell, reports the change with an empty text and table row
    // 1, and marks the table as changed.
    Key(&grid, Qt::Key_Delete);
    EXPECT_EQ(CellOf(grid, 3, 1), "");
    EXPECT_EQ(page.changes.back(), "Parameters=@1");
    EXPECT_TRUE(grid.Table().HasChanged());

    // Making the table read-only removes the editable flag even from columns that allowed editing
    // before, and Delete stops emptying cells.
    grid.Table().SetReadOnlyDatabase(true);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)).testFlag(Qt::ItemIsEditable));
    grid.SelectCell(1, 1);
    Key(&grid, Qt::Key_Delete);
    EXPECT_EQ(CellOf(grid, 1, 1), "tap");
}

TEST(DatabaseGrid, InPlaceEditingReportsChanges) {
    TProgramsPage page;
    TDatabaseGrid& grid = *page.grid;
    grid.setFocus();
    grid.SelectCell(1, 2);
    // The editor opens as a QLineEdit inside the viewport, which is where the test looks for it.
    grid.edit(grid.model()->index(1, 1));
    ASSERT_TRUE(grid.EditorOpen());
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selecting everything first makes the typed "mgt" replace "dsk" instead of adding to it.
    editor->selectAll();
    Type(editor, QStringLiteral("mgt"));
    Key(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits and closes queued
    EXPECT_FALSE(grid.EditorOpen());
    // The new value reaches the table, and the change is reported with the column name, the text
    // and table row 2.
    EXPECT_EQ(CellOf(grid, 1, 2), "mgt");
    EXPECT_EQ(page.changes.back(), "Extension=mgt@2");
}

// The test passes if the grid can be destroyed with an editor open without crashing. The second
// half also runs processEvents after the grid is gone, while the commit from Return is still
// queued.
TEST(DatabaseGrid, GoesAwayWithAnEditorOpen) {
    auto page = std::make_unique<TProgramsPage>();
    page->grid->SelectCell(2, 1);
    page->grid->edit(page->grid->model()->index(0, 2));
    ASSERT_TRUE(page->grid->EditorOpen());
    page.reset();
    // Also when the editor's commit is still queued.
    page = std::make_unique<TProgramsPage>();
    page->grid->SelectCell(1, 1);
    page->grid->edit(page->grid->model()->index(0, 1));
    auto* editor = page->grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    Key(editor, Qt::Key_Return);
    page.reset();
    QApplication::processEvents();
}

// For a button column the shared button lines up with the cell's right edge, top and height, but
// is narrower, so part of the cell's text stays visible.
TEST(DatabaseGrid, ButtonSitsAtTheRightOfButtonCells) {
    TProgramsPage page;
    TDatabaseGrid& grid = *page.grid;
    grid.SelectCell(2, 1);
    ASSERT_TRUE(page.button->isVisible());
    const QRect cell = grid.visualRect(grid.model()->index(0, 2));
    EXPECT_EQ(page.button->geometry().right(), cell.right());
    EXPECT_EQ(page.button->geometry().top(), cell.top());
    EXPECT_EQ(page.button->height(), cell.height());
    EXPECT_LT(page.button->width(), cell.width());

    // "Extension" is not a button column, so the button hides; "Start directory" in row 2, whose
    // value is empty, shows it again.
    grid.SelectCell(1, 1);
    EXPECT_FALSE(page.button->isVisible());
    grid.SelectCell(4, 2);
    EXPECT_TRUE(page.button->isVisible());
    // Not while an editor is open, nor in a read-only table.
    grid.edit(grid.model()->index(1, 4));
    ASSERT_TRUE(grid.EditorOpen());
    EXPECT_FALSE(page.button->isVisible());
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Escape cancels the edit, and once the editor closes the button comes back over the same
    // cell.
    Key(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(grid.EditorOpen());
    EXPECT_TRUE(page.button->isVisible());
    // Switching to read-only hides the button at once, without the cell being selected again.
    grid.Table().SetReadOnlyDatabase(true);
    EXPECT_FALSE(page.button->isVisible());
}

// A pulse table whose "Symbol" column picks one of the symbols of a hidden
// "ID|Value" table from the drop-down list.
struct TSymbolTable {
    QWidget window;
    TDatabaseGrid* grid;
    QComboBox* list;
    TDatabaseTable symbols;

    TSymbolTable() {
        window.resize(400, 200);
        grid = new TDatabaseGrid(&window);
        grid->setGeometry(0, 0, 400, 200);
        TDatabaseTable& table = grid->Table();
        table.SetDatabaseColumns("Entry|Symbol|Repeats");
        // "Entry" is the denied primary key and is filled in automatically, so a new table starts
        // with one record keyed "1", as OnlyRecordAndEmptyRecord shows.
        table.SetDeniedColumns("Entry");
        table.SetPrimaryKeyColumn("Entry");
        table.SetLookupColumns("Symbol");
        table.SetAutoInitPrimaryKey(true);
        symbols.SetDatabaseColumns("ID|Value");
        symbols.SetPrimaryKeyColumn("ID");
        // Two values start with "ab" in different case ("Abc sync" and "aBort pulse"), which lets
        // the tests check that type-ahead ignores case and moves on as more letters are typed.
        for (const char* record : {"0|Pilot tone", "1|Abc sync", "2|Bit zero", "3|aBort pulse"})
            symbols.AddRecordText(record);
        table.OnLookUpColumnChange = [this](const TDatabaseTable&, const std::string&, int, int,
                                            std::string& display, const TDatabaseTable*& source) {
            display = "Value";
            source = &symbols;
        };
        list = new QComboBox(&window);
        grid->SetLookUpCombobox(list);
        window.show();
        QApplication::processEvents();
    }
};

TEST(DatabaseGrid, LookupListAndTypeAhead) {
    TSymbolTable t;
    TDatabaseGrid& grid = *t.grid;
    grid.Table().AddRecordText("1|2|10");
    grid.SelectCell(0, 1);
    EXPECT_FALSE(t.list->isVisible()) << "not over a denied column";
    grid.SelectCell(1, 1);
    ASSERT_TRUE(t.list->isVisible());
    // The list covers exactly the current cell and holds every symbol in table order. It starts on
    // "Bit zero" because the cell's key is "2".
    EXPECT_EQ(t.list->geometry(), grid.visualRect(grid.model()->index(0, 1)));
    ASSERT_EQ(t.list->count(), 4);
    EXPECT_EQ(t.list->itemText(1), QStringLiteral("Abc sync"));
    EXPECT_EQ(t.list->currentText(), QStringLiteral("Bit zero"));
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("Bit zero"));
    // Rows are made at least as tall as the list, so the list fits inside a cell.
    EXPECT_GE(grid.rowHeight(0), t.list->sizeHint().height());

    // "AB" in any case picks the first item starting with it; "ABO" the next.
    t.list->setFocus();
    // The typed text is kept in upper case. "AB" matches "Abc sync" at index 1 first, "ABO" skips
    // ahead to "aBort pulse" at index 3, and Backspace goes back to "AB" and index 1.
    Type(t.list, QStringLiteral("ab"));
    EXPECT_EQ(grid.Table().TypeAheadText(), "AB");
    EXPECT_EQ(t.list->currentIndex(), 1);
    Type(t.list, QStringLiteral("o"));
    EXPECT_EQ(t.list->currentIndex(), 3);
    Key(t.list, Qt::Key_Backspace);
    EXPECT_EQ(t.list->currentIndex(), 1);
    EXPECT_EQ(CellOf(grid, 1, 1), "2") << "typing alone changes nothing";

    // Choosing the item puts its key into the cell.
    emit t.list->activated(3);
    t.list->hidePopup();
    EXPECT_EQ(CellOf(grid, 1, 1), "3");
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("aBort pulse"));
    EXPECT_TRUE(grid.Table().HasChanged());

    // The list is gone: the cells show their keys and typing picks nothing.
    delete t.list;
    grid.SelectCell(1, 1);
    EXPECT_EQ(grid.LookUpCombobox(), nullptr);
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("3"));
}

TEST(DatabaseGrid, OnlyRecordAndEmptyRecord) {
    TSymbolTable t;
    TDatabaseGrid& grid = *t.grid;
    // With automatic keys an empty table already shows one record keyed "1".
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), QStringLiteral("1"));
    // Inserting fills the empty record, the next one is added.
    EXPECT_EQ(grid.Table().AddRecordText("1|0|5"), 1);
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.Table().AddRecordText("2|1|7"), 2);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.model()->index(1, 2).data().toString(), QStringLiteral("7"));
    grid.SelectCell(2, 2);
    // Deleting the row that holds the current cell moves the current cell up to row 1, in the same
    // column 2.
    grid.Table().DeleteRecord(2);
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 2));
    // Deleting the only record leaves one record keyed "1".
    grid.Table().DeleteRecord(1);
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(grid.model()->index(0, 1).data(Qt::EditRole).toString(), QString());
    EXPECT_EQ(grid.model()->index(0, 2).data().toString(), QString());
}

TEST(DatabaseGrid, MarkedRecordsAndCellColours) {
    TSymbolTable t;
    TDatabaseGrid& grid = *t.grid;
    grid.Table().AddRecordText("1|0|5");
    grid.Table().AddRecordText("2|1|7");
    grid.SetMarkedColor(QColor(255, 255, 0));
    // "2" marks the record whose Entry is 2, which is table row 2.
    grid.Table().SetMarkedIds("2");
    grid.SelectCell(2, 1);
    // CellColor takes the column and then the table row. A marked row gives the marked colour, and
    // an unmarked one gives an invalid colour, meaning no cell colour at all.
    EXPECT_EQ(grid.CellColor(0, 2), QColor(255, 255, 0));
    EXPECT_FALSE(grid.CellColor(0, 1).isValid());

    QImage shot = grid.viewport()->grab().toImage();
    const QRect marked = grid.visualRect(grid.model()->index(1, 2));
    // The pixel is taken a third of the cell's width right of its centre, away from the text at
    // the left.
    EXPECT_TRUE(Near(shot.pixelColor(marked.center() + QPoint(marked.width() / 3, 0)),
                     QColor(255, 255, 0)));

    // The callback changes only unmarked cells in column 2. Marked cells keep the yellow already
    // passed in, so CellColor(2, 2) stays yellow.
    grid.OnGetCellColor = [](TDatabaseGrid&, int column, QColor& colour, bool marked, int) {
        if (column == 2 && !marked) colour = QColor(0, 0, 255);
    };
    EXPECT_EQ(grid.CellColor(2, 1), QColor(0, 0, 255));
    EXPECT_EQ(grid.CellColor(2, 2), QColor(255, 255, 0));
    shot = grid.viewport()->grab().toImage();
    const QRect plain = grid.visualRect(grid.model()->index(0, 2));
    EXPECT_TRUE(
        Near(shot.pixelColor(plain.center() + QPoint(plain.width() / 3, 0)), QColor(0, 0, 255)))
        << "the current cell takes the cell colour too";
}

TEST(DatabaseGrid, MovingAColumnMovesItsData) {
    TProgramsPage page;
    TDatabaseGrid& grid = *page.grid;
    // With column moving turned on, dragging a header section also reorders the table's own
    // columns.
    grid.SetColumnMoving(true);
    // Moving "Application" to the front rewrites DatabaseColumns and resets the header to its
    // natural order. The cell data and the 152-pixel width move with the column, and "File
    // format", now in column 1, still shows its lookup name.
    grid.horizontalHeader()->moveSection(2, 0);
    EXPECT_EQ(grid.Table().DatabaseColumns(),
              "Application|File format|Extension|Parameters|Start directory");
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(0), 0);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), QStringLiteral("fuse"));
    EXPECT_EQ(grid.columnWidth(0), 152);
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), QStringLiteral("Disk images"));
}

TEST(DatabaseGrid, OwnerDrawnAndWrappedCells) {
    QWidget window;
    window.resize(400, 200);
    auto* grid = new TDatabaseGrid(&window);
    grid->setGeometry(0, 0, 400, 200);
    TDatabaseTable& table = grid->Table();
    table.SetDatabaseColumns("Parameter:|Value:");
    table.SetDeniedColumns("Parameter:");
    table.SetButtonColumns("Value:");
    // "Value:" is both owner-drawn and a button column. With wrapping on, the "\r" in its text
    // starts a new line.
    table.SetOwnerDrawColumns("Value:");
    table.SetWrapText(true);
    grid->setcolumnwidths(QStringLiteral("134|192"));
    table.AddRecordText("description:|first\rsecond");
    grid->setRowHeight(0, 60);
    std::vector<std::string> drawn;
    // The callback gets the column name and the table row, so it records "Value:1". It paints a
    // 6-pixel green strip across the top, and asks for default drawing only when the text starts
    // with "first", so the text is still drawn below the strip.
    grid->OnOwnerDrawCellEx = [&](TDatabaseGrid&, int, bool& drawDefault, QPainter& canvas,
                                  const QRect& rect, const QString& text, const QString& name,
                                  int row) {
        drawn.push_back(name.toStdString() + std::to_string(row));
        canvas.fillRect(QRect(rect.topLeft(), QSize(rect.width(), 6)), QColor(0, 128, 0));
        drawDefault = text.startsWith(QLatin1String("first"));
    };
    window.show();
    QImage shot = grid->viewport()->grab().toImage();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "Value:1");
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    // This point is 4 pixels in from the right edge and 3 pixels down, inside the green strip and
    // clear of the left-aligned text.
    EXPECT_EQ(shot.pixelColor(cell.right() - 4, cell.top() + 3), QColor(0, 128, 0));
    // The second line is drawn below the first.
    const int lineSpacing = QFontMetrics(grid->font()).lineSpacing();
    // The box starts one line spacing plus 2 pixels below the cell's top and is 60 pixels wide.
    // More than 10 pixels with lightness below 100 there means text was drawn on the second line.
    const int secondTop = cell.top() + 2 + lineSpacing;
    int dark = 0;
    for (int y = secondTop; y < secondTop + lineSpacing; ++y)
        for (int x = cell.left(); x < cell.left() + 60; ++x)
            if (shot.pixelColor(x, y).lightness() < 100) ++dark;
    EXPECT_GT(dark, 10);
}

} // namespace
