// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/importfileform.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Adds one standard data block per value, each two bytes long with the value first and a zero
// after it, so that the blocks left after an import can be told apart by their first byte; -1 is
// passed for the last argument, as every other call in these tests does.
void Fill(TSpectrumFile& file, std::initializer_list<int> firstBytes) {
    for (int first : firstBytes)
        file.AddDataBlock(btStandardData, false, TByteBuffer{static_cast<std::uint8_t>(first), 0},
                          -1);
}

// Unchecking rows 0, 2 and 4 of five leaves rows 1 and 3 ticked, hence "2 block(s) of 5 checked";
// the select-all and unselect-all actions switch the status to the "all blocks" wordings.
TEST(ImportFileForm, TickBoxesAndStatus) {
    TSpectrumFile imported;
    Fill(imported, {1, 2, 3, 4, 5});
    QTableView mainList;
    Timportfileform form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import file..."));
    EXPECT_EQ(form.CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form.SelectAllAction()->toolTip(), QStringLiteral("enables all checkboxes"));
    EXPECT_EQ(form.UnSelectAllAction()->toolTip(), QStringLiteral("disables all checkboxes"));
    form.Prepare(&mainList, imported, QStringLiteral("some.tap"), nullptr);
    EXPECT_EQ(form.SourceFileText()->text(), QStringLiteral("some.tap"));
    EXPECT_EQ(form.Status(), QStringLiteral("all blocks checked"));
    QAbstractItemModel* model = form.sourceListView()->model();
    EXPECT_TRUE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    // Boxes are unticked through the model's setData with CheckStateRole, the same path a click on
    // a box takes.
    for (int row : {0, 2, 4})
        model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(form.Status(), QStringLiteral("2 block(s) of 5 checked"));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    form.UnSelectAllAction()->trigger();
    EXPECT_EQ(form.Status(), QStringLiteral("all blocks unchecked"));
    form.SelectAllAction()->trigger();
    EXPECT_EQ(form.Status(), QStringLiteral("all blocks checked"));
}

// SelectImportBlocks runs the form modally, so each click is queued with singleShot(0) and only
// runs once the form's own event loop has started; without the timer the call would never return.
TEST(ImportFileForm, OkKeepsTheTickedBlocksAndCancelNone) {
    TSpectrumFile imported;
    Fill(imported, {1, 2, 3});
    Timportfileform form;
    QTimer::singleShot(0, &form, [&] {
        QAbstractItemModel* model = form.sourceListView()->model();
        model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        form.OkButton()->click();
    });
    // With blocks 1, 2 and 3 and row 1 unticked, OK keeps the first and the third, so index 1 now
    // starts with 3.
    ASSERT_TRUE(form.SelectImportBlocks(nullptr, imported, QStringLiteral("x"), nullptr));
    ASSERT_EQ(imported.Count(), 2);
    EXPECT_EQ(imported.GetBlockData(1)[0], 3);

    QTimer::singleShot(0, &form, [&] { form.CancelButton()->click(); });
    // Cancel returns false and leaves the two remaining blocks as they are.
    EXPECT_FALSE(form.SelectImportBlocks(nullptr, imported, QStringLiteral("x"), nullptr));
    EXPECT_EQ(imported.Count(), 2);
    // All unticked and OK: nothing left to insert.
    QTimer::singleShot(0, &form, [&] {
        form.UnSelectAllAction()->trigger();
        form.OkButton()->click();
    });
    // OK with every box unticked also returns false.
    EXPECT_FALSE(form.SelectImportBlocks(nullptr, imported, QStringLiteral("x"), nullptr));
}

} // namespace
