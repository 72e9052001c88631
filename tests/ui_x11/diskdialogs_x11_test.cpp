// SPDX-License-Identifier: GPL-3.0-or-later
// The disk dialogs on a real display, over a DSK, a TRD and an MGT sample:
// the content dialog with a file selected (its units in the grid and its
// bytes in the byte view), the properties pies, and one unit's bytes. The
// screenshots are kept for a look.

#include "formats/disk/commondiskimage.h"
#include "formats/formattable.h"
#include "model/filetypes.h"
#include "ui/blockcontentform.h"
#include "ui/byteeditor.h"
#include "ui/controls/diskblockgrid.h"
#include "ui/diskimagecontentform.h"
#include "ui/diskpropertiesform.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "waitforexposed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// One disk sample: its folder under the shared test data, its file name, the type whose reader
// parses it, and the base name of its screenshots.
struct TSample {
    const char* folder;
    const char* name;
    TFileTypeId type;
    const char* shot;
};

// The whole file is read into one buffer and passed to the reader registered for the sample's
// type; an unopenable file gives false, otherwise the reader's ok flag decides.
bool Load(TSpectrumFile& file, const TSample& sample) {
    fs::path path = fs::path(TAPELOOM_SHARED_TESTDATA) / sample.folder / sample.name;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    TByteBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TReadRequest request;
    request.bytes = bytes;
    request.fileType = sample.type;
    request.fileName = sample.name;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    return ReaderOf(sample.type)(file, request).ok;
}

// Only exact matches count, so anti-aliased edges in near shades are left out and the thresholds
// below are lower bounds.
int CountColour(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Only a live row with at least one unit can be selected and then opened into a unit's bytes; -1
// means no row qualifies.
int FirstLiveRow(const TDiskContentModel& model) {
    for (std::size_t i = 0; i < model.Rows().size(); ++i)
        if (model.Rows()[i].live && !model.Rows()[i].units.empty()) return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(DiskDialogsOnDisplay, ContentAndPropertiesOfDskTrdMgt) {
    const TSample samples[] = {
        {"dsk", "zesarux_testdsk.dsk", ftDsk, "disk-content-dsk"},
        {"trd", "peer_scl2trd_thexfact.trd", ftTrd, "disk-content-trd"},
        {"mgt", "fuse_success.mgt", ftMgt, "disk-content-mgt"},
    };
    for (const TSample& sample : samples) {
        SCOPED_TRACE(sample.name);
        TSpectrumFile file;
        ASSERT_TRUE(Load(file, sample));
        const auto* image = dynamic_cast<const Tcommondiskimage*>(file.DiskImage());
        ASSERT_NE(image, nullptr);

        Tdiskimagecontentform form;
        QImage shot, unitShot;
        QString status, unitCaption;
        int rows = 0;
        // Execute runs the dialog modally, so the checks are queued on a zero-delay timer that
        // fires inside the dialog's own event loop; they write into locals captured by reference,
        // which are read after Execute returns.
        QTimer::singleShot(0, &form, [&] {
            WaitForExposed(form);
            rows = form.FileList()->topLevelItemCount();
            int row = FirstLiveRow(form.Model());
            // With no qualifying row nothing is selected, and the status and unit checks after
            // Execute fail.
            if (row >= 0) form.FileList()->topLevelItem(row)->setSelected(true);
            QApplication::processEvents();
            status = form.StatusLine()->text();
            shot = form.grab().toImage();
            if (row >= 0) {
                int unit = form.Model().Rows()[static_cast<std::size_t>(row)].units.front();
                // BlockDblClick opens the unit's byte dialog modally as well, so its checks are
                // queued the same way before the call; they run inside that dialog's loop, and its
                // OK button returns control here.
                QTimer::singleShot(0, &form, [&] {
                    TBlockContentForm& bytes = form.BlockContent();
                    WaitForExposed(bytes);
                    unitCaption = bytes.windowTitle();
                    unitShot = bytes.grab().toImage();
                    bytes.OkButton()->click();
                });
                form.BlockDblClick(unit);
            }
            // Clicking OK ends Execute, so it has to be the last step of the queued checks.
            form.OkButton()->click();
        });
        form.Execute(*image);
        // The list has one top-level row per directory entry of the image.
        EXPECT_EQ(rows, image->DirectoryEntries());
        ASSERT_FALSE(shot.isNull());
        shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/") + sample.shot + ".png");
        EXPECT_TRUE(status.startsWith("Selected file: \"")) << status.toStdString();
        // The selected file's bytes are blue cells in the byte view.
        EXPECT_GT(CountColour(shot, QColor(0, 0, 255)), 100);
        ASSERT_FALSE(unitShot.isNull());
        unitShot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/") + sample.shot + "-unit.png");
        EXPECT_TRUE(unitCaption.startsWith("Block no. ")) << unitCaption.toStdString();

        TDiskPropertiesForm properties;
        QImage pies;
        // The properties dialog is also modal, so the same queued grab-then-OK pattern is used.
        QTimer::singleShot(0, &properties, [&] {
            WaitForExposed(properties);
            pies = properties.grab().toImage();
            properties.OkButton()->click();
        });
        properties.Execute(image);
        ASSERT_FALSE(pies.isNull());
        pies.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/") + sample.shot + "-properties.png");
        // Used entries and used bytes are blue wedges; free ones aqua.
        EXPECT_GT(CountColour(pies, QColor(0, 0, 255)), 50);
        EXPECT_GT(CountColour(pies, QColor(0, 255, 255)), 50);
    }
}
