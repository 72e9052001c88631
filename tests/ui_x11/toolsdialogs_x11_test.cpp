// SPDX-License-Identifier: GPL-3.0-or-later
// The compare, import and archive dialogs on a real display; screenshots are
// kept for a look.

#include "ui/comparefileform.h"
#include "ui/importfileform.h"
#include "ui/openzipfileform.h"
#include "ui/spectrumblockimages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include "waitforexposed.h"

#include <gtest/gtest.h>

namespace {

// A small tape: a program and a code file, each a header and its data.
void FillTape(TSpectrumFile& file, int codeByte) {
    // The item is followed by blocks of 20, 300 and 6912 bytes. Only the 300-byte block uses
    // codeByte, so two tapes filled with different values differ only there.
    file.AddItem(btFileType, false, {"Simple tape files "});
    file.AddDataBlock(btStandardData, false, TByteBuffer(20, 1), 1000);
    file.AddDataBlock(btStandardData, false, TByteBuffer(300, static_cast<std::uint8_t>(codeByte)),
                      1000);
    file.AddDataBlock(btStandardData, false, TByteBuffer(6912, 0x38), 1000);
}

// How many pixels of a shot are of a strong colour (the state marks).
int ColouredPixels(const QImage& shot) {
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).saturation() > 150) ++coloured;
    return coloured;
}

TEST(ToolsDialogsOnDisplay, CompareDialog) {
    TSpectrumFile current, other;
    // The values 2 and 3 make the code blocks of the two tapes differ.
    FillTape(current, 2);
    FillTape(other, 3);
    TSpectrumBlockImages images;
    Tcomparefileform form;
    QImage shot;
    // ShowComparison runs a modal loop, so these steps are queued to run inside it, and OK closes
    // it. selectRow does not emit clicked, so the signal is emitted by hand to run the form's
    // click handling.
    QTimer::singleShot(0, &form, [&] {
        WaitForExposed(form);
        form.sourceListView()->selectRow(1);
        emit form.sourceListView()->clicked(form.sourceListView()->model()->index(1, 0));
        QApplication::processEvents();
        shot = form.grab().toImage();
        form.OkButton()->click();
    });
    form.ShowComparison(nullptr, current, QStringLiteral("/home/user/games/other.tzx"),
                        QStringLiteral("/home/user/games/current.tap"), other, &images);
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/comparefileform.png"));
    // The bound is 8 * 40 = 320 strongly coloured pixels, with saturation above 150.
    EXPECT_GT(ColouredPixels(shot), 8 * 40); // the marks of eight rows
}

TEST(ToolsDialogsOnDisplay, ImportDialog) {
    TSpectrumFile imported;
    FillTape(imported, 2);
    TSpectrumBlockImages images;
    Timportfileform form;
    QImage shot;
    // SelectImportBlocks blocks while the dialog is open, so the steps are queued inside its loop,
    // and Cancel closes it.
    QTimer::singleShot(0, &form, [&] {
        WaitForExposed(form);
        QAbstractItemModel* model = form.sourceListView()->model();
        // Clearing the check state through the model leaves two of the three offered blocks
        // checked.
        model->setData(model->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
        QApplication::processEvents();
        shot = form.grab().toImage();
        form.CancelButton()->click();
    });
    // Cancelling must make SelectImportBlocks return false. The status text is still read after
    // the dialog closes.
    EXPECT_FALSE(form.SelectImportBlocks(nullptr, imported,
                                         QStringLiteral("/home/user/games/some.tap"), &images));
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/importfileform.png"));
    // The FILE TYPE row is never offered: three blocks, one unchecked.
    EXPECT_EQ(form.Status(), QStringLiteral("2 block(s) of 3 checked"));
}

TEST(ToolsDialogsOnDisplay, ArchiveDialogInEveryView) {
    std::vector<TArchiveEntry> entries;
    const char* names[] = {"games/jetpac.tap", "games/manic.tzx", "screens/title.scr",
                           "readme.txt"};
    for (int i = 0; i < 4; ++i) {
        // Sizes grow by 2345 per entry, for example 1000 for i = 0 and 8035 for i = 3. index and
        // crcText differ for each entry.
        TArchiveEntry entry{names[i], 1000 + i * 2345, 1700000000, false};
        entry.index = i;
        entry.crcText = "1234ABC" + std::to_string(i);
        entries.push_back(entry);
    }
    TOpenZipFileForm form;
    form.SetEntries(entries);
    std::vector<std::pair<QAction*, QString>> views = {{form.DetailsAction(), "details"},
                                                       {form.LargesymbolsAction(), "large"},
                                                       {form.ListAction(), "list"}};
    // exec blocks, so the view cycling is queued to run inside its loop. The selection is made
    // before the views are switched, and a shot is saved for each view before OK is clicked.
    QTimer::singleShot(0, &form, [&] {
        WaitForExposed(form);
        form.FileListView()->setCurrentItem(form.FileListView()->topLevelItem(1));
        for (auto& [action, name] : views) {
            action->trigger();
            QApplication::processEvents();
            QImage shot = form.grab().toImage();
            ASSERT_FALSE(shot.isNull());
            shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/openzipfileform-") + name +
                      QStringLiteral(".png"));
        }
        form.OkButton()->click();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    // The accepted choice must be 1, matching the second top-level item that was selected.
    EXPECT_EQ(form.ChosenIndex(), std::optional<int>(1));
}

} // namespace
