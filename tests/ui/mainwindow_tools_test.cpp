// SPDX-License-Identifier: GPL-3.0-or-later
// Compare and Import from the main window: the other file comes from the
// host's open dialog, the dialogs are answered while they are shown.

#include "model/blocktypes.h"
#include "shell/fileio.h"
#include "support/archivewriter.h"
#include "ui/comparefileform.h"
#include "ui/importfileform.h"
#include "ui/mainform.h"
#include "ui/channel/familychannel.h"
#include "model/transfer.h"
#include "ui/progressbarform.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test starts with a window that Start opened without files, so the list stays empty until a
// test opens the small tape named by some.
class MainWindowTools : public MainWindowFixture {
  protected:
    // The base SetUp creates the window, so Start has to come after it; Start also fills some,
    // which every test here reads.
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
    }
    // Lists the block type of each row of the open list in row order; an empty list gives an empty
    // vector.
    std::vector<int> Types() {
        std::vector<int> types;
        for (int row = 0; row < window->SpectrumFile().Count(); ++row)
            types.push_back(window->SpectrumFile().GetBlockType(row));
        return types;
    }

};

TEST_F(MainWindowTools, ImportInsertsTheTickedBlocksBeforeTheSelection) {
    // With no file open, refreshing the button states leaves Import enabled but Compare disabled,
    // since there is nothing to compare against.
    window->setbuttonstates();
    EXPECT_TRUE(window->Action("ImportFileAction")->isEnabled());
    EXPECT_FALSE(window->Action("CompareAction")->isEnabled());
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    int before = window->SpectrumFile().Count(); // 6 rows
    // Selects row 4, so the ticked blocks go in front of it: the six rows become eight, with the
    // copies at rows 4 and 5 and the old row 4 moved to row 6.
    window->ApplySelection(TBlockSelection{4});
    host.openName = some;
    // WhenShown sets this to whether an import dialog was the active modal window when its timer
    // fired.
    bool seen = false;
    WhenShown<Timportfileform>(
        [](Timportfileform& form) {
            QAbstractItemModel* model = form.sourceListView()->model();
            // Only the two blocks of the code file: its header and data.
            for (int row = 0; row < 2; ++row)
                model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
            form.OkButton()->click();
        },
        &seen);
    // The trigger blocks in the dialog's event loop, where the zero-delay timer from WhenShown
    // runs the answer and OK ends the dialog.
    window->Action("ImportFileAction")->trigger();
    EXPECT_TRUE(seen);
    ASSERT_EQ(window->SpectrumFile().Count(), before + 2);
    // In front of the selected block, its copy and then the original.
    EXPECT_EQ(window->SpectrumFile().GetBlockName(4), window->SpectrumFile().GetBlockName(6));
    EXPECT_EQ(window->CurrentSelection().Rows(), (std::vector<int>{4, 5}));
    EXPECT_TRUE(window->SpectrumFile().Modified());
    // Lets pending events run before the Undo action's tooltip is read.
    QApplication::processEvents();
    // Position 0 means the tooltip begins with "Undo:", so the import was recorded as an undo
    // step.
    EXPECT_EQ(window->Action("EditUndoAction")->toolTip().toStdString().find("Undo:"), 0u);
    // A single undo takes out both inserted blocks, so the import counts as one step.
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(window->SpectrumFile().Count(), before);
}

TEST_F(MainWindowTools, ImportWithoutSelectionAppendsAndUntickedInsertsNothing) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    // With an empty selection the ticked blocks are added after the last row: 6 rows plus the 4
    // offered blocks gives the 10 checked below.
    window->ApplySelection(TBlockSelection{});
    host.openName = some;
    // The other file's information items (FILE TYPE, FILE INFO) describe that
    // file: they are neither offered nor inserted, only its four blocks.
    QStringList offered;
    // Reads the caption column of each offered row, then accepts with every row left ticked.
    WhenShown<Timportfileform>([&offered](Timportfileform& form) {
        QAbstractItemModel* model = form.sourceListView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            offered << model->data(model->index(row, 1)).toString();
        form.OkButton()->click();
    });
    window->Action("ImportFileAction")->trigger();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("PROGR \"loader\" LINE 10"),
                                    QStringLiteral("  Program data"),
                                    QStringLiteral("BYTES \"code\" CODE 32768,300"),
                                    QStringLiteral("  Standard data")}));
    ASSERT_EQ(window->SpectrumFile().Count(), 10);
    int information = 0;
    for (int row = 0; row < window->SpectrumFile().Count(); ++row)
        information += FileInformationTypes().Contains(window->SpectrumFile().GetBlockType(row));
    EXPECT_EQ(information, 2); // the list's own

    // Unticks every row, so OK inserts nothing and the count stays at 10.
    WhenShown<Timportfileform>([](Timportfileform& form) {
        form.UnSelectAllAction()->trigger();
        form.OkButton()->click();
    });
    window->Action("ImportFileAction")->trigger();
    EXPECT_EQ(window->SpectrumFile().Count(), 10);
}

TEST_F(MainWindowTools, AnUnreadableImportSaysSoAndChangesNothing) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    // A three-byte file in the test's own folder that the import cannot read as a tape.
    std::string broken = (folder.path() + "/broken.tzx").toStdString();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(broken, std::vector<std::uint8_t>{'Z', 'X', 'T'}, error));
    host.openName = broken;
    window->Action("ImportFileAction")->trigger();
    // The failure is reported through the host, and the list keeps its six rows, unmodified and
    // with no undo step.
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "File could not be opened!");
    EXPECT_EQ(window->SpectrumFile().Count(), 6);
    EXPECT_FALSE(window->SpectrumFile().Modified());
    EXPECT_FALSE(window->Undo().CanUndo());
}

TEST_F(MainWindowTools, CompareShowsTheOtherFileFromAnArchive) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    window->setbuttonstates();
    EXPECT_TRUE(window->Action("CompareAction")->isEnabled());
    TByteBuffer tap;
    {
        QFile file(QString::fromStdString(some));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        tap.assign(bytes.begin(), bytes.end());
    }
    std::string zip = (folder.path() + "/games.zip").toStdString();
    std::string error;
    // The archive holds a file that is not a tape and an exact copy of the open tape; the title
    // checked below shows that the compare picked same.tap.
    ASSERT_TRUE(WriteFileAtomically(
        zip,
        MakeTestArchive({{"readme.nfo", "x"}, {"same.tap", std::string(tap.begin(), tap.end())}},
                        TTestArchive::Zip),
        error));
    host.openName = zip;
    QString sourceStatus, destTitle;
    WhenShown<Tcomparefileform>([&](Tcomparefileform& form) {
        sourceStatus = form.SourceStatus();
        destTitle = form.DestFileText()->text();
        form.OkButton()->click();
    });
    window->Action("CompareAction")->trigger();
    // Identical content makes all six rows equal at the same position.
    EXPECT_EQ(sourceStatus, QStringLiteral("6 line(s) equal at same position"));
    // The other file's title is the archive path followed by the entry name in brackets.
    EXPECT_EQ(destTitle, QString::fromStdString(zip + " [same.tap]"));
    EXPECT_FALSE(window->SpectrumFile().Modified());
}

// A long operation lets events through for its stop button: an open request
// from another program that comes meanwhile waits until it ends, instead of
// replacing the list under it.
TEST_F(MainWindowTools, AnOpenRequestWaitsForALongOperation) {
    // The progress form is started directly, so the window is inside a long operation when the
    // request arrives.
    TProgressbarForm& progress = window->ProgressbarForm();
    progress.Start(10, QStringLiteral("Working"), true);
    // Emits the message as if another program had sent it, then lets events run while the
    // operation is still going.
    emit window->Channel()->messageReceived(OpenFileMessage(some));
    QApplication::processEvents();
    EXPECT_EQ(window->SpectrumFile().Count(), 0) << "the file opened during the operation";
    // Finish ends the operation, and the next processEvents must then carry out the open that
    // waited.
    progress.Finish();
    QApplication::processEvents();
    EXPECT_GT(window->SpectrumFile().Count(), 0) << "the request was lost";
}

} // namespace
