// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/options.h"
#include "shell/settingsstore.h"
#include "ui/qsettingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/privateconfig.h"

#include <gtest/gtest.h>

#include <ostream>

// Failures show the settings as they would be stored.
static void PrintTo(const TSettings& settings, std::ostream* out) {
    // Only the Normal branch is printed, one key=value pair per line, in the order the in-memory
    // store lists them.
    TMemorySettingsStore store;
    SaveSettings(store, TSettingsBranch::Normal, settings);
    for (const auto& [key, value] : store.Values())
        *out << "\n  " << key << '=' << value;
}

namespace {

// Points the per-user configuration at a temporary folder for the duration of
// a test, so the user's real settings are never read or written.
class QSettingsStoreTest : public ::testing::Test {
  protected:
    // An ASSERT here ends the test before its body runs, so no step can use an unset configuration
    // folder.
    void SetUp() override { ASSERT_TRUE(config_.IsValid()); }

    // The file the Qt store is expected to pick inside the temporary folder; the first test checks
    // the store's Location() against it.
    QString ConfigFile() const {
        return config_.Path() + QStringLiteral("/LoomWorks/Tapeloom.conf");
    }

    // Creates the LoomWorks folder first; a failed ASSERT here only returns from this helper, so
    // the calling test goes on.
    void WriteConfigFile(const QByteArray& content) const {
        ASSERT_TRUE(QDir(config_.Path()).mkpath(QStringLiteral("LoomWorks")));
        QFile file(ConfigFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A new store for each load, created after any store that wrote has gone out of scope.
    static TSettings Load(TSettingsBranch branch = TSettingsBranch::Normal) {
        TQSettingsStore store;
        TSettings settings;
        LoadSettings(store, branch, settings);
        return settings;
    }

    TPrivateConfigHome config_;
};

// Values chosen to be hard to store: a negative window coordinate, zero column widths, and file
// names with INI-special and non-ASCII characters.
TSettings Unusual() {
    TSettings settings;
    settings.Options.AutoExplodeFiles = false;
    settings.Options.See6912BytesBlocksAsScreen = false;
    settings.Options.AutoExpandValues = "6144, 768; 49152";
    settings.Options.PressingENTER = 2;
    settings.Options.ConfirmOverwritingFiles = 0;
    settings.Options.IconScaling = ics_medium;
    settings.Options.UndoRange = 99;
    settings.MainWindow = {0, -1920, 40, 1000, 640};
    settings.BlockColumnWidths = {61, 0, 181, 0, 62, 63, 64, 91, 81};
    // Characters with a meaning in INI files and outside ASCII.
    settings.LastUsedFiles = {"/home/zx/Caf\xC3\xA9 =;#[1], \"2\".tzx", "@ByteArray(x).tap",
                              "C:\\Games\\Manic Miner.tap"};
    settings.DatablockComposerNumberFormat = "Hex";
    settings.Path = "/usr/bin/tapeloom";
    return settings;
}

TEST_F(QSettingsStoreTest, SettingsSurviveSavingAndLoading) {
    TSettings hosted;
    hosted.Options.UndoRange = 3;
    hosted.LastUsedFiles = {"/hosted.tap"};
    {
        TQSettingsStore store;
        EXPECT_EQ(QFileInfo(store.Location()).absoluteFilePath(),
                  QFileInfo(ConfigFile()).absoluteFilePath());
        // The inner scope ends this store before the file's existence is checked and the settings
        // are read back.
        SaveSettings(store, TSettingsBranch::Normal, Unusual());
        SaveSettings(store, TSettingsBranch::InHubdeck, hosted);
    }
    ASSERT_TRUE(QFileInfo::exists(ConfigFile()));

    EXPECT_EQ(Load(TSettingsBranch::Normal), Unusual());
    TSettings hostedLoaded = Load(TSettingsBranch::InHubdeck);
    EXPECT_EQ(hostedLoaded.Options.UndoRange, 3);
    EXPECT_EQ(hostedLoaded.LastUsedFiles, std::vector<std::string>{"/hosted.tap"});
    // IconScaling was set only in the Normal branch, so the hosted branch still holds the default
    // ics_small.
    EXPECT_EQ(hostedLoaded.Options.IconScaling, ics_small);

    TQSettingsStore store;
    // The enumeration is stored as a name, ics_medium as "Medium"; a key never written in a branch
    // reads as nullopt.
    EXPECT_EQ(store.Read("Settings/IconScaling"), "Medium");
    EXPECT_EQ(store.Read("InHubdeck/Path"), std::nullopt);
    store.Remove("Settings/IconScaling");
    EXPECT_EQ(store.Read("Settings/IconScaling"), std::nullopt);
    // Removing a key that was never written is also called; nothing is checked after it.
    store.Remove("Settings/NeverWritten");
}

TEST_F(QSettingsStoreTest, UnreadableValuesFallBackToDefaults) {
    // Each unreadable value falls back to its default while readable ones in the same file are
    // still used: lowercase "medium" is taken, a '|'-separated list fills the first three column
    // widths, and the empty LastUsedFile1 is skipped, leaving one file though the count says 3.
    WriteConfigFile("[Settings]\n"
                    "AutoExplodeFiles=maybe\n"
                    "UndoRange=lots\n"
                    "ConfirmOverwritingFiles=7\n"
                    "IconScaling=medium\n"
                    "MovingCursor=1, 2\n"
                    "MouseClick=@Rect(1 2 3 4)\n"
                    "MainWindowWidth=@ByteArray(wide)\n"
                    "MainWindowState=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\xff)\n"
                    "BlockColumnWidths=60|0|180\n"
                    "LastUsedFiles=3\n"
                    "LastUsedFile1=\n"
                    "LastUsedFile2=/a/b.tap\n"
                    "SomethingElse=1\n"
                    "[InHubdeck]\n"
                    "Settings\\UndoRange=5\n");
    TSettings expected;
    expected.Options.IconScaling = ics_medium;
    expected.BlockColumnWidths[0] = 60;
    expected.BlockColumnWidths[1] = 0;
    expected.BlockColumnWidths[2] = 180;
    expected.LastUsedFiles = {"/a/b.tap"};
    EXPECT_EQ(Load(), expected);
    // The InHubdeck group holds its keys under Settings\, which only the InHubdeck branch reads.
    EXPECT_EQ(Load(TSettingsBranch::InHubdeck).Options.UndoRange, 5);
}

TEST_F(QSettingsStoreTest, ADamagedFileGivesTheDefaults) {
    // The length of 31 is passed explicitly because the bytes begin with a NUL, which would end
    // the literal for the one-argument constructor.
    WriteConfigFile(QByteArray("\0\xff[[[=\n==\n[Settings\nUndoRange\n\x80\x81=\xfe", 31));
    EXPECT_EQ(Load(), TSettings{});
}

} // namespace
