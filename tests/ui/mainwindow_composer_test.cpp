// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's Compose, Add turbo and Modify actions: the composer is
// answered while it is shown, and each placement is one undo step.

#include "ui/composer/datablockcomposerform.h"
#include "ui/mainform.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Composer tests start the fixture's main window before each test; each test then opens the
// fixture's file called some.
class MainWindowComposer : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
    }
    // Composes a code in a REM line behind a program header named name, placed by mode.
    bool ComposeRemProgram(const char* name, TComposerResult mode) {
        // WhenShown registers a handler that runs once a Tdatablockcomposerform appears, and sets
        // seen when it has run. The handler switches to the Basic tab when "Code in REM line" is
        // not in the current type list, picks that entry, puts 5 in the first field and the name
        // in the fourth, and then places the block by mode.
        bool seen = false;
        WhenShown<Tdatablockcomposerform>(
            [name, mode](Tdatablockcomposerform& form) {
                EXPECT_EQ(form.windowTitle(), QStringLiteral("Add/insert a new datablock..."));
                const int entry = form.TypeList()->findText(QStringLiteral("Code in REM line"));
                if (entry < 0) form.ChooseTab(ctBasic);
                form.ChooseTypeEntry(form.TypeList()->findText(QStringLiteral("Code in REM line")));
                form.EnterValue(0, QStringLiteral("5"));
                form.EnterValue(3, QString::fromLatin1(name));
                form.Place(mode);
                // A placement the form refuses leaves it open; rejecting it ends the modal run, so
                // the trigger below returns and the test can go on to report the failure.
                if (form.isVisible()) form.reject();
            },
            &seen);
        // The trigger shows the composer modally and returns once the form has closed, so seen is
        // final by the time it is returned.
        window->Action("EditComposeAction")->trigger();
        return seen;
    }

};

// Add appends the header and its data at the end of the file, even though row 3 is selected, and
// selects the two new rows. Insert puts them in front of the selected row, pushing that row from 3
// to 5. AddFirst puts them at rows 0 and 1, and row 0 then has block number 1.
TEST_F(MainWindowComposer, HeaderAndDataByAddInsertAndAddFirst) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    window->setbuttonstates();
    EXPECT_TRUE(window->Action("EditComposeAction")->isEnabled());
    const int before = File().Count();
    window->ApplySelection(TBlockSelection{3});

    ASSERT_TRUE(ComposeRemProgram("added", TComposerResult::Add));
    ASSERT_EQ(File().Count(), before + 2);
    EXPECT_EQ(File().GetBlockType(before), btProgramHeader);
    // The name reads PROGR "added": six characters of PROGR and a space, then the quote, put the
    // name itself at position 7.
    EXPECT_EQ(File().GetBlockName(before).find("added"), 7u); // PROGR "added"
    EXPECT_EQ(File().GetBlockType(before + 1), btProgramSection);
    EXPECT_EQ(File().GetBlockData(before + 1).size(), 5u + 6u);
    EXPECT_EQ(window->CurrentSelection().Rows(), (std::vector<int>{before, before + 1}));
    EXPECT_TRUE(File().Modified());

    window->ApplySelection(TBlockSelection{3});
    const std::string selectedName = File().GetBlockName(3);
    ASSERT_TRUE(ComposeRemProgram("inserted", TComposerResult::Insert));
    ASSERT_EQ(File().Count(), before + 4);
    EXPECT_NE(File().GetBlockName(3).find("inserted"), std::string::npos);
    EXPECT_EQ(File().GetBlockName(5), selectedName);

    ASSERT_TRUE(ComposeRemProgram("first", TComposerResult::AddFirst));
    ASSERT_EQ(File().Count(), before + 6);
    EXPECT_NE(File().GetBlockName(0).find("first"), std::string::npos);
    EXPECT_EQ(File().GetBlockType(1), btProgramSection);
    EXPECT_EQ(File().GetBlockNumber(0), 1);

    // Placements of the same action in a row make one undo step, as every
    // repeated action does; it takes the file back to before the first.
    QApplication::processEvents();
    // The three compositions in a row form one undo step, so a single undo takes the count back to
    // before, and a single redo brings all six blocks back. Undoing again shows row 3 named as it
    // was before the Insert.
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().Count(), before);
    window->Action("EditRedoAction")->trigger();
    EXPECT_EQ(File().Count(), before + 6);
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().GetBlockName(3), selectedName);

    // After another action, a composition is an undo step of its own.
    window->ApplySelection(TBlockSelection{0});
    // Delete is a different action and ends the run of compositions, so the next composition is an
    // undo step of its own.
    window->Action("EditDeleteAction")->trigger();
    const int afterDelete = File().Count();
    ASSERT_TRUE(ComposeRemProgram("again", TComposerResult::Add));
    ASSERT_EQ(File().Count(), afterDelete + 2);
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().Count(), afterDelete);
}

// Rejecting the composer adds no block and no undo step, yet the number format chosen in the form
// is stored in the settings. One completed composition later, the recent types list holds a single
// entry.
TEST_F(MainWindowComposer, CancelChangesNothingAndKeepsTheSettings) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    const int before = File().Count();
    WhenShown<Tdatablockcomposerform>([](Tdatablockcomposerform& form) {
        form.SetNumberFormat("Hex");
        form.reject();
    });
    window->Action("EditComposeAction")->trigger();
    EXPECT_EQ(File().Count(), before);
    EXPECT_FALSE(window->Undo().CanUndo());
    EXPECT_EQ(window->Settings().DatablockComposerNumberFormat, "Hex");

    ASSERT_TRUE(ComposeRemProgram("kept", TComposerResult::Add));
    EXPECT_EQ(window->Settings().DatablockComposerRecentTypes, std::vector<int>{275});
}

TEST_F(MainWindowComposer, TurboDataJoinsTheSelectedBlocksGroup) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    // The first data block after its header.
    int data = -1;
    // The search starts at row 1, since a data block follows its header; it stops at the first
    // program, code or standard data block.
    for (int row = 1; row < File().Count() && data < 0; ++row)
        if (File().GetBlockType(row) == btMCodeSection || File().GetBlockType(row) == btStandardData ||
            File().GetBlockType(row) == btProgramSection)
            data = row;
    ASSERT_GE(data, 0);
    window->ApplySelection(TBlockSelection{data});
    window->setbuttonstates();
    ASSERT_TRUE(window->Action("EditAddTurboAction")->isEnabled());
    const int count = File().Count();
    const int number = File().GetBlockNumber(data);
    const int nextNumber = File().GetBlockNumber(data + 1);
    bool seen = false;
    WhenShown<Tdatablockcomposerform>(
        [](Tdatablockcomposerform& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Append turbo datablock..."));
            // A turbo addition is placed with the Connect button, which this form shows.
            EXPECT_TRUE(form.PlacementButton(TComposerResult::Connect)->isVisibleTo(&form));
            form.PlacementButton(TComposerResult::Connect)->click();
            // A refused build keeps the dialog open; the test must not wait on it.
            if (form.isVisible()) form.reject();
        },
        &seen);
    window->Action("EditAddTurboAction")->trigger();
    ASSERT_TRUE(seen);
    ASSERT_EQ(File().Count(), count + 1);
    // The turbo addition goes right after the chosen block and shares its block number, and the
    // block after it keeps its own number.
    EXPECT_EQ(File().GetBlockType(data + 1), btTurboDataAddition);
    EXPECT_EQ(File().GetBlockNumber(data + 1), number);
    // This is only checked when some block follows the new one.
    if (data + 2 < File().Count()) EXPECT_EQ(File().GetBlockNumber(data + 2), nextNumber);
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().Count(), count);
}

// Modify opens the composer as "Edit datablock", with OK shown and Add hidden. Renaming through
// the first field replaces the header in place, so the count is unchanged, and one undo brings the
// old name back.
TEST_F(MainWindowComposer, ModifyReplacesTheSelectedHeader) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(some), true));
    int header = -1;
    // The first header of any of the three kinds is chosen.
    for (int row = 0; row < File().Count() && header < 0; ++row)
        if (File().GetBlockType(row) == btCodeHeader || File().GetBlockType(row) == btProgramHeader ||
            File().GetBlockType(row) == btProgramLineHeader)
            header = row;
    ASSERT_GE(header, 0);
    window->ApplySelection(TBlockSelection{header});
    window->setbuttonstates();
    ASSERT_TRUE(window->Action("EditModifyAction")->isEnabled());
    const int count = File().Count();
    bool seen = false;
    WhenShown<Tdatablockcomposerform>(
        [](Tdatablockcomposerform& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit datablock"));
            EXPECT_TRUE(form.PlacementButton(TComposerResult::Ok)->isVisibleTo(&form));
            EXPECT_FALSE(form.PlacementButton(TComposerResult::Add)->isVisibleTo(&form));
            form.EnterValue(0, QStringLiteral("renamed"));
            form.PlacementButton(TComposerResult::Ok)->click();
            if (form.isVisible()) form.reject();
        },
        &seen);
    window->Action("EditModifyAction")->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(File().Count(), count);
    EXPECT_NE(File().GetBlockName(header).find("renamed"), std::string::npos);
    window->Action("EditUndoAction")->trigger();
    EXPECT_EQ(File().GetBlockName(header).find("renamed"), std::string::npos);
}

} // namespace
