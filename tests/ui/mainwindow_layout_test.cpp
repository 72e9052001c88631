// SPDX-License-Identifier: GPL-3.0-or-later
// The window's use of the screen: the list's columns share the list's width
// (all nine in view with Large icons at 1280 x 800), the Open dialogs fit
// the screen and start in the folder last used, and Save as preselects the
// list's own file type.

#include "formats/loadsave.h"
#include "mainwindowfixture.h"
#include "model/filetypes.h"
#include "shell/fileio.h"
#include "shell/listcolumnfit.h"
#include "ui/blockpreview.h"
#include "ui/qtprompt.h"
#include "ui/scaling/displayresizing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class MainWindowLayout : public MainWindowFixture {
  protected:
    void Show(int width, int height) {
        window->resize(width, height);
        window->show();
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QTableView* List() { return window->blocksListView(); }
    // What a column's caption and values ask for.
    int Wanted(int column) {
        const QAbstractItemView* view = List();
        return std::max(List()->horizontalHeader()->sectionSizeHint(column),
                        view->sizeHintForColumn(column));
    }
    int Caption(int column) { return List()->horizontalHeader()->sectionSizeHint(column); }
    int ColumnsWidth() {
        int total = 0;
        for (int column = 0; column < List()->model()->columnCount(); ++column)
            total += List()->columnWidth(column);
        return total;
    }
};

TEST_F(MainWindowLayout, TextColumnsTakeTheFreeWidthAndNamesAreWhole) {
    Start();
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    Show(1000, 600);
    const int room = List()->viewport()->width();
    EXPECT_EQ(ColumnsWidth(), room);
    for (int column = 0; column < List()->model()->columnCount(); ++column)
        EXPECT_GE(List()->columnWidth(column), Wanted(column)) << column;
    const int name = List()->columnWidth(kNameColumn);
    const int info = List()->columnWidth(kInfoColumn);
    const int length = List()->columnWidth(3);

    // A wider window: the text columns grow, the others keep their width.
    window->resize(1600, 600);
    Settle();
    EXPECT_EQ(ColumnsWidth(), List()->viewport()->width());
    EXPECT_GT(List()->columnWidth(kNameColumn), name);
    EXPECT_GT(List()->columnWidth(kInfoColumn), info);
    EXPECT_EQ(List()->columnWidth(3), length);

    // A narrow one, with just the room for the names beside the info
    // column's caption: the info column gives way, no name is cut.
    int others = ColumnsWidth() - List()->columnWidth(kNameColumn) - List()->columnWidth(kInfoColumn);
    int frame = window->width() - List()->viewport()->width();
    window->resize(frame + others + Wanted(kNameColumn) + Caption(kInfoColumn) + 10, 600);
    Settle();
    EXPECT_GE(List()->columnWidth(kNameColumn), Wanted(kNameColumn));
    EXPECT_LT(List()->columnWidth(kInfoColumn), Wanted(kInfoColumn));
    EXPECT_EQ(ColumnsWidth(), List()->viewport()->width());
}

TEST_F(MainWindowLayout, LargeIconsShowAllNineColumnsAt1280By800) {
    store.Write("Settings/IconScaling", "Large");
    Start();
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    Show(1280, 800);
    const int room = List()->viewport()->width();
    ASSERT_GT(room, 1000);
    int others = 0;
    for (int column = 0; column < List()->model()->columnCount(); ++column) {
        EXPECT_FALSE(List()->isColumnHidden(column));
        EXPECT_LE(List()->columnViewportPosition(column) + List()->columnWidth(column), room)
            << column;
        // Every caption whole; the short columns show their values whole.
        EXPECT_GE(List()->columnWidth(column), Caption(column)) << column;
        if (column != kNameColumn && column != kInfoColumn) {
            EXPECT_GE(List()->columnWidth(column), Wanted(column)) << column;
            others += List()->columnWidth(column);
        }
    }
    // Names as whole as the room left beside the info column's caption allows.
    EXPECT_GE(List()->columnWidth(kNameColumn),
              std::min(Wanted(kNameColumn), room - others - Caption(kInfoColumn)));
    // The preview's title is in the large font too.
    EXPECT_EQ(window->Preview()->font().pixelSize(), QApplication::font().pixelSize());
    // Back to the small size for the tests that follow in this process.
    QMainWindow other;
    TMainformResizing small;
    small.SetIconScaling(&other, ics_small);
}

// Runs check on the file dialog once it shows, then chooses file (or cancels).
void AnswerFileDialog(std::function<void(QFileDialog&)> check, const QString& file,
                      int turnsLeft = 1000) {
    QTimer::singleShot(0, [check, file, turnsLeft] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            // Its event loop runs before it is shown: look again on the next turn.
            if (turnsLeft > 0) AnswerFileDialog(check, file, turnsLeft - 1);
            return;
        }
        check(*dialog);
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed in full, as a user may: the dialog's folder list loads apart.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name) name->setText(file);
        static_cast<QDialog*>(dialog)->accept(); // public in QDialog, as the Open button does
    });
}

// Compare and Import ask through the prompt; Open does now too.
TEST(OpenDialogs, FitTheScreenAndStartInTheFolderLastUsed) {
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    QString chosen = QDir(second.path()).filePath(QStringLiteral("game.tap"));
    std::ofstream(chosen.toStdString()) << "x";
    QWidget parent;
    TQtPrompt prompt(&parent);
    prompt.SetLastFolder(first.path());
    const std::string filter = BuildFilter({}, kOpenDialogFlags, true);
    for (TIconScaling scaling : {ics_small, ics_large}) {
        TDialogResizing::Instance().SetIconScaling(scaling);
        QString startedIn;
        QRect frame, screen, buttons;
        AnswerFileDialog(
            [&](QFileDialog& dialog) {
                QApplication::processEvents();
                startedIn = dialog.directory().absolutePath();
                frame = dialog.frameGeometry();
                screen = dialog.screen()->availableGeometry();
                for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                    if (button->isVisible() && button->text() == QStringLiteral("&Open"))
                        buttons = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            },
            scaling == ics_small ? chosen : QString());
        std::optional<std::string> name = prompt.ChooseOpenName(filter);
        EXPECT_TRUE(screen.contains(frame)) << frame.width() << "x" << frame.height();
        EXPECT_FALSE(buttons.isEmpty());
        EXPECT_TRUE(screen.contains(buttons));
        if (scaling == ics_small) {
            EXPECT_EQ(startedIn, QDir(first.path()).absolutePath());
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(QString::fromStdString(*name), chosen);
            EXPECT_EQ(prompt.LastFolder(), QDir(second.path()).absolutePath());
        } else {
            // The next Open starts where the last file was chosen.
            EXPECT_EQ(startedIn, QDir(second.path()).absolutePath());
            EXPECT_FALSE(name.has_value());
        }
    }
    TDialogResizing::Instance().SetIconScaling(ics_small);
}

// The folder last used is kept between runs, and a file opened any other way
// (the recent list, a drop) counts as using its folder.
TEST_F(MainWindowLayout, LastFolderIsKeptInTheSettings) {
    Start();
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    window->close();
    EXPECT_EQ(store.Read("Settings/LastFolder"),
              QFileInfo(QString::fromStdString(some)).absolutePath().toStdString());
}

TEST_F(MainWindowLayout, SaveAsOfAPlus3DiskPreselectsItsType) {
    Start();
    TFileReadResult read = ReadWholeFile(some);
    ASSERT_TRUE(read.ok);
    TSpectrumFile tape;
    ASSERT_EQ(LoadFile(tape, read.bytes.Span(), some, {}).type, ftTap);
    TByteBuffer disk;
    ASSERT_TRUE(WriteAsFileType(tape, ftDsk, disk, {}).ok);
    std::string path = folder.filePath(QStringLiteral("disk.dsk")).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(disk.data()), static_cast<std::streamsize>(disk.size()));
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(path), true));
    window->setbuttonstates();
    host.saveName.reset();
    window->Action("FileSaveAsAction")->trigger();
    ASSERT_FALSE(host.dialogs.empty());
    const TFileDialogSetup& setup = host.dialogs.back();
    EXPECT_EQ(setup.filterIndex, TScriptedHost::FilterIndexOf(setup.filter, ftDsk));
    EXPECT_NE(TScriptedHost::FilterIndexOf(setup.filter, ftImg), 0);
}

} // namespace
