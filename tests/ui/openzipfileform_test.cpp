// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/openzipfileform.h"

#include <QAction>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Entries are brace lists that begin with the name. Nothing is chosen until a row is current, so
// OK stays disabled and ChosenEntry is empty; making row 1 current enables OK and chooses "b.tzx".
TEST(OpenZipFileForm, OkWaitsForAnEntry) {
    TOpenZipFileForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Open compressed file..."));
    form.SetEntries({{"games/a.tap", 10, 0, false}, {"b.tzx", 20, 0, false}});
    ASSERT_EQ(form.FileListView()->topLevelItemCount(), 2);
    EXPECT_EQ(form.FileListView()->headerItem()->text(5), QStringLiteral("CRC:"));
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_FALSE(form.ChosenEntry().has_value());
    form.FileListView()->setCurrentItem(form.FileListView()->topLevelItem(1));
    EXPECT_TRUE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.ChosenEntry(), std::optional<std::string>("b.tzx"));
}

} // namespace

namespace {

// Both entries have the name dup.tap, so only their position tells them apart: row 1 in any view
// yields the second entry's index field, 7, not its name.
TEST(OpenZipFileForm, ViewsShareTheEntriesAndTheChoiceIsThePosition) {
    TOpenZipFileForm form;
    TArchiveEntry first{"dup.tap", 10, 0, false};
    first.index = 4;
    TArchiveEntry second{"dup.tap", 20, 0, true};
    second.index = 7;
    second.crcText = "0000ABCD";
    form.SetEntries({first, second});
    EXPECT_TRUE(form.DetailsAction()->isChecked());
    EXPECT_EQ(form.LargesymbolsAction()->toolTip(), QStringLiteral("large symbols"));
    EXPECT_EQ(form.FileListView()->topLevelItem(1)->text(5), QStringLiteral("0000ABCD"));
    EXPECT_EQ(form.FileListView()->topLevelItem(1)->text(4), QStringLiteral("...."));
    // The type column names the Spectrum type where the desktop knows none.
    EXPECT_FALSE(form.FileListView()->topLevelItem(0)->text(2).isEmpty());
    // Triggering each of the three symbol views makes it the checked view, unchecks Details and
    // shows both entries in the symbol view.
    for (QAction* view :
         {form.LargesymbolsAction(), form.SmallsymbolsAction(), form.ListAction()}) {
        view->trigger();
        EXPECT_TRUE(view->isChecked());
        EXPECT_FALSE(form.DetailsAction()->isChecked());
        EXPECT_EQ(form.SymbolView()->model()->rowCount(), 2);
    }
    form.SymbolView()->setCurrentIndex(form.SymbolView()->model()->index(1, 0));
    EXPECT_TRUE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.ChosenIndex(), std::optional<int>(7));
    // Going back to Details keeps the row chosen in the symbol view as the tree's current item.
    form.DetailsAction()->trigger();
    EXPECT_EQ(form.FileListView()->currentItem(), form.FileListView()->topLevelItem(1));
}

} // namespace
