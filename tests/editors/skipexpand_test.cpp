// SPDX-License-Identifier: GPL-3.0-or-later
// The address, skip and expand values: the filtering of the fields, the
// rules that keep them consistent, and the layout the preview draws.

#include "editors/skipexpand.h"

#include <gtest/gtest.h>

namespace {

using F = TSkipExpandField;

TEST(SkipExpand, FieldFiltering) {
    struct Case {
        F field;
        const char* typed;
        const char* kept;
    } cases[] = {
        {F::Start, "12a3", "123"},       {F::Skip, "1-2", "12"},    {F::Skip, "-12", "-12"},
        {F::Skip, "--5", "-5"},          {F::Expand, "-7", "7"},    {F::Start, "1234567", "123456"},
        {F::Skip, "-1234567", "-12345"}, {F::Start, " 4 0 ", "40"}, {F::Expand, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterSkipExpandText(c.field, c.typed), c.kept) << c.typed;
}

TEST(SkipExpand, NormalisationSteps) {
    TSkipExpandEditor editor;
    editor.SetLength(6913);
    editor.SetValues(-1, 0, -1);
    EXPECT_EQ(editor.Text(F::Start), "");
    EXPECT_EQ(editor.Text(F::Skip), "0");
    EXPECT_EQ(editor.Text(F::Expand), "");

    // Skip -100 with expand 50 becomes -50.
    editor.EditField(F::Expand, "50");
    EXPECT_EQ(editor.EditField(F::Skip, "-100"), "-50");
    EXPECT_EQ(editor.Skip(), -50);
    // Skip above expand becomes expand; above the length the length.
    EXPECT_EQ(editor.EditField(F::Skip, "70"), "50");
    editor.EditField(F::Expand, "");
    EXPECT_EQ(editor.EditField(F::Skip, "9999"), "6913");
    EXPECT_EQ(editor.EditField(F::Skip, "-99999"), "-65536");
    // A lone "-" stays for the next digit and reads as 0.
    EXPECT_EQ(editor.EditField(F::Skip, "-"), "-");
    EXPECT_EQ(editor.Skip(), 0);

    // Start 70000 becomes 65535; an expand of 10 then becomes 1.
    editor.EditField(F::Skip, "0");
    editor.EditField(F::Expand, "10");
    EXPECT_EQ(editor.EditField(F::Start, "70000"), "65535");
    EXPECT_EQ(editor.Text(F::Expand), "1");
    EXPECT_EQ(editor.Start(), 65535);
    EXPECT_EQ(editor.Expand(), 1);
    // An empty start counts as 0 for the expand rule.
    editor.EditField(F::Start, "");
    EXPECT_EQ(editor.EditField(F::Expand, "999999"), "65536");
    EXPECT_EQ(editor.Start(), kNoSkipExpandValue);

    // Values handed in are held to the same rules.
    editor.SetLength(100);
    editor.SetValues(40000, 500, 30000);
    EXPECT_EQ(editor.Text(F::Expand), "25536");
    EXPECT_EQ(editor.Skip(), 100);
}

TEST(SkipExpand, Layouts) {
    struct Case {
        int length, start, skip, expand;
        int cutStart, zeroesFront, kept, zeroesEnd, cutEnd;
    } cases[] = {
        // 6913 bytes expanded to 6912: one byte cut at the end.
        {6913, 16384, 0, 6912, 0, 0, 6912, 0, 1},
        // Skip 1 without expand: 6912 bytes from the start address.
        {6913, 16384, 1, -1, 1, 0, 6912, 0, 0},
        {100, 0, -20, 50, 0, 20, 30, 0, 70},
        {100, 0, -20, -1, 0, 20, 100, 0, 0},
        {100, 0, 10, 200, 10, 0, 90, 110, 0},
        {100, 0, -50, 50, 0, 50, 0, 0, 100},
        {0, 0, 0, 10, 0, 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        TSkipExpandLayout layout = ComputeSkipExpandLayout(c.length, c.start, c.skip, c.expand);
        SCOPED_TRACE(std::to_string(c.length) + "/" + std::to_string(c.skip) + "/" +
                     std::to_string(c.expand));
        EXPECT_EQ(layout.cutStart, c.cutStart);
        EXPECT_EQ(layout.zeroesFront, c.zeroesFront);
        EXPECT_EQ(layout.kept, c.kept);
        EXPECT_EQ(layout.zeroesEnd, c.zeroesEnd);
        EXPECT_EQ(layout.cutEnd, c.cutEnd);
        if (c.expand >= 0) EXPECT_EQ(layout.PlacedLength(), c.expand);
        // The regions of each bar cover the block without gaps.
        int covered = 0, at = layout.start - layout.cutStart;
        for (const TSkipExpandRegion& region : PlacedBarRegions(layout)) {
            EXPECT_EQ(region.first, at);
            at = region.end;
            if (region.kind != TSkipExpandRegionKind::Zeroes) covered += region.Count();
        }
        EXPECT_EQ(covered, c.length);
    }
    TSkipExpandLayout layout = ComputeSkipExpandLayout(6913, 16384, 1, -1);
    auto placed = PlacedBarRegions(layout);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].kind, TSkipExpandRegionKind::Cut);
    EXPECT_EQ(placed[0].first, 16383);
    EXPECT_EQ(placed[1].kind, TSkipExpandRegionKind::Data);
    EXPECT_EQ(placed[1].first, 16384);
    EXPECT_EQ(placed[1].Count(), 6912);
    auto stored = StoredBarRegions(layout);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, 16383);
    EXPECT_EQ(stored[0].Count(), 6913);
}

TEST(SkipExpand, AddressScale) {
    EXPECT_EQ(SkipExpandAddressX(0, 10, 265), 10);
    EXPECT_EQ(SkipExpandAddressX(32768, 10, 265), 10 + 128);
    EXPECT_EQ(SkipExpandAddressX(65535, 10, 265), 266);
    EXPECT_EQ(SkipExpandAddressX(70000, 10, 265), 266);
    EXPECT_EQ(SkipExpandAddressX(-5, 10, 265), 10);
}

} // namespace
