// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/options.h"
#include "shell/settingsstore.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Failures show the settings as they would be stored.
static void PrintTo(const TSettings& settings, std::ostream* out) {
    // Googletest calls this to print a TSettings in a failed expectation; it writes the settings
    // into a memory store in the Normal branch and lists every stored key=value on its own line.
    TMemorySettingsStore store;
    SaveSettings(store, TSettingsBranch::Normal, settings);
    for (const auto& [key, value] : store.Values())
        *out << "\n  " << key << '=' << value;
}

namespace {

// A settings object with every value away from its default, so that a value
// the loader wrongly touches or forgets shows up.
TSettings Unusual() {
    TSettings settings;
    TOptions& o = settings.Options;
    o.AutoExplodeFiles = false;
    o.PZXCompatibilityMode = false;
    o.ImplodeTZXGroups = false;
    o.ExplodeMetablocksEnter = false;
    o.ExplodeMetablocksDblClick = false;
    o.See6912BytesBlocksAsScreen = false;
    o.AutoSelectFirstScreen = false;
    o.AutoExpand = false;
    // The two spaces stay as written; the round trip below shows the text is stored without being
    // normalised.
    o.AutoExpandValues = "6144;  768";
    o.MovingCursor = 1;
    o.PressingENTER = 2;
    o.MouseClick = 0;
    o.MouseDoubleClick = 2;
    o.ConfirmOverwritingFiles = 0;
    o.ConfirmOverwritingBackupFiles = 3;
    o.CreateBackupFiles = false;
    o.IconScaling = ics_large;
    o.IconTheme = "breeze";
    o.UndoRange = 77;
    o.AudioSampleRate = 96000;
    o.AudioBitsPerSample = 8;
    // The second field is the left position, which is stored as "-40".
    settings.MainWindow = {2, -40, 15, 1024, 700};
    // Zero widths mark hidden columns and must survive storing and loading.
    settings.BlockColumnWidths = {11, 0, 33, 44, 55, 0, 77, 88, 99};
    // The second name contains non-ASCII bytes, '|' and ';'; each name is stored under its own
    // key, so these characters never split it.
    settings.LastUsedFiles = {"/home/zx/Jet Set Willy.tzx", "/tmp/caf\xC3\xA9|1;2.tap"};
    settings.DatablockComposerNumberFormat = "Hex";
    // The program path is stored at "Path", outside "Settings".
    settings.Path = "/opt/tapeloom/bin/tapeloom";
    return settings;
}

// Loads over a copy of the given settings, so a key missing from the store leaves that value as it
// was in the copy.
TSettings LoadFrom(const SettingsStore& store, TSettings settings = {},
                   TSettingsBranch branch = TSettingsBranch::Normal) {
    LoadSettings(store, branch, settings);
    return settings;
}

// Stores one value under "Settings/" in the Normal branch and loads it over the given settings.
TSettings LoadOne(const std::string& name, const std::string& value, TSettings start = {}) {
    TMemorySettingsStore store;
    store.Write("Settings/" + name, value);
    return LoadFrom(store, start);
}

TEST(Options, DefaultsAreTheDocumentedOnes) {
    TSettings settings;
    const TOptions& o = settings.Options;
    for (bool flag :
         {o.AutoExplodeFiles, o.PZXCompatibilityMode, o.ImplodeTZXGroups, o.ExplodeMetablocksEnter,
          o.ExplodeMetablocksDblClick, o.See6912BytesBlocksAsScreen, o.AutoSelectFirstScreen,
          o.AutoExpand, o.CreateBackupFiles})
        EXPECT_TRUE(flag);
    // The text lists sizes separated by "; ".
    EXPECT_EQ(o.AutoExpandValues, "49152; 6911; 6913");
    EXPECT_EQ(o.MovingCursor, 0);
    EXPECT_EQ(o.PressingENTER, 0);
    EXPECT_EQ(o.MouseClick, 1);
    EXPECT_EQ(o.MouseDoubleClick, 1);
    EXPECT_EQ(o.ConfirmOverwritingFiles, 2);
    EXPECT_EQ(o.ConfirmOverwritingBackupFiles, 1);
    EXPECT_EQ(o.IconScaling, ics_small);
    EXPECT_EQ(o.UndoRange, 20);
    EXPECT_EQ(settings.BlockColumnWidths, (TColumnWidths{60, 180, 180, 60, 60, 60, 60, 90, 80}));
    EXPECT_TRUE(settings.LastUsedFiles.empty());
    EXPECT_EQ(settings.DatablockComposerNumberFormat, "Dec");
    EXPECT_EQ(settings.MainWindow, TWindowPlacement{});
}

TEST(Options, MissingKeysLeaveEveryValueAsItWas) {
    TMemorySettingsStore empty;
    // An empty store changes nothing, whether loading over defaults or over the unusual values.
    EXPECT_EQ(LoadFrom(empty), TSettings{});
    EXPECT_EQ(LoadFrom(empty, Unusual()), Unusual());

    // Values of the other branch, or outside "Settings", are not ours.
    TMemorySettingsStore elsewhere;
    // A Normal load ignores the InHubdeck branch, keys at the root and keys in a subgroup such as
    // "Bars".
    elsewhere.Write("InHubdeck/Settings/UndoRange", "50");
    elsewhere.Write("UndoRange", "50");
    elsewhere.Write("Settings/Bars/UndoRange", "50");
    EXPECT_EQ(LoadFrom(elsewhere), TSettings{});
}

TEST(Options, RoundTripThroughTheStore) {
    for (TSettingsBranch branch : {TSettingsBranch::Normal, TSettingsBranch::InHubdeck}) {
        TMemorySettingsStore store;
        SaveSettings(store, branch, Unusual());
        EXPECT_EQ(LoadFrom(store, {}, branch), Unusual());

        TMemorySettingsStore defaults;
        SaveSettings(defaults, branch, TSettings{});
        // Saving the defaults writes every key, including an empty file list, so loading it over
        // the unusual values puts almost all of them back to their defaults.
        TSettings reloaded = LoadFrom(defaults, Unusual(), branch);
        // An empty list and default texts are stored as such; only the window
        // placement and the program path are left alone when unknown.
        TSettings expected;
        expected.MainWindow = Unusual().MainWindow;
        expected.Path = Unusual().Path;
        EXPECT_EQ(reloaded, expected);
    }
}

TEST(Options, StoredTextsAreThePersistedForm) {
    TMemorySettingsStore store;
    SaveSettings(store, TSettingsBranch::Normal, Unusual());
    // Flags are stored as "false"/"true", icon scaling by its name, column widths joined with '|',
    // and the recent files as a count with entries LastUsedFile1 to LastUsedFileN.
    EXPECT_EQ(store.Read("Settings/AutoExplodeFiles"), "false");
    EXPECT_EQ(store.Read("Settings/ConfirmOverwritingBackupFiles"), "3");
    EXPECT_EQ(store.Read("Settings/IconScaling"), "Large");
    EXPECT_EQ(store.Read("Settings/IconTheme"), "breeze");
    EXPECT_EQ(store.Read("Settings/BlockColumnWidths"), "11|0|33|44|55|0|77|88|99");
    EXPECT_EQ(store.Read("Settings/MainWindowLeftPos"), "-40");
    EXPECT_EQ(store.Read("Settings/LastUsedFiles"), "2");
    EXPECT_EQ(store.Read("Settings/LastUsedFile2"), "/tmp/caf\xC3\xA9|1;2.tap");
    EXPECT_EQ(store.Read("Path"), "/opt/tapeloom/bin/tapeloom");
}

TEST(Options, BranchesAreKeptApart) {
    // The Normal branch has no prefix, so its keys sit at the store's root, beside the InHubdeck
    // subtree.
    EXPECT_EQ(SettingsBaseKey(TSettingsBranch::Normal), "");
    EXPECT_EQ(SettingsBaseKey(TSettingsBranch::InHubdeck), "InHubdeck/");

    TMemorySettingsStore store;
    SaveSettings(store, TSettingsBranch::InHubdeck, Unusual());
    // rfind(prefix, 0) == 0 is a starts-with test: every saved key lies under "InHubdeck/".
    for (const auto& [key, value] : store.Values())
        EXPECT_EQ(key.rfind("InHubdeck/", 0), 0u) << key;
    EXPECT_EQ(store.Read("InHubdeck/Settings/UndoRange"), "77");
    EXPECT_EQ(store.Read("InHubdeck/Path"), "/opt/tapeloom/bin/tapeloom");
    EXPECT_EQ(LoadFrom(store, {}, TSettingsBranch::Normal), TSettings{});

    // Saving the Normal branch afterwards leaves the InHubdeck keys untouched.
    SaveSettings(store, TSettingsBranch::Normal, TSettings{});
    EXPECT_EQ(LoadFrom(store, {}, TSettingsBranch::InHubdeck), Unusual());
    EXPECT_EQ(store.Read("Settings/UndoRange"), "20");
}

TEST(Options, RememberedAnswersOutsideTheirRangeAreIgnored) {
    struct Case {
        const char* stored;
        int files;  // ConfirmOverwritingFiles after loading
        int backup; // ConfirmOverwritingBackupFiles after loading
    };
    // Both answers accept the whole numbers 0 to 3, surrounding spaces allowed; -1, 4, 7, "2.0"
    // and empty text keep the defaults 2 and 1. "2.0" only appears to be taken for files because 2
    // is already the default.
    const Case cases[] = {
        {"7", 2, 1}, {"-1", 2, 1},  {"4", 2, 1},   {"0", 0, 0},
        {"3", 3, 3}, {" 1 ", 1, 1}, {"2.0", 2, 1}, {"", 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadOne("ConfirmOverwritingFiles", c.stored).Options.ConfirmOverwritingFiles,
                  c.files)
            << c.stored;
        EXPECT_EQ(LoadOne("ConfirmOverwritingBackupFiles", c.stored)
                      .Options.ConfirmOverwritingBackupFiles,
                  c.backup)
            << c.stored;
    }
}

TEST(Options, IconScalingTextIgnoresCase) {
    struct Case {
        const char* stored;
        TIconScaling scaling;
    };
    // Names match regardless of case, but unlike the other scalars, any unknown text, including
    // "Medium " with a trailing space or "2", sets small instead of keeping the starting large.
    const Case cases[] = {
        {"medium", ics_medium}, {"MEDIUM", ics_medium}, {"Large", ics_large},
        {"lArGe", ics_large},   {"Small", ics_small},   {"Huge", ics_small},
        {"", ics_small},        {"Medium ", ics_small}, {"2", ics_small},
    };
    TSettings start;
    start.Options.IconScaling = ics_large;
    for (const Case& c : cases) {
        TSettings loaded = LoadOne("IconScaling", c.stored, start);
        EXPECT_EQ(loaded.Options.IconScaling, c.scaling) << '"' << c.stored << '"';
    }
}

TEST(Options, ColumnWidthsSetOnlyTheValidParts) {
    const TColumnWidths start{1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        const char* stored;
        TColumnWidths widths;
    };
    // Part i sets column i. For "|x|-5|42| 17 |3.5", columns 0–2 keep 1, 2 and 3, column 3 takes
    // 42, column 4 takes 17, and column 5 keeps 6. Overflow, hex and parts past the ninth are
    // ignored, while "+12" is taken.
    const Case cases[] = {
        // Width 0 hides the second column; the columns after the third stay.
        {"60|0|180", {60, 0, 180, 4, 5, 6, 7, 8, 9}},
        {"", start},
        {"|x|-5|42| 17 |3.5", {1, 2, 3, 42, 17, 6, 7, 8, 9}},
        {"10|20|30|40|50|60|70|80|90|100|110", {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"99999999999|0x10|+12", {1, 2, 12, 4, 5, 6, 7, 8, 9}},
        {"||||||||5", {1, 2, 3, 4, 5, 6, 7, 8, 5}},
    };
    for (const Case& c : cases) {
        TSettings settings;
        settings.BlockColumnWidths = start;
        EXPECT_EQ(LoadOne("BlockColumnWidths", c.stored, settings).BlockColumnWidths, c.widths)
            << c.stored;
    }
}

TEST(Options, MalformedValuesKeepTheCurrentValue) {
    struct Case {
        const char* name;
        const char* stored;
    };
    // Booleans refuse "yes" and "2", UndoRange refuses 0, 101 and trailing text, window sizes must
    // be positive, and a position that overflows or uses an exponent is refused.
    const Case cases[] = {
        {"AutoExplodeFiles", "yes"},
        {"CreateBackupFiles", "2"},
        {"AutoExpand", ""},
        {"MovingCursor", "2"},
        {"PressingENTER", "-1"},
        {"MouseClick", "one"},
        {"MouseDoubleClick", "3"},
        {"UndoRange", "0"},
        {"UndoRange", "101"},
        {"UndoRange", "20abc"},
        {"AudioSampleRate", "44101"},
        {"AudioSampleRate", "0"},
        {"AudioBitsPerSample", "12"},
        {"MainWindowState", "3"},
        {"MainWindowWidth", "0"},
        {"MainWindowHeight", "-5"},
        {"MainWindowLeftPos", "1e3"},
        {"LastUsedFiles", "many"},
        {"LastUsedFiles", "-2"},
        {"MainWindowTopPos", "99999999999"},
    };
    for (const Case& c : cases) {
        // A refused value leaves both the defaults and the unusual values exactly as they were.
        EXPECT_EQ(LoadOne(c.name, c.stored), TSettings{}) << c.name << '=' << c.stored;
        EXPECT_EQ(LoadOne(c.name, c.stored, Unusual()), Unusual()) << c.name << '=' << c.stored;
    }
}

TEST(Options, WellFormedScalarsAreTaken) {
    struct Case {
        const char* name;
        const char* stored;
        bool (*check)(const TSettings&);
    };
    // Booleans accept "0", "1" and "true"/"false" in any case; UndoRange accepts 1 to 100 with
    // leading spaces; an empty AutoExpandValues is taken as empty.
    const Case cases[] = {
        {"AutoExplodeFiles", "0", [](const TSettings& s) { return !s.Options.AutoExplodeFiles; }},
        {"PZXCompatibilityMode", "FALSE",
         [](const TSettings& s) { return !s.Options.PZXCompatibilityMode; }},
        {"UndoRange", " 2", [](const TSettings& s) { return s.Options.UndoRange == 2; }},
        {"UndoRange", "100", [](const TSettings& s) { return s.Options.UndoRange == 100; }},
        {"AudioSampleRate", "22050",
         [](const TSettings& s) { return s.Options.AudioSampleRate == 22050; }},
        {"AudioBitsPerSample", "8",
         [](const TSettings& s) { return s.Options.AudioBitsPerSample == 8; }},
        {"MouseDoubleClick", "2",
         [](const TSettings& s) { return s.Options.MouseDoubleClick == 2; }},
        {"AutoExpandValues", "",
         [](const TSettings& s) { return s.Options.AutoExpandValues.empty(); }},
        {"MainWindowState", "1", [](const TSettings& s) { return s.MainWindow.State == 1; }},
        {"MainWindowLeftPos", "-1200",
         [](const TSettings& s) { return s.MainWindow.LeftPos == -1200; }},
        {"DatablockComposerNumberFormat", "Bin",
         [](const TSettings& s) { return s.DatablockComposerNumberFormat == "Bin"; }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(LoadOne(c.name, c.stored))) << c.name;

    // True values are checked over the unusual settings, where these flags start out false, since
    // the defaults are already true.
    TSettings withTrue = Unusual();
    withTrue = LoadOne("AutoSelectFirstScreen", "1", withTrue);
    EXPECT_TRUE(withTrue.Options.AutoSelectFirstScreen);
    withTrue = LoadOne("ImplodeTZXGroups", "true", withTrue);
    EXPECT_TRUE(withTrue.Options.ImplodeTZXGroups);
}

TEST(Options, LastUsedFilesSkipEmptyEntriesAndHoldTen) {
    struct Case {
        const char* count;
        std::vector<std::pair<int, std::string>> entries;
        std::vector<std::string> expected;
    };
    std::vector<std::pair<int, std::string>> twelve;
    std::vector<std::string> firstTen;
    for (int n = 1; n <= 12; ++n) {
        twelve.emplace_back(n, "/f" + std::to_string(n));
        if (n <= 10) firstTen.push_back("/f" + std::to_string(n));
    }
    std::vector<std::pair<int, std::string>> gappy = twelve;
    // The first entry is emptied and the fifth removed, so reading continues past both gaps up to
    // the count and still collects ten names, /f2 to /f12 without /f5.
    gappy[0].second = "";
    gappy.erase(gappy.begin() + 4);
    std::vector<std::string> gappyRead = {"/f2", "/f3", "/f4",  "/f6",  "/f7",
                                          "/f8", "/f9", "/f10", "/f11", "/f12"};
    // Entries past the count are ignored, empty or missing ones are skipped, at most ten are kept,
    // and a count of 0 replaces the old list with an empty one.
    const Case cases[] = {
        {"5", {{1, "a"}, {2, ""}, {4, "b"}, {5, "c"}, {6, "beyond the count"}}, {"a", "b", "c"}},
        {"12", twelve, firstTen},
        {"12", gappy, gappyRead},
        {"0", twelve, {}},
        {"2000000000", {{1, "a"}, {3, "b"}}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        TMemorySettingsStore store;
        store.Write("Settings/LastUsedFiles", c.count);
        for (const auto& [number, file] : c.entries)
            store.Write("Settings/LastUsedFile" + std::to_string(number), file);
        TSettings start;
        start.LastUsedFiles = {"old"};
        EXPECT_EQ(LoadFrom(store, start).LastUsedFiles, c.expected) << c.count;
    }
}

TEST(Options, SavingLastUsedFilesDropsEmptyAndExtraEntries) {
    TMemorySettingsStore store;
    TSettings settings;
    for (int n = 1; n <= 12; ++n)
        settings.LastUsedFiles.push_back("/f" + std::to_string(n));
    // Only the first ten names are saved, under the count "10".
    SaveSettings(store, TSettingsBranch::Normal, settings);
    EXPECT_EQ(store.Read("Settings/LastUsedFiles"), "10");
    EXPECT_EQ(store.Read("Settings/LastUsedFile10"), "/f10");
    EXPECT_FALSE(store.Read("Settings/LastUsedFile11"));

    settings.LastUsedFiles = {"", "/g", ""};
    // Empty names are dropped and the rest renumbered from 1, so "/g" becomes LastUsedFile1; the
    // entries 2 to 10 from the first save no longer read back.
    SaveSettings(store, TSettingsBranch::Normal, settings);
    EXPECT_EQ(store.Read("Settings/LastUsedFiles"), "1");
    EXPECT_EQ(store.Read("Settings/LastUsedFile1"), "/g");
    EXPECT_FALSE(store.Read("Settings/LastUsedFile2"));
    EXPECT_EQ(LoadFrom(store).LastUsedFiles, std::vector<std::string>{"/g"});
}

TEST(RememberedAnswers, NoTurnsBackIntoAskingBeforeOverwriting) {
    // A remembered "no" goes back to asking, while "yes" and "ok" stay remembered.
    const std::pair<int, int> cases[] = {
        {raAsk, raAsk}, {raNo, raAsk}, {raYes, raYes}, {raOk, raOk}};
    for (auto [remembered, used] : cases)
        EXPECT_EQ(RememberedAnswerBeforeOverwriting(remembered), used) << remembered;
}

TEST(RememberedAnswers, KeptOnlyWhenDontAskAgainIsTicked) {
    struct Case {
        TPromptAnswer answer;
        bool dontAskAgain;
        int stored;
    };
    // An answer is kept only when "don't ask again" is ticked and the answer is not Cancel;
    // otherwise the stored answer stays as it was, so a previously remembered Yes survives a
    // Cancel.
    const Case cases[] = {
        {TPromptAnswer::No, true, raNo},    {TPromptAnswer::Yes, true, raYes},
        {TPromptAnswer::Ok, true, raOk},    {TPromptAnswer::Cancel, true, raAsk},
        {TPromptAnswer::Yes, false, raAsk}, {TPromptAnswer::No, false, raAsk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RememberAnswer(raAsk, c.answer, c.dontAskAgain), c.stored)
            << static_cast<int>(c.answer) << ' ' << c.dontAskAgain;
    EXPECT_EQ(RememberAnswer(raYes, TPromptAnswer::Cancel, true), raYes);
}

} // namespace
