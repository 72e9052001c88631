// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's export actions: enabled by the block, the save dialog set
// up with the kind's filter, and the block's stored bytes written unchanged,
// or for a screen block its drawn picture.

#include "formats/picture/blockpicture.h"
#include "formats/picture/kolformat.h"
#include "formats/picture/ulapalette.h"
#include "mainwindowfixture.h"
#include "model/filetypes.h"
#include "shell/fileio.h"
#include "shell/settingsstore.h"
#include "support/scriptedhost.h"
#include "ui/mainform.h"
#include "ui/qtpicturedecoder.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Returns an empty buffer when the file cannot be opened, otherwise every byte of it.
TByteBuffer ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    return TByteBuffer(bytes.begin(), bytes.end());
}

// Write stores bytes under the temporary folder, records a failed expectation if writing fails and
// returns the path anyway. Enabled reads an action's state by its object name.
class ExportActions : public MainWindowFixture {
  protected:
    QString Write(const QString& name, const TByteBuffer& bytes) {
        QString path = folder.path() + "/" + name;
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(path.toStdString(), bytes, error));
        return path;
    }
    bool Enabled(const char* action) { return window->Action(action)->isEnabled(); }
};

TEST_F(ExportActions, ScreenBlockAsScrAndBin) {
    // 6912 bytes filled with i * 13 truncated to a byte, so a byte-for-byte comparison catches
    // shifted or dropped data.
    TByteBuffer screen(6912);
    for (std::size_t i = 0; i < screen.size(); ++i)
        screen[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_TRUE(window->OpenFile(Write("in.scr", screen), false));
    window->ApplySelection(TBlockSelection{2});
    window->setbuttonstates();
    EXPECT_TRUE(Enabled("ExportAsScrAction"));
    EXPECT_TRUE(Enabled("ExportAsBinAction"));
    // The drawn screen as every picture kind but a map.
    for (const char* action : {"ExportAsPNGAction", "ExportAsGIFAction", "ExportAsJPGAction",
                               "ExportAsBMPAction", "ExportAsKOLAction"})
        EXPECT_TRUE(Enabled(action)) << action;
    // Only the map kind stays off for a screen block.
    EXPECT_FALSE(Enabled("ExportAsKOTAction"));

    QString target = folder.path() + "/out.scr";
    // The scripted host answers the save dialog with this path and records each dialog it was
    // asked for, so its filter can be checked.
    host.saveName = target.toStdString();
    window->Action("ExportAsScrAction")->trigger();
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_NE(host.dialogs[0].filter.find("Screen files (*.scr)"), std::string::npos)
        << host.dialogs[0].filter;
    // The exported file equals the screen bytes that were read in.
    EXPECT_EQ(ReadAll(target), screen);
    EXPECT_TRUE(host.messages.empty());

    // The file information items hold no data: only the binary export is off too.
    window->ApplySelection(TBlockSelection{0});
    window->setbuttonstates();
    EXPECT_FALSE(Enabled("ExportAsBinAction"));
    EXPECT_FALSE(Enabled("ExportAsScrAction"));
}

TEST_F(ExportActions, ScreenBlocksAsPicturesOfTheDrawnScreen) {
    // A ULAplus screen: the palette block after it colours the picture, as in the preview.
    TByteBuffer screen(6976);
    for (std::size_t i = 0; i < screen.size(); ++i)
        screen[i] = static_cast<std::uint8_t>(i * 37 + i / 11);
    ASSERT_TRUE(window->OpenFile(Write("in.scr", screen), false));
    window->ApplySelection(TBlockSelection{2});
    window->setbuttonstates();
    TRgbaImage drawn;
    // The picture drawn as the preview draws it, converted to RGB32 so that pixels compare with
    // what the image readers return.
    ASSERT_TRUE(RenderBlockPicture(drawn, File(), 2, true));
    const QImage expected = ToQImage(drawn).convertToFormat(QImage::Format_RGB32);

    struct Case {
        const char* action;
        const char* name;
        const char* filter;
        bool lossy;
    };
    // Each filter is matched as a fragment of the dialog's filter text.
    const Case cases[] = {
        {"ExportAsPNGAction", "out.png", "PNG image files (*.png)", false},
        {"ExportAsGIFAction", "out.gif", "(*.gif)", false},
        {"ExportAsBMPAction", "out.bmp", "(*.bmp)", false},
        {"ExportAsJPGAction", "out.jpg", "(*.jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Cleared for each case, so the dialog count and filter belong to this action only.
        host.dialogs.clear();
        QString target = folder.path() + "/" + c.name;
        host.saveName = target.toStdString();
        ASSERT_TRUE(Enabled(c.action));
        window->Action(c.action)->trigger();
        ASSERT_EQ(host.dialogs.size(), 1u);
        EXPECT_NE(host.dialogs[0].filter.find(c.filter), std::string::npos)
            << host.dialogs[0].filter;
        // Read back by the platform's own image readers.
        QImage written(target);
        ASSERT_FALSE(written.isNull());
        written = written.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(written.size(), expected.size());
        // The largest difference in any one channel over all pixels. Lossless kinds must reach 0,
        // while JPEG only has to stay under 128.
        int worst = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = expected.pixel(x, y), b = written.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        if (c.lossy)
            EXPECT_LT(worst, 128) << "JPEG keeps every pixel near its colour";
        else
            EXPECT_EQ(worst, 0) << "pixel for pixel";
    }
    // KOL: the screen's text, which draws as the same picture.
    QString kol = folder.path() + "/out.kol";
    host.saveName = kol.toStdString();
    window->Action("ExportAsKOLAction")->trigger();
    TRgbaImage kolPicture;
    // The KOL text is drawn again with the shared palette and must give the same pixels as the
    // rendered screen.
    ASSERT_EQ(DrawKolPicture(ReadAll(kol), SharedPalette().Colors(), kolPicture), TKolResult::Ok);
    EXPECT_EQ(kolPicture.pixels, drawn.pixels);
    // As a screen file it is its stored 6912 bytes, without the palette.
    QString scr = folder.path() + "/out.scr";
    host.saveName = scr.toStdString();
    window->Action("ExportAsScrAction")->trigger();
    // The screen export writes only the first 6912 bytes of the 6976 that were read.
    EXPECT_EQ(ReadAll(scr), TByteBuffer(screen.begin(), screen.begin() + 6912));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ExportActions, PictureBlockAsItsOwnKind) {
    // A 4 by 4 red picture encoded as PNG in memory and opened as a picture block.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "png"));
    TByteBuffer png(encoded.begin(), encoded.end());
    ASSERT_TRUE(window->OpenFile(Write("in.png", png), false));
    window->ApplySelection(TBlockSelection{2});
    window->setbuttonstates();
    // A PNG block exports only as PNG: neither the screen export nor a different picture kind is
    // offered.
    EXPECT_TRUE(Enabled("ExportAsPNGAction"));
    EXPECT_FALSE(Enabled("ExportAsScrAction"));
    EXPECT_FALSE(Enabled("ExportAsBMPAction"));

    QString target = folder.path() + "/copy.png";
    host.saveName = target.toStdString();
    window->Action("ExportAsPNGAction")->trigger();
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_NE(host.dialogs[0].filter.find("PNG image files (*.png)"), std::string::npos);
    // The stored PNG bytes are written back unchanged.
    EXPECT_EQ(ReadAll(target), png);
}

TEST_F(ExportActions, KolPictureAsKol) {
    // A Kolorist file built as text with CRLF line ends: the title, a blank line, 8 lines of
    // digits, a blank line and a final value.
    std::string text = "Kolorist image\r\n\r\n";
    for (int line = 0; line < 8; ++line)
        text += "10000001\r\n";
    text += "\r\n38\r\n";
    TByteBuffer kol(text.begin(), text.end());
    ASSERT_TRUE(window->OpenFile(Write("in.kol", kol), false));
    window->ApplySelection(TBlockSelection{2});
    window->setbuttonstates();
    // A KOL picture offers KOL export, but neither the map kind nor PNG.
    EXPECT_TRUE(Enabled("ExportAsKOLAction"));
    EXPECT_FALSE(Enabled("ExportAsKOTAction"));
    EXPECT_FALSE(Enabled("ExportAsPNGAction"));

    QString target = folder.path() + "/copy.kol";
    host.saveName = target.toStdString();
    window->Action("ExportAsKOLAction")->trigger();
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_NE(host.dialogs[0].filter.find("Kolorist pictures (*.kol)"), std::string::npos)
        << host.dialogs[0].filter;
    // The written file is byte for byte the KOL file that was opened.
    EXPECT_EQ(ReadAll(target), kol);
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
