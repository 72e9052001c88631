// SPDX-License-Identifier: GPL-3.0-or-later
// The palette editor's session: the shared palette shows the edited colours
// while it is open and is put back afterwards, confirmed or not; the caller's
// bytes change only when something was changed and confirmed; colours are
// named after the nearest entry of the name table.

#include "editors/paletteeditor.h"

#include "editors/colournames.h"
#include "formats/picture/rgbaimage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Fills entry i with start + 3*i cut to a byte, so neighbouring entries differ and values wrap
// past 255: Ramp(200) gives 200, 203, and entry 19 is 257, which wraps to 1.
TUlaPlusBytes Ramp(std::uint8_t start) {
    TUlaPlusBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(start + i * 3);
    return bytes;
}

TEST(UlaPlusComponents, SplitAndJoinAreInverse) {
    // Every possible byte is split and joined again, so each part must stay within its maximum and
    // the round trip must give back the same byte.
    for (int byte = 0; byte < 256; ++byte) {
        const TUlaPlusComponents parts = SplitUlaPlusByte(static_cast<std::uint8_t>(byte));
        EXPECT_LE(parts.red, kUlaPlusRedMaximum);
        EXPECT_LE(parts.green, kUlaPlusGreenMaximum);
        EXPECT_LE(parts.blue, kUlaPlusBlueMaximum);
        EXPECT_EQ(JoinUlaPlusComponents(parts), byte);
    }
    // A ULA+ byte holds three bits of green, three of red and two of blue from the top, so 101 011
    // 10 gives green 5, red 3 and blue 2, written with red first.
    EXPECT_EQ(SplitUlaPlusByte(0b101'011'10), (TUlaPlusComponents{3, 5, 2}));
    // Out-of-range parts are held to their ranges.
    EXPECT_EQ(JoinUlaPlusComponents({9, -1, 4}), JoinUlaPlusComponents({7, 0, 3}));
}

TEST(PaletteButtons, EntriesOfTheFourGrids) {
    // An entry is clut*16, plus 8 for paper, plus colour: clut 2, colour 3, ink gives 35; clut 0,
    // colour 7, paper gives 15; clut 3, colour 7, paper gives 63.
    EXPECT_EQ(PaletteEntryOf(0, 0, false), 0);
    EXPECT_EQ(PaletteEntryOf(0, 7, true), 15);
    EXPECT_EQ(PaletteEntryOf(2, 3, false), 35);
    EXPECT_EQ(PaletteEntryOf(3, 7, true), 63);
    // PaletteButtonOf must invert PaletteEntryOf for every entry, so a grid button and its entry
    // always map to each other.
    for (int entry = 0; entry < kPaletteSize; ++entry) {
        TPaletteButton button = PaletteButtonOf(entry);
        EXPECT_EQ(PaletteEntryOf(button.clut, button.colour, button.paper), entry);
    }
}

// Holds the shared palette's colours and mode as they were before a session, for comparison once
// the session has ended.
struct TSavedShared {
    TPaletteColours colours;
    bool mode;
};

// A shared palette in a state of its own, so a restore is seen.
TSavedShared PrepareShared(TULAColorPalette& shared) {
    shared.ResetToDefault();
    shared.SetColor(false, true, true, 3, PackRgb(1, 2, 3));
    return {shared.Colors(), shared.UlaPlusMode()};
}

TEST(PaletteEditorSession, SharedPaletteShowsTheEditAndIsPutBackAfterOkAndCancel) {
    TULAColorPalette& shared = SharedPalette();
    // The same edit runs once confirmed and once cancelled; the inner braces end the session
    // before the shared palette is compared, so the restore is checked after the session is gone.
    for (bool confirmed : {true, false}) {
        const TSavedShared before = PrepareShared(shared);
        TUlaPlusBytes bytes = Ramp(10);
        const TUlaPlusBytes original = bytes;
        {
            TPaletteEditorSession session(shared, bytes);
            // While the session is open, the shared palette is in ULA+ mode and shows the colours
            // built from the caller's bytes.
            EXPECT_TRUE(shared.UlaPlusMode());
            EXPECT_EQ(shared.Colors(), PaletteFromUlaPlusBytes(bytes));
            EXPECT_EQ(session.SelectedEntry(), 0);
            EXPECT_EQ(session.SelectedByte(), bytes[0]);
            EXPECT_FALSE(session.Changed());
            // Entry 26 is clut 1, paper, colour 2 (16 + 8 + 2), and components 7, 7, 3 make byte
            // 0xFF, which shows as 224, 224, 192.
            session.SelectEntry(PaletteEntryOf(1, 2, true));
            session.SetComponents({7, 7, 3});
            EXPECT_TRUE(session.Changed());
            EXPECT_EQ(shared.GetColor(26), PackRgb(224, 224, 192)) << "pictures show the edit";
            // ExportTo returns whether it wrote the bytes; since a change was made, that matches
            // the confirmation.
            EXPECT_EQ(session.ExportTo(confirmed, bytes), confirmed);
        }
        EXPECT_EQ(shared.Colors(), before.colours) << confirmed;
        EXPECT_EQ(shared.UlaPlusMode(), before.mode) << confirmed;
        if (confirmed) {
            TUlaPlusBytes expected = original;
            // Only entry 26 is changed, to 0xFF, and every other byte keeps its Ramp value.
            expected[26] = 0xFF;
            EXPECT_EQ(bytes, expected);
        } else {
            EXPECT_EQ(bytes, original);
        }
    }
}

TEST(PaletteEditorSession, NothingChangedLeavesTheBytesAsTheyWere) {
    TULAColorPalette& shared = SharedPalette();
    PrepareShared(shared);
    TUlaPlusBytes bytes = Ramp(200);
    const TUlaPlusBytes original = bytes;
    TPaletteEditorSession session(shared, bytes);
    // Selecting an entry without editing it is not a change, so even a confirmed export returns
    // false and leaves the bytes untouched.
    session.SelectEntry(40);
    EXPECT_FALSE(session.ExportTo(true, bytes));
    EXPECT_EQ(bytes, original);
}

TEST(PaletteEditorSession, PickingPureWhiteGivesTheBrightestUlaPlusColour) {
    TULAColorPalette& shared = SharedPalette();
    const TSavedShared before = PrepareShared(shared);
    TUlaPlusBytes bytes{};
    {
        TPaletteEditorSession session(shared, bytes);
        session.SelectEntry(5);
        // White cannot be shown exactly; the nearest ULA+ byte is 0xFF, with components 7, 7, 3,
        // which displays as 224, 224, 192.
        session.SetFromRgb(255, 255, 255);
        EXPECT_EQ(session.SelectedByte(), 0xFF);
        EXPECT_EQ(session.SelectedColour(), PackRgb(224, 224, 192));
        EXPECT_EQ(session.Components(), (TUlaPlusComponents{7, 7, 3}));
        ASSERT_TRUE(session.ExportTo(true, bytes));
        EXPECT_EQ(bytes[5], 0xFF);
    }
    EXPECT_EQ(shared.Colors(), before.colours);
}

TEST(PaletteEditorSession, ANewSessionStartsAtEntryZeroOfItsOwnPalette) {
    TULAColorPalette& shared = SharedPalette();
    PrepareShared(shared);
    TUlaPlusBytes first = Ramp(0);
    {
        TPaletteEditorSession session(shared, first);
        // The first session edits entry 0 and is never exported, so the second must not take over
        // its selection, components or changed flag.
        session.SetComponents({1, 2, 3});
    }
    TUlaPlusBytes second = Ramp(100);
    TPaletteEditorSession session(shared, second);
    EXPECT_EQ(session.SelectedEntry(), 0);
    // The components come from the second palette's own entry 0, that is, Ramp(100)[0], which is
    // 100.
    EXPECT_EQ(session.Components(), SplitUlaPlusByte(second[0]));
    EXPECT_FALSE(session.Changed());
}

TEST(ColourNames, TableHasDistinctNamesAndAGreyScale) {
    std::set<std::string_view> names;
    int greys = 0;
    for (const TNamedColour& colour : NamedColours()) {
        // insert reports false for a name it has already seen, so a duplicate fails with that name
        // printed.
        EXPECT_TRUE(names.insert(colour.name).second) << colour.name;
        if (colour.IsGrey()) ++greys;
    }
    EXPECT_EQ(names.size(), kNamedColourCount);
    EXPECT_GE(greys, 20);
}

TEST(ColourNames, NearestEntryNamesAColour) {
    // Exact entries name themselves.
    for (const TNamedColour& colour : NamedColours())
        EXPECT_EQ(NearestNamedColour(colour.red, colour.green, colour.blue).name, colour.name);
    // A grey is named after a grey even where a coloured entry is nearer by sum.
    for (int level = 0; level < 256; level += 15)
        EXPECT_TRUE(NearestNamedColour(level, level, level).IsGrey()) << level;
    EXPECT_EQ(NearestNamedColour(0, 0, 0).name, "black");
    EXPECT_EQ(NearestNamedColour(255, 255, 255).name, "white");
    // A red shifted by 6 still gets the same name, so a small change in a component does not
    // switch the entry here.
    EXPECT_EQ(NearestNamedColour(224, 0, 0).name, NearestNamedColour(230, 0, 0).name);
    // The first of equally near entries wins: a brute-force search agrees.
    for (int red : {0, 96, 224})
        for (int green : {32, 160})
            for (int blue : {0, 128, 192}) {
                // The reference search uses the sum of component differences and replaces the best
                // only on a strictly smaller sum, so the first of equal entries is kept; red never
                // equals green here, so none of these colours is grey and the grey rule does not
                // apply.
                const TNamedColour* best = nullptr;
                int smallest = 1 << 30;
                for (const TNamedColour& entry : NamedColours()) {
                    int d = std::abs(entry.red - red) + std::abs(entry.green - green) +
                            std::abs(entry.blue - blue);
                    if (d < smallest) {
                        smallest = d;
                        best = &entry;
                    }
                }
                EXPECT_EQ(NearestNamedColour(red, green, blue).name, best->name);
            }
}

TEST(PaletteEditorSession, CurrentColourTextNamesTheSelectedEntry) {
    TULAColorPalette& shared = SharedPalette();
    PrepareShared(shared);
    TUlaPlusBytes bytes{};
    bytes[1] = 0xFF;
    // With green and blue zero and red at 7, entry 2 is pure red 224, 0, 0.
    bytes[2] = 0b000'111'00; // red 224, 0, 0
    TPaletteEditorSession session(shared, bytes);
    // Entry 0 is still byte 0, and byte 0 shows as black.
    EXPECT_EQ(session.CurrentColourText(), "Current color: [black]");
    session.SelectEntry(2);
    EXPECT_EQ(session.CurrentColourText(),
              "Current color: [" + std::string(NearestNamedColour(224, 0, 0).name) + "]");
    session.SelectEntry(1); // 224, 224, 192 is not grey
    EXPECT_EQ(session.CurrentColourText(),
              "Current color: [" + std::string(NearestNamedColour(224, 224, 192).name) + "]");
}

} // namespace
