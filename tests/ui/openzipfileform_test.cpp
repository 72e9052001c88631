#include "ui/openzipfileform.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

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
