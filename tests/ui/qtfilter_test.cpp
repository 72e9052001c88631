// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/filetypes.h"
#include "ui/qtfilter.h"

#include <gtest/gtest.h>

namespace {

TEST(QtFilter, ConvertsEntries) {
    QStringList filters = ToQtNameFilters(BuildFilter({ftTap, ftCsw}, 0x2000, true));
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[0], QStringLiteral("All tape files (*.tap *.blk *.csw)"));
    EXPECT_EQ(filters[1], QStringLiteral("Simple tape files (*.tap *.blk)"));
    EXPECT_EQ(filters[3], QStringLiteral("All files (*.*)"));
    // Program entries are separated by '|' and their patterns by ';'; Qt wants ";;" between
    // entries and spaces between patterns.
    EXPECT_EQ(ToQtFilter("A (*.a)|*.a|B (*.b;*.c)|*.b;*.c"), QStringLiteral("A (*.a);;B (*.b *.c)"));
    // The open filter keeps one Qt entry per program entry.
    std::string open = BuildFilter({}, kOpenDialogFlags, true);
    // Entries are description|pattern pairs, so bars plus one, halved, count them: "A|*.a|B|*.b"
    // has 3 bars, (3+1)/2 = 2.
    EXPECT_EQ(ToQtNameFilters(open).size(), static_cast<qsizetype>(std::count(open.begin(), open.end(), '|') + 1) / 2);
}

} // namespace
