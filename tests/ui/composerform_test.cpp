// SPDX-License-Identifier: GPL-3.0-or-later
// The datablock composer's window: tabs and type lists, the value grid with
// its drop-downs and repeat groups, the memory editor, the builders' messages,
// the nested composers and the file attributes dialog.

#include "editors/composerrowkinds.h"
#include "formats/picture/ulapalette.h"
#include "formats/formattable.h"
#include "support/scriptedhost.h"
#include "ui/byteeditor.h"
#include "ui/composer/datablockcomposerform.h"
#include "ui/composer/editfileattributesform.h"
#include "ui/controls/databasegrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Runs answer on the dialog of type T once it is shown modally.
template <typename T> void WhenShown(std::function<void(T&)> answer) {
    QTimer::singleShot(0, [answer] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) answer(*dialog);
    });
}

QStringList TypeTitles(const Tdatablockcomposerform& form) {
    QStringList titles;
    for (int i = 0; i < form.TypeList()->count(); ++i)
        titles << form.TypeList()->itemText(i);
    return titles;
}

std::string GridCell(Tdatablockcomposerform& form, int column, int record) {
    return form.ValueGrid()->Table().Cell(column, record);
}

int ComposerTab(const char* caption) {
    for (int tab = 0; tab < kComposerTabCount; ++tab)
        if (ComposerTabCaption(tab) == caption) return tab;
    return -1;
}

class ComposerForm : public ::testing::Test {
  protected:
    void SetUp() override { form.SetPrompt(&host); }
    TScriptedHost host;
    TSpectrumFile userFile;
    Tdatablockcomposerform form;
};

TEST_F(ComposerForm, TabsTypeListsAndRecentlyUsed) {
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, std::nullopt, "Add/insert..."));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Add/insert..."));
    // Without recent types the recently used tab stays hidden; every other tab lists a type.
    EXPECT_FALSE(form.Tabs()->isTabVisible(ctRecentlyUsed));
    for (int tab = 1; tab < kComposerTabCount; ++tab)
        EXPECT_TRUE(form.Tabs()->isTabVisible(tab)) << tab;
    EXPECT_EQ(form.Tabs()->currentIndex(), ctBasic);
    // The BASIC tab, in table order, with the BASIC-extension loader that says why it cannot be built.
    EXPECT_EQ(TypeTitles(form),
              (QStringList{"Standard loader", "Std. SCREEN$ loader", "Turbo loader",
                           "Turbo SCREEN$ loader", "Beta Basic loader", "Code in REM line",
                           "Code in DATA lines"}));
    EXPECT_TRUE(form.TypeList()->isEnabled());

    form.ChooseTab(ComposerTab("TZX"));
    QStringList tzx = TypeTitles(form);
    EXPECT_EQ(tzx.front(), QStringLiteral("program header"));
    EXPECT_TRUE(tzx.contains("call block (TZX)"));
    EXPECT_TRUE(tzx.contains("Beta Basic loader"));
    EXPECT_EQ(form.Model().Type()->blockType, btProgramHeader);

    // Composed types come first on the recently used tab, newest first.
    TRecentComposerTypes recent;
    recent.Note(btCodeHeader, TComposerResult::Add);
    recent.Note(btTapePause, TComposerResult::Insert);
    form.SetRecentTypes(&recent);
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, std::nullopt, "x"));
    EXPECT_TRUE(form.Tabs()->isTabVisible(ctRecentlyUsed));
    EXPECT_EQ(form.Tabs()->currentIndex(), ctRecentlyUsed);
    EXPECT_EQ(TypeTitles(form), (QStringList{"pause (TZX)", "byte header"}));

    // Adding the program header moves it to the front; Connect does not count.
    form.ChooseTab(ComposerTab("TAP"));
    form.Place(TComposerResult::Add);
    EXPECT_EQ(form.Result(), TComposerResult::Add);
    EXPECT_EQ(recent.Types().front(), btProgramHeader);
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {btTurboDataAddition}, std::nullopt, "t"));
    form.Place(TComposerResult::Connect);
    EXPECT_EQ(recent.Types().front(), btProgramHeader);
}

TEST_F(ComposerForm, PlacementButtonsFollowTheType) {
    auto shown = [this](TComposerResult mode) {
        return form.PlacementButton(mode)->isVisibleTo(&form);
    };
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btCodeHeader, "x"));
    EXPECT_EQ(form.Model().Type()->blockType, btCodeHeader);
    EXPECT_TRUE(shown(TComposerResult::Add));
    EXPECT_TRUE(shown(TComposerResult::Insert));
    EXPECT_FALSE(shown(TComposerResult::Connect));
    EXPECT_FALSE(shown(TComposerResult::Ok));

    // The turbo addition: Connect only, and a single entry disables the list.
    EXPECT_EQ(form.PrepareCompose(&userFile, nullptr, {btTurboDataAddition}, btTurboDataAddition, "t"),
              true);
    EXPECT_FALSE(form.TypeList()->isEnabled());
    EXPECT_TRUE(shown(TComposerResult::Connect));
    EXPECT_FALSE(shown(TComposerResult::Add));
    EXPECT_FALSE(shown(TComposerResult::Insert));

    // Disk formats: Add first only.
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btUnused168, "x"));
    EXPECT_EQ(form.Model().Type()->blockType, btUnused168);
    EXPECT_TRUE(shown(TComposerResult::AddFirst));
    EXPECT_FALSE(shown(TComposerResult::Add));
    EXPECT_FALSE(shown(TComposerResult::Insert));
}

TEST_F(ComposerForm, ValuesAreNormalisedAndShownByTheirChoices) {
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btCustomHeader, "x"));
    // Rows: header name, header type, data length, parameter 1, parameter 2, pause.
    EXPECT_EQ(GridCell(form, 0, 1), "header name:");
    form.EnterValue(2, "70000");
    EXPECT_EQ(form.Model().Value(2), "7000");
    EXPECT_EQ(GridCell(form, 1, 3), "7000");
    form.EnterValue(5, "");
    EXPECT_EQ(GridCell(form, 1, 6), ""); // an empty pause stays empty
    form.EnterValue(3, "");
    EXPECT_EQ(GridCell(form, 1, 4), "0");
    form.EnterValue(0, "a much too long name");
    EXPECT_EQ(form.Model().Value(0), "a much too");

    // The header type row is a drop-down: its cell holds the key, the list the texts.
    form.ValueGrid()->SelectCell(1, 2);
    TDatabaseTable& table = form.ValueGrid()->Table();
    EXPECT_EQ(table.LookupColumns(), "Value:");
    EXPECT_EQ(table.LookupItems().size(), 256u);
    EXPECT_EQ(table.CellDisplayText(1, 2), "3 (bytes)");
    table.LookupListChanged("1");
    EXPECT_EQ(form.Model().Value(1), "1");
    // A number row is edited in place, without the list.
    form.ValueGrid()->SelectCell(1, 3);
    EXPECT_EQ(table.LookupColumns(), "");
    EXPECT_TRUE(table.CanEditCell(1, 3));
    EXPECT_FALSE(table.CanEditCell(0, 3));
}

TEST_F(ComposerForm, CallBlockCountRebuildsTheRepeatRows) {
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btCallBlock, "x"));
    EXPECT_EQ(form.ValueGrid()->Table().GetRecordCount(), 2);
    form.EnterValue(0, "3");
    QApplication::processEvents();
    TDatabaseTable& table = form.ValueGrid()->Table();
    ASSERT_EQ(table.GetRecordCount(), 4);
    EXPECT_EQ(table.Cell(0, 1), "count:");
    EXPECT_EQ(table.Cell(0, 2), "block no #1:");
    EXPECT_EQ(table.Cell(0, 3), "block no #2:");
    EXPECT_EQ(table.Cell(0, 4), "block no #3:");
    EXPECT_EQ(table.Cell(1, 4), "0001");
    form.EnterValue(2, "12");
    EXPECT_EQ(table.Cell(1, 3), "0012");
    form.Place(TComposerResult::Add);
    ASSERT_EQ(form.Composed().Count(), 3);
    EXPECT_EQ(form.Composed().GetBlockNumber(2), form.Composed().GetBlockNumber(0));
}

TEST_F(ComposerForm, MemoryEditorFollowsTheDataLength) {
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btCustomData, "x"));
    EXPECT_TRUE(form.MemoryAction("ReadFile")->isEnabled());
    form.EnterValue(0, "10");
    EXPECT_EQ(form.MemoryEditor()->DataSize(), 10);
    // Bytes typed into the editor set the data length row.
    form.MemoryEditor()->SetDataBlock(TByteBuffer(12, 7));
    EXPECT_EQ(form.Model().Value(0), "12");
    EXPECT_EQ(GridCell(form, 1, 1), "12");
    // More than a data word holds: asked, and cut on Yes.
    host.answers = {TPromptAnswer::Yes};
    form.MemoryEditor()->SetDataBlock(TByteBuffer(70000, 1));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions.front().find("exceeds the maximum"), std::string::npos);
    EXPECT_EQ(form.MemoryEditor()->DataSize(), 65535);
    EXPECT_EQ(form.Model().Value(0), "65535");

    // A huge data length is only allocated after a Yes.
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btExtendedData, "x"));
    host.answers = {TPromptAnswer::No};
    form.EnterValue(0, "99999999");
    EXPECT_EQ(form.Model().Value(0), "0");
    EXPECT_EQ(form.MemoryEditor()->DataSize(), 0);

    // A header without data: the editor holds the name's bytes.
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btCodeHeader, "x"));
    form.ValueGrid()->SelectCell(1, 1);
    EXPECT_EQ(form.MemoryEditor()->DataSize(), 10);
    EXPECT_FALSE(form.MemoryAction("ReadFile")->isEnabled());
    TByteBuffer name = form.MemoryEditor()->DataBlock();
    name[0] = 0x7F;
    form.MemoryEditor()->SetDataBlock(name);
    EXPECT_EQ(form.Model().Value(0)[0], '\x7F');
}

TEST_F(ComposerForm, BuilderMessagesKeepTheDialogOpen) {
    struct TCase {
        TBlockTypeId type;
        std::vector<std::pair<int, const char*>> values;
        const char* message;
    };
    const TCase cases[] = {
        {btUnused275, {}, kDataLengthRangeMessage},
        {btUnused276, {}, kDataLengthRangeMessage},
        {btUnused276, {{0, "10"}, {3, "0"}}, kStepValueMessage},
        {btUnused276, {{0, "10"}, {4, "0"}}, kBytesPerLineMessage},
        {btUnused276, {{0, "250"}, {2, "9990"}, {3, "10"}, {4, "100"}}, kEndLineMessage},
        {btProgramHeader, {{1, "60000"}, {2, "6000"}}, "Program + variables length exceeds 65535 bytes!"},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, c.type, "x"));
        for (const auto& [row, text] : c.values)
            form.EnterValue(row, QString::fromLatin1(text));
        host.messages.clear();
        form.Place(TComposerResult::Add);
        EXPECT_EQ(form.Result(), TComposerResult::Cancel) << c.message;
        EXPECT_EQ(form.Composed().Count(), 0) << c.message;
        ASSERT_EQ(host.messages.size(), 1u) << c.message;
        EXPECT_EQ(host.messages.front(), c.message);
    }
    // DATA lines that fit: 250 bytes, 100 per line from 10 in steps of 10.
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btUnused276, "x"));
    for (const auto& [row, text] :
         std::vector<std::pair<int, const char*>>{{0, "250"}, {2, "10"}, {3, "10"}, {4, "100"}})
        form.EnterValue(row, QString::fromLatin1(text));
    form.Place(TComposerResult::Add);
    EXPECT_EQ(form.Result(), TComposerResult::Add);
    EXPECT_EQ(form.Composed().Count(), 2); // header and program
}

TEST_F(ComposerForm, BetaBasicLoaderSaysWhyItCannotBeBuilt) {
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btProgramHeader, "x"));
    EXPECT_FALSE(form.TypeNote()->isVisibleTo(&form));
    form.ChooseTab(ComposerTab("BASIC"));
    const int entry = static_cast<int>(TypeTitles(form).indexOf("Beta Basic loader"));
    ASSERT_GE(entry, 0);
    form.ChooseTypeEntry(entry);
    ASSERT_EQ(form.Model().Type()->blockType, btUnused80);
    // Said as soon as the type is chosen ...
    EXPECT_TRUE(form.TypeNote()->isVisibleTo(&form));
    EXPECT_EQ(form.TypeNote()->text().toStdString(), kBetaBasicLoaderMessage);
    // ... and again when it is composed; nothing is placed.
    host.messages.clear();
    form.Place(TComposerResult::Add);
    EXPECT_EQ(form.Result(), TComposerResult::Cancel);
    EXPECT_EQ(form.Composed().Count(), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages.front(), kBetaBasicLoaderMessage);
    EXPECT_EQ(host.messages.front().find("cannot be composed yet"), std::string::npos);
    // Another type hides the note again.
    form.ChooseTypeEntry(0);
    EXPECT_FALSE(form.TypeNote()->isVisibleTo(&form));
}

TEST_F(ComposerForm, PaletteBytesAreEditedInTheMemoryEditor) {
    SharedPalette().ResetToDefault();
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btUlaPlusPalette, "x"));
    ASSERT_EQ(form.Model().Type()->blockType, btUlaPlusPalette);
    // Not greyed and not empty: the 64 bytes of the palette in use.
    EXPECT_TRUE(form.MemoryEditor()->isEnabled());
    ASSERT_EQ(form.MemoryEditor()->DataSize(), 64);
    const TUlaPlusBytes current = SharedPalette().ExportUlaPlusBytes();
    EXPECT_EQ(form.MemoryEditor()->DataBlock(), TByteBuffer(current.begin(), current.end()));
    EXPECT_TRUE(form.MemoryAction("ReadFile")->isEnabled());
    // Typed bytes are the block's bytes.
    TByteBuffer typed = form.MemoryEditor()->DataBlock();
    typed[0] = 0xE3;
    typed[63] = 0x1C;
    form.MemoryEditor()->SetDataBlock(typed);
    EXPECT_EQ(form.Model().Data(), typed);
    // A shorter block is filled from the palette in use, a longer one cut: always 64.
    form.MemoryEditor()->SetDataBlock(TByteBuffer(10, 0xFF));
    ASSERT_EQ(form.Model().Data().size(), 64u);
    EXPECT_EQ(form.Model().Data()[9], 0xFF);
    EXPECT_EQ(form.Model().Data()[10], current[10]);
    EXPECT_EQ(form.MemoryEditor()->DataSize(), 64);
    form.MemoryEditor()->SetDataBlock(TByteBuffer(70, 0x03));
    EXPECT_EQ(form.Model().Data(), TByteBuffer(64, 0x03));
    form.MemoryEditor()->SetDataBlock(typed);
    form.Place(TComposerResult::Add);
    ASSERT_EQ(form.Result(), TComposerResult::Add);
    ASSERT_EQ(form.Composed().Count(), 1);
    EXPECT_EQ(form.Composed().GetBlockType(0), btUlaPlusPalette);
    EXPECT_EQ(form.Composed().GetBlockDataCopy(0), typed);

    // Modifying a palette block shows its bytes there too.
    TSpectrumFile file;
    file.AddDataBlock(btUlaPlusPalette, false, TByteBuffer(64, 0x55), -1);
    ASSERT_TRUE(form.PrepareEdit(file, nullptr, 0));
    EXPECT_TRUE(form.MemoryEditor()->isEnabled());
    EXPECT_EQ(form.MemoryEditor()->DataBlock(), TByteBuffer(64, 0x55));
}

TEST_F(ComposerForm, NestedPokeComposerWritesItsLinesBack) {
    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btPokeTrainerList, "x"));
    const int pokesRow = form.Model().FindRow("pokes list #1");
    ASSERT_GE(pokesRow, 0);
    WhenShown<Tdatablockcomposerform>([](Tdatablockcomposerform& nested) {
        EXPECT_EQ(nested.windowTitle(), QStringLiteral("Editing POKES..."));
        EXPECT_FALSE(nested.TypeList()->isEnabled());
        EXPECT_TRUE(nested.PlacementButton(TComposerResult::Ok)->isVisibleTo(&nested));
        EXPECT_FALSE(nested.Tabs()->isTabVisible(ctRecentlyUsed));
        nested.EnterValue(0, "2");
        QApplication::processEvents();
        nested.EnterValue(1, "32768");
        nested.EnterValue(2, "12");
        nested.EnterValue(5, "40000");
        nested.PlacementButton(TComposerResult::Ok)->click();
    });
    form.RunValueAction(pokesRow);
    EXPECT_EQ(form.Model().Value(pokesRow),
              "POKE 32768,12; RAM:0; Old:0\rPOKE 40000,0; RAM:0; Old:0");
    // The outer composer is unchanged otherwise and still open for placing.
    EXPECT_EQ(form.Model().Type()->blockType, btPokeTrainerList);

    // Data symbols need at least two.
    WhenShown<Tdatablockcomposerform>([](Tdatablockcomposerform& nested) {
        nested.PlacementButton(TComposerResult::Ok)->click();
        EXPECT_TRUE(nested.isVisible());
        nested.reject();
    });
    Tdatablockcomposerform outer;
    outer.SetPrompt(&host);
    host.messages.clear();
    EXPECT_FALSE(outer.EditNested(TNestedComposer::dataSymbols, "", &userFile));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages.front(), "There must be at least two data symbols!");
}

// Editing a block, the memory editor's toggle counts addresses from where the
// block loads; composing a new one there is no load address to count from.
TEST_F(ComposerForm, MemoryEditorAddressesFromTheEditedBlocksLoadAddress) {
    std::filesystem::path tape = std::filesystem::path(TAPELOOM_TEST_DATA) / "tape" / "synth_edge.tap";
    std::ifstream in(tape, std::ios::binary);
    TByteBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TReadRequest request;
    request.bytes = bytes;
    request.fileType = ftTap;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    ASSERT_TRUE(ReaderOf(ftTap)(userFile, request).ok);
    int data = -1;
    for (int row = 1; row < userFile.Count() && data < 0; ++row)
        if (userFile.GetBlockType(row - 1) == btCodeHeader) data = row;
    ASSERT_GE(data, 0);
    // The window's load gives a code block its header's start address.
    const int load = 32768;
    userFile.SetBlockAddress(data, load);

    ASSERT_TRUE(form.PrepareEdit(userFile, nullptr, data));
    TByteEditor* editor = form.MemoryEditor();
    QAction* toggle = editor->LoadAddressAction();
    ASSERT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    auto firstAddress = [editor] {
        return editor->model()->index(0, TByteEditorModel::kAddressColumn).data().toString();
    };
    EXPECT_EQ(firstAddress(), QStringLiteral("0"));
    toggle->trigger();
    EXPECT_EQ(firstAddress(), QString::number(load));
    toggle->trigger();
    EXPECT_EQ(firstAddress(), QStringLiteral("0"));

    ASSERT_TRUE(form.PrepareCompose(&userFile, nullptr, {}, btCustomData, "x"));
    EXPECT_FALSE(toggle->isEnabled());
}

TEST(EditFileAttributesForm, TicksEnablesAndRebuilds) {
    TEditFileAttributesForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit file attributes..."));
    EXPECT_EQ(form.ReadOnlyBox()->text(), QStringLiteral("read-only (R)"));
    EXPECT_EQ(form.HiddenBox()->text(), QStringLiteral("hidden (H)"));
    EXPECT_EQ(form.ArchiveBox()->text(), QStringLiteral("archive (A)"));
    form.Prepare("RA", true, false, true);
    EXPECT_TRUE(form.ReadOnlyBox()->isChecked());
    EXPECT_TRUE(form.ArchiveBox()->isChecked());
    EXPECT_FALSE(form.ArchiveBox()->isEnabled());
    EXPECT_FALSE(form.HiddenBox()->isChecked());
    EXPECT_TRUE(form.HiddenBox()->isEnabled());
    EXPECT_EQ(form.Confirm(), "R");

    // Through the composer's attribute row: OK rebuilds, Cancel keeps.
    TScriptedHost host;
    TSpectrumFile file;
    Tdatablockcomposerform composer;
    composer.SetPrompt(&host);
    ASSERT_TRUE(composer.PrepareCompose(&file, nullptr, {}, btPlus3CodeHeader, "x"));
    const int attributes = composer.Model().FindRow("file attributes");
    ASSERT_GE(attributes, 0);
    WhenShown<TEditFileAttributesForm>([](TEditFileAttributesForm& dialog) {
        dialog.ReadOnlyBox()->setChecked(true);
        dialog.ArchiveBox()->setChecked(true);
        dialog.accept();
    });
    composer.RunValueAction(attributes);
    EXPECT_EQ(composer.Model().Value(attributes), "RA");
    WhenShown<TEditFileAttributesForm>([](TEditFileAttributesForm& dialog) {
        dialog.HiddenBox()->setChecked(true);
        dialog.reject();
    });
    composer.RunValueAction(attributes);
    EXPECT_EQ(composer.Model().Value(attributes), "RA");
}

} // namespace
