// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/formattable.h"
#include "model/filetypes.h"
#include "shell/savetarget.h"
#include "support/scriptedhost.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveTarget, ANameWithoutExtensionTakesTheChosenTypes) {
    std::string filter = BuildFilter({ftTap, ftTzx, ftPzx, ftSna}, 0, true);
    int tapEntry = TScriptedHost::FilterIndexOf(filter, ftTap);
    int tzxEntry = TScriptedHost::FilterIndexOf(filter, ftTzx);
    ASSERT_GT(tapEntry, 0);
    ASSERT_GT(tzxEntry, 0);
    struct TCase {
        const char* typed;
        int entry;
        const char* written;
        TFileTypeId typeHint;
    };
    const TCase cases[] = {
        {"/d/game", tapEntry, "/d/game.tap", ftTap},
        {"/d/game", tzxEntry, "/d/game.tzx", ftTzx},
        {"/d/game.", tapEntry, "/d/game.tap", ftTap},
        // A typed extension wins over the entry chosen.
        {"/d/game.tzx", tapEntry, "/d/game.tzx", ftNone},
        {"/d/game.tap", tapEntry, "/d/game.tap", ftTap},
        // Dots in folders and hidden names are no extensions.
        {"/d.x/game", tapEntry, "/d.x/game.tap", ftTap},
        {"/d/.game", tzxEntry, "/d/.game.tzx", ftTzx},
        // Without a known entry the name stays as typed.
        {"/d/game", 0, "/d/game", ftNone},
        {"/d/game", 999, "/d/game", ftNone},
    };
    for (const TCase& c : cases) {
        TSaveTarget target = SaveTargetOf(c.typed, filter, c.entry);
        EXPECT_EQ(target.fileName, c.written) << c.typed << " entry " << c.entry;
        EXPECT_EQ(target.typeHint, c.typeHint) << c.typed << " entry " << c.entry;
    }
}

TEST(SaveTarget, AGroupEntryLetsTheNameDecide) {
    // The first entries of the Save-as filter are groups of several types.
    std::string filter = BuildFilter(SaveAsFileTypes(), 0, true);
    TSaveTarget target = SaveTargetOf("/d/game.pzx", filter, 1);
    EXPECT_EQ(target.fileName, "/d/game.pzx");
    EXPECT_EQ(target.typeHint, ftNone);
}

} // namespace
