// SPDX-License-Identifier: GPL-3.0-or-later
// The editable table control on a real display: a table of external programs
// with its "..." button over the current cell, and a pulse table with a
// marked record and the drop-down list over a lookup cell. The screenshot is
// kept for a look.

#include "ui/controls/databasegrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "waitforexposed.h"

#include <gtest/gtest.h>

namespace {

// Counts pixels whose red, green and blue each lie within 7 of colour, so slightly shifted shades
// still count. For the marked colour (255,236,139), a pixel (250,240,135) counts (differences 5,
// 4, 4) but (245,236,139) does not (red differs by 10).
int PixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 8 &&
                std::abs(pixel.green() - colour.green()) < 8 &&
                std::abs(pixel.blue() - colour.blue()) < 8)
                ++count;
        }
    return count;
}

// Two grids share one window: programs, whose lookup column is also denied, and pulses, with a
// lookup column, a marked record and an auto-filled key. Each grid's records point into a separate
// key table through its OnLookUpColumnChange callback.
TEST(DatabaseGridOnDisplay, ProgramsAndPulseTables) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Editable tables"));
    auto* layout = new QVBoxLayout(&window);

    auto* programs = new TDatabaseGrid(&window);
    // Lookup source for the programs table: the first field of each program record (1 to 3) is a
    // key in this table's ID column.
    TDatabaseTable formats;
    formats.SetDatabaseColumns("ID|File format|Extension");
    formats.SetPrimaryKeyColumn("ID");
    formats.AddRecordText("1|Tape files|tap");
    formats.AddRecordText("2|TZX tapes|tzx");
    formats.AddRecordText("3|+3 disk images|dsk");
    TDatabaseTable& programTable = programs->Table();
    programTable.SetDatabaseColumns("File format|Extension|Application|Parameters|Start directory");
    // The File format column is both a lookup column and a denied column, and the test expects its
    // drop-down to stay hidden.
    programTable.SetLookupColumns("File format");
    programTable.SetDeniedColumns("File format");
    // Cells in these two columns get the "..." button given at 345, which the test expects to be
    // visible once a cell is selected.
    programTable.SetButtonColumns("Application|Start directory");
    programTable.SetAllowCellDeletion(true);
    programs->setcolumnwidths(QStringLiteral("124|59|152|149|104"));
    // Every lookup column of this table is answered the same way: values come from formats, shown
    // through its "File format" column. The table argument, column name and both indices are
    // ignored.
    programTable.OnLookUpColumnChange = [&](const TDatabaseTable&, const std::string&, int, int,
                                            std::string& display, const TDatabaseTable*& source) {
        display = "File format";
        source = &formats;
    };
    // The leading 1 is the key of the "Tape files" record in formats.
    programTable.AddRecordText("1|tap|/usr/bin/fuse|--machine 48|/tmp");
    programTable.AddRecordText("2|tzx|/usr/bin/fuse|--machine 128|");
    programTable.AddRecordText("3|dsk|/usr/bin/fuse|--machine plus3|/home");
    // The combo box and the button are children of window, so the window deletes them; the grid
    // only gets them to show over the current cell.
    auto* programList = new QComboBox(&window);
    programs->SetLookUpCombobox(programList);
    auto* button = new QToolButton(&window);
    button->setText(QStringLiteral("..."));
    programs->SetButton(button);
    layout->addWidget(programs);

    auto* pulses = new TDatabaseGrid(&window);
    TDatabaseTable symbols;
    symbols.SetDatabaseColumns("ID|Value");
    symbols.SetPrimaryKeyColumn("ID");
    // The keys 0 to 3 give the names that Symbol cells show.
    for (const char* record : {"0|Pilot tone", "1|Sync pulses", "2|Bit zero", "3|Bit one"})
        symbols.AddRecordText(record);
    TDatabaseTable& pulseTable = pulses->Table();
    pulseTable.SetDatabaseColumns("Entry|Symbol|Repeats");
    pulseTable.SetDeniedColumns("Entry");
    pulseTable.SetPrimaryKeyColumn("Entry");
    pulseTable.SetLookupColumns("Symbol");
    pulseTable.SetAutoInitPrimaryKey(true);
    pulses->setcolumnwidths(QStringLiteral("60|160|80"));
    pulseTable.OnLookUpColumnChange = [&](const TDatabaseTable&, const std::string&, int, int,
                                          std::string& display, const TDatabaseTable*& source) {
        display = "Value";
        source = &symbols;
    };
    // Symbol 0 looks up "Pilot tone" in symbols, which 387 reads back from model row 0, column 1.
    pulseTable.AddRecordText("1|0|8063");
    pulseTable.AddRecordText("2|1|1");
    pulseTable.AddRecordText("3|2|400");
    const QColor marked(255, 236, 139);
    pulses->SetMarkedColor(marked);
    // Marks the record whose Entry is 2; that record is model row 1, which 393 measures.
    pulseTable.SetMarkedIds("2");
    auto* pulseList = new QComboBox(&window);
    pulses->SetLookUpCombobox(pulseList);
    layout->addWidget(pulses);

    window.resize(640, 360);
    window.show();
    WaitForExposed(window);
    programs->SelectCell(2, 2);
    // The expected text "Bit zero" is the third record's symbol 2 looked up in symbols, so this
    // selection has to land on that record's Symbol cell.
    pulses->SelectCell(1, 3);
    // Waits a second time, so the button and drop-downs placed by the selections are shown and
    // painted before they are checked and grabbed.
    WaitForExposed(window);

    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(programList->isVisible()) << "the file format column is denied";
    ASSERT_TRUE(pulseList->isVisible());
    EXPECT_EQ(pulseList->currentText(), QStringLiteral("Bit zero"));
    EXPECT_EQ(pulses->model()->index(0, 1).data().toString(), QStringLiteral("Pilot tone"));

    QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/databasegrid.png"));
    // The marked record's three cells show the marked colour.
    const QRect markedRow = pulses->visualRect(pulses->model()->index(1, 0))
                                .united(pulses->visualRect(pulses->model()->index(1, 2)));
    // The count must exceed half of the row's area, which leaves room for grid lines and text.
    // With the widths 60+160+80 from 360, a row 20 pixels high needs more than 3000 matching
    // pixels.
    EXPECT_GT(PixelsNear(shot, marked), markedRow.width() * markedRow.height() / 2);
}

} // namespace
