// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comparefileform.h"
#include "ui/spectrumblockimages.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each block's bytes differ only in the first, so the values passed decide which blocks match;
// every block added gets the same pause, -1 unless given.
void Fill(TSpectrumFile& file, std::initializer_list<int> firstBytes, int pause = -1) {
    for (int first : firstBytes)
        file.AddDataBlock(btStandardData, false,
                          TByteBuffer{static_cast<std::uint8_t>(first), 2, 3}, pause);
}

// Gives the one selected row, or -1 when no row or several rows are selected, so a missing or
// wrong sync shows up as -1.
int SelectedRow(QTableView* list) {
    QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
}

TEST(CompareFileForm, ShowsBothListsWithTheirStatesAndSummaries) {
    TSpectrumFile source, dest;
    // Against dest 1,2,3,4,5, blocks 1 and 2 match in place while 5, 3 and 4 match elsewhere,
    // which yields the status counts 2 and 3.
    Fill(source, {1, 2, 5, 3, 4});
    Fill(dest, {1, 2, 3, 4, 5});
    // Only the dest's first block gets this pause; it stays without effect until pause comparison
    // is switched on.
    dest.SetBlockPause(0, "1000");
    TSpectrumBlockImages images;
    // The main list's columns, one of them hidden.
    QStandardItemModel columns(0, 9);
    QTableView mainList;
    mainList.setModel(&columns);
    for (int column = 0; column < 9; ++column)
        mainList.setColumnWidth(column, 100 + column);
    mainList.setColumnHidden(7, true);
    Tcomparefileform form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Compare files..."));
    EXPECT_EQ(form.ComparePauseAction()->toolTip(), QStringLiteral("toggle pause comparison"));
    EXPECT_EQ(form.CompareSkipExpandAction()->toolTip(),
              QStringLiteral("toggle address, skip and expand value comparison"));
    // The name passed first appears on the destination label and the second on the source label,
    // as the two checks below confirm.
    form.Prepare(&mainList, source, QStringLiteral("other.tap"), QStringLiteral("current.tap"),
                 dest, &images);
    EXPECT_EQ(form.SourceFileText()->text(), QStringLiteral("current.tap"));
    EXPECT_EQ(form.DestFileText()->text(), QStringLiteral("other.tap"));
    EXPECT_FALSE(form.ComparePauseAction()->isChecked());
    EXPECT_FALSE(form.CompareSkipExpandAction()->isChecked());
    EXPECT_EQ(form.sourceListView()->model()->rowCount(), 5);
    EXPECT_EQ(
        form.SourceStatus(),
        QStringLiteral("2 line(s) equal at same position; 3 line(s) equal at different position"));
    // The first column is wider, for the state mark; its decoration carries the mark.
    EXPECT_EQ(form.sourceListView()->columnWidth(0), 100 + 16);
    EXPECT_EQ(form.destListView()->columnWidth(3), 103);
    EXPECT_TRUE(form.destListView()->isColumnHidden(7));
    QAbstractItemModel* model = form.sourceListView()->model();
    // Row 2 is the third block, whose first column reads 0003.
    EXPECT_EQ(model->data(model->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("0003"));
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::DecorationRole).value<QPixmap>().isNull());
    // Pauses do not take part: that column is red and struck out.
    EXPECT_TRUE(model->data(model->index(0, 8), Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_TRUE(model->data(model->index(0, 4), Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(model->data(model->index(0, 1), Qt::FontRole).isValid());

    // Clicking a moved block selects its partner in the other list.
    QTableView* sourceList = form.sourceListView();
    sourceList->setCurrentIndex(model->index(2, 0));
    emit sourceList->clicked(model->index(2, 0));
    // Source row 2 holds the block starting with 5, which lies at dest row 4.
    EXPECT_EQ(SelectedRow(form.destListView()), 4);
    // So does a key released in the other list.
    form.destListView()->setCurrentIndex(form.destListView()->model()->index(3, 0));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(form.destListView(), &release);
    // Dest row 3 holds the block starting with 4, which lies at source row 4, so the key release
    // on that row selects it.
    EXPECT_EQ(SelectedRow(sourceList), 4);

    // With pauses compared the first block no longer matches.
    form.ComparePauseAction()->trigger();
    // Block 0 now differs by its pause and moves from equal in place to unequal, turning the
    // counts 2 and 3 into 1, 3 and 1.
    EXPECT_EQ(form.SourceStatus(),
              QStringLiteral("1 line(s) equal at same position; 3 line(s) equal at different "
                             "position; 1 line(s) unequal"));
    EXPECT_EQ(form.DestStatus(), form.SourceStatus());
    EXPECT_FALSE(model->data(model->index(0, 8), Qt::FontRole).isValid());
    form.CompareSkipExpandAction()->trigger();
    EXPECT_FALSE(model->data(model->index(0, 4), Qt::FontRole).isValid());
}

TEST(CompareFileForm, ShownModallyAndClosedWithOk) {
    TSpectrumFile source;
    Fill(source, {1});
    Tcomparefileform form;
    bool shown = false;
    // The zero-delay timer fires inside the modal loop that ShowComparison runs, so it can see the
    // window shown and end the loop with OK; without it the call would not return.
    QTimer::singleShot(0, &form, [&] {
        shown = form.isVisible();
        form.OkButton()->click();
    });
    // A null main list and null images are passed here, and comparing a file with itself leaves
    // its single block equal at the same position.
    form.ShowComparison(nullptr, source, QStringLiteral("b"), QStringLiteral("a"), source, nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.SourceStatus(), QStringLiteral("1 line(s) equal at same position"));
}

} // namespace
