// SPDX-License-Identifier: GPL-3.0-or-later
// Save as into another medium in the window: a tape saved as a +3 disk is
// written without a question when nothing is lost, and the window then shows
// the disk as opening it would.

#include "formats/loadsave.h"
#include "mainwindowfixture.h"
#include "model/blocktypes.h"
#include "shell/fileio.h"
#include "shell/openfile.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class MainWindowSaveAs : public MainWindowFixture {
  protected:
    void Settle() {
        QApplication::processEvents();
        window->setbuttonstates();
    }
    QString Status(const char* field) {
        return window->StatusField(QString::fromLatin1(field))->text();
    }
    // The texts of one column of the list, as the window shows them.
    QStringList Column(int column) {
        QAbstractItemModel* model = window->blocksListView()->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->data(model->index(row, column), Qt::DisplayRole).toString();
        return texts;
    }
};

TEST_F(MainWindowSaveAs, ATapeSavedAsADiskIsShownAsTheDisk) {
    Start();
    // The tape's data bodies: every one of them must be on the disk.
    TFileReadResult read = ReadWholeFile(some);
    ASSERT_TRUE(read.ok);
    TSpectrumFile tape;
    ASSERT_EQ(LoadFile(tape, read.bytes.Span(), some, {}).type, ftTap);
    std::vector<TByteBuffer> bodies;
    for (int row = 0; row < tape.Count(); ++row)
        if (DataBodyTypes().Contains(tape.GetBlockType(row)))
            bodies.push_back(tape.GetBlockDataCopy(row));
    ASSERT_EQ(bodies.size(), 2u);

    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    Settle();
    ASSERT_EQ(Status("FileTypeInfoLabel"), QStringLiteral("*.tap-file"));
    ASSERT_EQ(Status("DiskInfoLabel"), QString());

    std::string target = (fs::path(folder.path().toStdString()) / "some.dsk").string();
    host.saveName = target;
    host.questions.clear();
    host.messages.clear();
    window->Action("FileSaveAsAction")->trigger();
    Settle();

    // Nothing asked, nothing said: every block went onto the disk.
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    ASSERT_TRUE(fs::exists(target));

    // The window now holds the disk: caption, status bar and rows.
    EXPECT_EQ(window->windowTitle(), QString::fromStdString("Tapeloom    [" + target + "]"));
    EXPECT_EQ(Status("FileTypeInfoLabel"), QStringLiteral("*.dsk-file"));
    EXPECT_EQ(Status("DiskInfoLabel"), QStringLiteral("DSK-image loaded"));
    // The path is shortened to fit; its end names the disk.
    EXPECT_TRUE(Status("PathLabel").endsWith(QStringLiteral("/some.dsk")))
        << Status("PathLabel").toStdString();
    EXPECT_EQ(Status("ModifiedInfoLabel"), QString());
    EXPECT_EQ(Status("LinesInfoLabel"), QString::number(File().Count()) + QStringLiteral(" lines"));
    EXPECT_EQ(window->Document().Name().FileType(), ftDsk);
    EXPECT_FALSE(window->Action("FileSaveAction")->isEnabled());
    EXPECT_FALSE(window->Action("EditUndoAction")->isEnabled());
    ASSERT_NE(File().DiskImage(), nullptr);

    QStringList names = Column(1);
    EXPECT_TRUE(names.contains(QStringLiteral("  Disk format (type)")))
        << names.join('\n').toStdString();
    EXPECT_FALSE(names.filter(QStringLiteral("LOADER")).isEmpty())
        << names.join('\n').toStdString();
    EXPECT_FALSE(names.filter(QStringLiteral("CODE")).isEmpty()) << names.join('\n').toStdString();
    for (const TByteBuffer& body : bodies) {
        bool found = false;
        for (int row = 0; row < File().Count() && !found; ++row)
            found = File().GetBlockDataCopy(row) == body;
        EXPECT_TRUE(found) << body.size() << "-byte body missing";
    }

    // The rows are those of opening the disk written.
    TSpectrumFile opened;
    ASSERT_EQ(OpenFileIntoList(opened, target, window->Settings().Options).type, ftDsk);
    ASSERT_EQ(File().Count(), opened.Count());
    for (int row = 0; row < opened.Count(); ++row)
        EXPECT_EQ(File().GetBlockRecord(row), opened.GetBlockRecord(row)) << row;
    EXPECT_EQ(window->blocksListView()->model()->rowCount(), opened.Count());
}

} // namespace
