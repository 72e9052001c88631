// SPDX-License-Identifier: GPL-3.0-or-later
// The disk dialogs offscreen: pixels of the pie chart and the unit grid,
// and the content dialog over a shared TR-DOS sample.

#include "editors/diskproperties.h"
#include "formats/disk/commondiskimage.h"
#include "formats/formattable.h"
#include "model/filetypes.h"
#include "ui/byteeditor.h"
#include "ui/controls/cakediagram.h"
#include "ui/controls/diskblockgrid.h"
#include "ui/diskimagecontentform.h"
#include "ui/diskpropertiesform.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Reads the sample at the shared test data folder joined with folder and name, and returns false
// when the file is absent so the caller can choose between failing and skipping. Otherwise the
// whole file goes into one request with its type, name and byte count, and the result is the ok
// flag of the reader that ReaderOf picks for the type.
bool LoadShared(TSpectrumFile& file, const char* folder, const char* name, TFileTypeId type) {
    fs::path path = fs::path(TAPELOOM_SHARED_TESTDATA) / folder / name;
    if (!fs::exists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    TByteBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TReadRequest request;
    request.bytes = bytes;
    request.fileType = type;
    request.fileName = name;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    return ReaderOf(type)(file, request).ok;
}

} // namespace

// Renders the diagram to an image and checks chosen pixels against the face, side and segment
// colours, with the legend off and then on.
TEST(CakeDiagramPixels, WedgesSideAndLegend) {
    TCakeDiagram cake;
    cake.resize(202, 202);
    cake.SetLegend(false);
    // Twenty percent of the 202-pixel height gives the depth of 40 named below, which sets where
    // the face ends and the side band begins.
    cake.SetCakeHeightPercent(20);
    const QColor face(0xC0, 0xC0, 0xC0), side(0x80, 0x80, 0x80);
    cake.SetFaceColor(face);
    cake.SetSideColor(side);
    std::vector<TSegment> segments(3);
    segments[0] = {Qt::red, Qt::darkRed, 90, {}, {}, false};
    segments[1] = {Qt::green, Qt::darkGreen, -30, {}, {}, false}; // draws nothing, moves back
    segments[2] = {Qt::blue, Qt::darkBlue, 60, {}, {}, false};    // so covers 60..120
    cake.SetSegments(segments);
    QImage image = cake.Render();
    // Depth 40, radii 100 and 79: centre (100, 79).
    EXPECT_EQ(image.pixelColor(130, 50), QColor(Qt::red));       // upper right quarter
    EXPECT_EQ(image.pixelColor(60, 50), face);                   // upper left: no segment
    EXPECT_EQ(image.pixelColor(170, 95), QColor(Qt::blue));      // 60..120, right of centre
    EXPECT_EQ(image.pixelColor(100, 185), side);                 // front band, nothing there
    EXPECT_EQ(image.pixelColor(197, 115), QColor(Qt::darkBlue)); // blue's side below 90..120
    // Every pixel is checked, so the negative segment's face colour must not appear anywhere in
    // the picture.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixelColor(x, y), QColor(Qt::green)) << x << "," << y;

    // With a legend the cake moves up and the legend squares show the colours.
    segments[0].ShowLegend = true;
    segments[0].Text = QStringLiteral("used (%s)");
    segments[0].DisplayValue = QStringLiteral("4");
    cake.SetSegments(segments);
    cake.SetLegend(true);
    QImage withLegend = cake.Render();
    int redRows = 0;
    // Rows from y 170 downward are counted once each, because the break stops at the first red
    // pixel. More than five such rows means a red legend square was drawn under the cake.
    for (int y = 170; y < withLegend.height(); ++y)
        for (int x = 0; x < withLegend.width(); ++x)
            if (withLegend.pixelColor(x, y) == QColor(Qt::red)) {
                ++redRows;
                break;
            }
    EXPECT_GT(redRows, 5);
}

TEST(DiskBlockGridView, CellsDiscsAndClicksOnEmptyCells) {
    TDiskBlockGrid grid;
    grid.resize(600, 200);
    grid.SetCellSize(26);
    // A count of zero is raised to one unit, so the grid never has an empty unit range.
    grid.SetBlockCount(0);
    EXPECT_EQ(grid.BlockCount(), 1);
    // With 16 columns (the last header is "+15" and row 1 begins at unit 16), 20 units fill 2
    // rows.
    grid.SetBlockCount(20);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.model()->headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(), "+15");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "16");
    // Units 0 and 1 are reserved, 2 to 9 used and 10 to 19 free. Units from 20 on are left unset
    // by the callback.
    grid.OnGetBlockType = [](int unit, TUnitAppearance& cell) {
        if (unit < 20) cell.kind = unit < 2 ? dbreserved : unit < 10 ? dbused : dbfree;
    };
    grid.show();
    QApplication::processEvents();
    QImage shot = grid.viewport()->grab().toImage();
    auto centre = [&](int unit) {
        QRect rect = grid.UnitRect(unit);
        return shot.pixelColor(rect.center());
    };
    // Disc colours by kind: reserved red, used blue and free grey, each read at the centre of its
    // unit's cell.
    EXPECT_EQ(centre(0), QColor(Qt::red));
    EXPECT_EQ(centre(5), QColor(Qt::blue));
    EXPECT_EQ(centre(12), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_NE(centre(25), QColor(0xC0, 0xC0, 0xC0)); // empty cell: no disc
    // The unit's cell is at least as wide as the cell size that was set.
    EXPECT_GE(grid.UnitRect(5).width(), 26);

    std::vector<int> clicks;
    QObject::connect(&grid, &TDiskBlockGrid::BlockClick, [&](int unit) { clicks.push_back(unit); });
    // The cell at row 1, column 15 is unit 1 * 16 + 15 = 31, which is the unit BlockClick must
    // report.
    emit grid.clicked(grid.model()->index(1, 15));
    EXPECT_EQ(clicks, std::vector<int>{31});
}

TEST(DiskDialogs, ContentOfSharedTrdSample) {
    TSpectrumFile file;
    // A missing sample fails the test when CI is "true" and skips it otherwise.
    if (!LoadShared(file, "trd", "peer_scl2trd_thexfact.trd", ftTrd)) {
        // Under CI the shared samples must be there.
        const char* ci = std::getenv("CI");
        ASSERT_FALSE(ci && std::string(ci) == "true") << "trd/peer_scl2trd_thexfact.trd missing";
        GTEST_SKIP() << "shared sample trd/peer_scl2trd_thexfact.trd missing";
    }
    const auto* image = dynamic_cast<const Tcommondiskimage*>(file.DiskImage());
    ASSERT_NE(image, nullptr);
    Tdiskimagecontentform form;
    ASSERT_TRUE(form.Fill(*image));
    // The form mirrors the image: one list row per directory entry, a byte view as long as the raw
    // image data and a grid with one unit per total block.
    EXPECT_EQ(form.FileList()->topLevelItemCount(), image->DirectoryEntries());
    EXPECT_EQ(form.ByteView()->DataSize(), static_cast<std::int64_t>(image->GetImageData().size()));
    EXPECT_EQ(form.Grid()->BlockCount(), image->TotalBlocks());
    form.FileList()->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(form.StatusLine()->text().startsWith("Selected file: \""));
    // The first unit of the first file's row, kept for clicking that file back into selection
    // below.
    int first = form.Model().Rows()[0].units.front();
    // A click on a reserved unit highlights the reserved area and deselects.
    form.BlockClick(3);
    EXPECT_TRUE(form.FileList()->selectedItems().isEmpty());
    EXPECT_TRUE(form.Model().ReservedHighlight());
    // A click on a file's unit selects its row again.
    form.BlockClick(first);
    ASSERT_EQ(form.FileList()->selectedItems().size(), 1);
    EXPECT_EQ(form.FileList()->indexOfTopLevelItem(form.FileList()->selectedItems().front()), 0);
    // Emptying drops the grid back to its one-unit minimum and clears the list.
    form.Empty();
    EXPECT_EQ(form.Grid()->BlockCount(), 1);
    EXPECT_EQ(form.FileList()->topLevelItemCount(), 0);

    // The properties form splits the FAT diagram into three segments and the image diagram into
    // four, and the first image segment shows the capacity as its number.
    TDiskPropertiesForm properties;
    properties.Fill(*image);
    ASSERT_EQ(properties.FatDiagram()->Segments().size(), 3u);
    ASSERT_EQ(properties.ImageDiagram()->Segments().size(), 4u);
    EXPECT_EQ(properties.ImageDiagram()->Segments()[0].DisplayValue,
              QString::number(image->Capacity()));
}
