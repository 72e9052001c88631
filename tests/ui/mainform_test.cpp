/*
 * Checks the main window's block list in two ways. First, with no file loaded, the list reports
 * nine columns with fixed captions and widths under a "File structure:" label. Second, the list
 * model follows the window's TSpectrumFile. Blocks added inside a TUpdateGuard bracket reach the
 * model, and so do a rename, a delete and a clear made outside one.
 */
#include "ui/blocklistmodel.h"
#include "ui/mainform.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

TEST(Mainform, ShowsTheEmptyReport) {
    Tmainform window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tapeloom    "));
    QTableView* view = window.blocksListView();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->columnCount(), 9);
    EXPECT_EQ(model->rowCount(), 0);
    // Captions and widths are indexed by column, in the order the model reports them.
    const char* captions[] = {"No.:", "Block type/name:", "Additional info:", "Length:", "Address:",
                              "Skip:", "Expand:", "CRC:", "Pause:"};
    const int widths[] = {60, 180, 180, 60, 60, 60, 60, 90, 80};
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QString::fromLatin1(captions[column]));
        EXPECT_EQ(view->columnWidth(column), widths[column]);
    }
    bool captionFound = false;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("File structure:")) captionFound = true;
    EXPECT_TRUE(captionFound);
}

TEST(BlockListModel, FollowsTheBlockFile) {
    Tmainform window;
    TSpectrumFile& file = window.SpectrumFile();
    QAbstractItemModel* model = window.blocksListView()->model();
    {
        // Both blocks are added inside the guard; the row count is only checked after the guard's
        // scope has closed.
        TUpdateGuard guard(file);
        // A custom data block holding "abc" with a pause of 500 and a flag of 7; columns 0, 2, 7
        // and 8 then show its four-digit number, its flag, its CRC as eight hex digits and its
        // pause.
        file.AddDataBlock(btCustomData, false, TByteBuffer{'a', 'b', 'c'}, 500, {7});
        file.AddDataBlock(btStandardData, true, TByteBuffer{0xE9}, -1);
    }
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "0001");
    EXPECT_EQ(model->data(model->index(0, 2), Qt::DisplayRole).toString(), "Flag:7");
    EXPECT_EQ(model->data(model->index(0, 7), Qt::DisplayRole).toString(), "352441C2");
    EXPECT_EQ(model->data(model->index(0, 8), Qt::DisplayRole).toString(), "500");
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    // The pause column is right-aligned; masking with AlignRight ignores any vertical alignment
    // flags set beside it.
    EXPECT_EQ(model->data(model->index(0, 8), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight);

    // A change outside an update bracket reaches the model too.
    file.SetBlockName(1, "  Caf\xE9");
    // The new name carries a Latin-1 byte (0xE9), and the model shows it as the character é.
    EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), QString::fromUtf8("  Café"));
    // Deleting row 0 leaves one row, and Clear leaves none.
    file.DeleteBlock(0);
    EXPECT_EQ(model->rowCount(), 1);
    file.Clear();
    EXPECT_EQ(model->rowCount(), 0);
}

} // namespace
