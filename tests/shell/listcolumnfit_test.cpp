// SPDX-License-Identifier: GPL-3.0-or-later
// The block list's columns in the room the window gives.

#include "shell/listcolumnfit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

constexpr TListColumnWidths kWanted = {50, 150, 250, 60, 60, 50, 60, 80, 60};
constexpr TListColumnWidths kMinimum = {50, 120, 110, 60, 60, 50, 60, 80, 60};
constexpr int kFixed = 50 + 60 + 60 + 50 + 60 + 80 + 60;

int Sum(const TListColumnWidths& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}

TEST(ListColumnFit, TextColumnsShareTheRoomNamesFirst) {
    struct Case {
        int room;
        int name;
        int info;
    } cases[] = {
        // Room to spare: in proportion to what they hold, filling the list.
        {kFixed + 400 + 400, 150 + 150, 250 + 250},
        {kFixed + 400, 150, 250},
        // Short: the info column gives way, names stay whole.
        {kFixed + 300, 150, 150},
        {kFixed + 150 + 110, 150, 110},
        // Shorter still: names give way down to their caption, then both
        // keep their least and the list scrolls.
        {kFixed + 240, 130, 110},
        {kFixed + 100, 120, 110},
        {0, 120, 110},
    };
    for (const Case& c : cases) {
        TListColumnWidths widths = FitListColumns(kWanted, kMinimum, c.room);
        EXPECT_EQ(widths[kNameColumn], c.name) << c.room;
        EXPECT_EQ(widths[kInfoColumn], c.info) << c.room;
        for (std::size_t column = 0; column < widths.size(); ++column)
            if (column != kNameColumn && column != kInfoColumn)
                EXPECT_EQ(widths[column], kWanted[column]) << c.room;
        if (c.room - kFixed >= 120 + 110) EXPECT_EQ(Sum(widths), c.room) << c.room;
    }
}

TEST(ListColumnFit, HiddenColumnsStayHidden) {
    TListColumnWidths wanted = kWanted;
    wanted[3] = 0;
    wanted[kInfoColumn] = 0;
    TListColumnWidths widths = FitListColumns(wanted, kMinimum, 1000);
    EXPECT_EQ(widths[3], 0);
    EXPECT_EQ(widths[kInfoColumn], 0);
    // The name column alone takes what is left.
    EXPECT_EQ(Sum(widths), 1000);
    wanted[kNameColumn] = 0;
    widths = FitListColumns(wanted, kMinimum, 1000);
    EXPECT_EQ(widths[kNameColumn], 0);
    EXPECT_EQ(widths[kInfoColumn], 0);
}

} // namespace
