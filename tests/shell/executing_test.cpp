// SPDX-License-Identifier: GPL-3.0-or-later
// Running a file in another program: the placeholders, the argument list
// built from the parameters, the association table and its settings, and the
// run flow, over a fake system layer.

#include "shell/executing.h"
#include "shell/documentflows.h"
#include "shell/fileio.h"
#include "support/scriptedhost.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>

namespace {

// The fake records each association request and each started command. It returns the configured
// association, link targets from the map (empty for any file not in it), and a configurable start
// result.
class TFakeRunServices : public TRunServices {
  public:
    std::string AssociatedApplication(const std::string& file) override {
        associationAskedFor.push_back(file);
        return association;
    }
    std::string LinkTarget(const std::string& file) override {
        auto found = links.find(file);
        return found == links.end() ? "" : found->second;
    }
    bool Start(const TRunCommand& command) override {
        started.push_back(command);
        return startSucceeds;
    }
    std::string association;
    std::map<std::string, std::string> links;
    bool startSucceeds = true;
    std::vector<std::string> associationAskedFor;
    std::vector<TRunCommand> started;
};

// Special rows are appended after the rows of the initial table, so the standard row stays first.
TApplicationsTable TableWith(std::vector<TApplicationRow> special) {
    TApplicationsTable table = InitialApplicationsTable();
    for (auto& row : special)
        table.rows.push_back(row);
    return table;
}

// There are sixteen placeholder names, and on this platform the Short and Long forms expand alike.
// Dir has no trailing slash while Path has one. Names match in any case, each occurrence is
// replaced, and an unknown name or an unclosed bracket is left as written.
TEST(Placeholders, EveryPlaceholderInAnyCase) {
    TPlaceholderValues values{"/usr/bin/fuse", "/home/me/games/jet set.tzx"};
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"[AppShortFile]", "fuse"},
        {"[AppShortDir]", "/usr/bin"},
        {"[AppShortPath]", "/usr/bin/"},
        {"[AppShortFilePath]", "/usr/bin/fuse"},
        {"[AppLongFile]", "fuse"},
        {"[AppLongDir]", "/usr/bin"},
        {"[AppLongPath]", "/usr/bin/"},
        {"[AppLongFilePath]", "/usr/bin/fuse"},
        {"[DestShortFile]", "jet set.tzx"},
        {"[DestShortDir]", "/home/me/games"},
        {"[DestShortPath]", "/home/me/games/"},
        {"[DestShortFilePath]", "/home/me/games/jet set.tzx"},
        {"[DestLongFile]", "jet set.tzx"},
        {"[DestLongDir]", "/home/me/games"},
        {"[DestLongPath]", "/home/me/games/"},
        {"[DestLongFilePath]", "/home/me/games/jet set.tzx"},
        {"[destlongfilepath]", "/home/me/games/jet set.tzx"},
        {"[AppLONGpath][applongFILE]", "/usr/bin/fuse"},
        {"-a [DestLongFile] -b [DestLongFile]", "-a jet set.tzx -b jet set.tzx"},
        {"[Unknown] [DestLongFile", "[Unknown] [DestLongFile"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandPlaceholders(c.text, values), c.expanded) << c.text;
    EXPECT_EQ(PlaceholderNames().size(), 16u);
}

// Expansion is a single pass, so text inserted from a value is never searched for placeholders
// again.
TEST(Placeholders, InsertedValuesAreNotSearchedAgain) {
    // A file whose name holds a placeholder must reach the program as named.
    TPlaceholderValues values{"/opt/[DestLongFile]/emu", "/tmp/[AppLongFilePath].tap"};
    EXPECT_EQ(ExpandPlaceholders("[AppLongFilePath] [DestLongFile]", values),
              "/opt/[DestLongFile]/emu [AppLongFilePath].tap");
}

// A file at the root gives "/" for both Dir and Path, not "//". An empty application gives empty
// strings for its placeholders.
TEST(Placeholders, FoldersAtTheRootAndWithoutAssociation) {
    TPlaceholderValues values{"", "/game.tap"};
    EXPECT_EQ(
        ExpandPlaceholders("[DestLongDir]|[DestLongPath]|[AppLongFilePath]|[AppShortDir]", values),
        "/|/||");
}

TEST(ParameterTemplate, SplitsAtBlanksAndKeepsQuotedGroups) {
    // Blanks separate arguments. Quotes group text and join it to unquoted text next to it, so x"y
    // z"w becomes "xy zw". "" is an empty quoted argument, and a doubled quote inside quotes is
    // one literal quote.
    auto arguments = SplitParameterTemplate(R"(  -a  "two words" x"y z"w "" "say ""hi""" )");
    std::vector<std::string> texts;
    for (auto& argument : arguments)
        texts.push_back(argument.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"-a", "two words", "xy zw", "", "say \"hi\""}));
    EXPECT_FALSE(arguments[0].quoted);
    EXPECT_TRUE(arguments[3].quoted);
}

// Every name reaches the program unchanged as a single argument. Blanks, quotes, shell syntax, a
// leading dash and placeholder text are all kept. The start directory is the application's folder.
TEST(ResolveRunCommand, HostileFileNamesStayOneArgument) {
    TFakeRunServices services;
    services.association = "/usr/bin/fuse";
    TApplicationsTable table = InitialApplicationsTable();
    const char* names[] = {
        "/tmp/a b;$(x)'.tzx",
        "/tmp/-rf.tap",
        "/tmp/quote\"d `id`.tap",
        "/tmp/x && rm -rf ~ |.z80",
        "/tmp/[AppLongFile] \"[DestLongFile]\".sna",
    };
    for (const char* name : names) {
        std::string file = name;
        TRunCommand command = ResolveRunCommand(file, table, services);
        ASSERT_TRUE(command.ok) << name;
        EXPECT_EQ(command.application, "/usr/bin/fuse");
        EXPECT_EQ(command.arguments, std::vector<std::string>{name});
        EXPECT_EQ(command.startDirectory, "/usr/bin");
    }
}

// Extensions match in any case, so .tZx uses the first TZX row and the second TZX row is never
// used. The start directory comes from expanding [DestLongDir]. A TAP file has no row of its own
// and falls to the standard row, which uses the association.
TEST(ResolveRunCommand, ChoosesTheFirstSpecialRowOfTheExtension) {
    TFakeRunServices services;
    services.association = "/usr/bin/xdg-thing";
    TApplicationsTable table = TableWith({
        {"1", "TZX", "/usr/bin/fuse", "--no-sound [DestLongFilePath]", "[DestLongDir]"},
        {"1", "TZX", "/usr/bin/other", "[DestLongFilePath]", ""},
        {"1", "EXE", "wine", "--never [DestLongFilePath]", ""},
    });
    std::string file = "/games/Manic.tZx";
    TRunCommand command = ResolveRunCommand(file, table, services);
    EXPECT_EQ(command.application, "/usr/bin/fuse");
    EXPECT_EQ(command.arguments, (std::vector<std::string>{"--no-sound", "/games/Manic.tZx"}));
    EXPECT_EQ(command.startDirectory, "/games");

    file = "/games/Manic.tap"; // no row of its own: the standard row
    command = ResolveRunCommand(file, table, services);
    EXPECT_EQ(command.application, "/usr/bin/xdg-thing");

    file = "/games/setup.exe"; // parameters are dropped for programs
    command = ResolveRunCommand(file, table, services);
    EXPECT_EQ(command.application, "wine");
    EXPECT_TRUE(command.arguments.empty());
}

// The link is resolved through the services and the caller's file is replaced by its target. The
// target's Z80 row then builds the arguments.
TEST(ResolveRunCommand, LinksRunTheirTargetWithTheTargetsRow) {
    TFakeRunServices services;
    services.links["/desk/game.lnk"] = "/games/game.z80";
    TApplicationsTable table = TableWith({{"1", "Z80", "emu", "[DestLongFile]", ""}});
    std::string file = "/desk/game.lnk";
    TRunCommand command = ResolveRunCommand(file, table, services);
    EXPECT_EQ(file, "/games/game.z80");
    EXPECT_EQ(command.arguments, std::vector<std::string>{"game.z80"});
}

// With no association the standard row still passes the file, and the command counts as ok. A row
// whose program and parameters expand to nothing is not ok and gives an empty preview.
TEST(ResolveRunCommand, WithoutAssociation) {
    TFakeRunServices services;
    std::string file = "/games/game.tap";
    // The standard row: the program is the association, which is missing,
    // but the file is still passed.
    TRunCommand command = ResolveRunCommand(file, InitialApplicationsTable(), services);
    EXPECT_TRUE(command.ok);
    EXPECT_EQ(command.application, "");
    EXPECT_EQ(command.arguments, std::vector<std::string>{file});

    TApplicationsTable onlyApp =
        TableWith({{"1", "TAP", "[AppLongFilePath]", "[AppLongFile]", ""}});
    command = ResolveRunCommand(file, onlyApp, services);
    EXPECT_FALSE(command.ok);
    EXPECT_TRUE(command.arguments.empty());
    EXPECT_EQ(PreviewRunCommand(file, onlyApp, services), "");
}

// The preview joins the program and its arguments with blanks, quoting any argument that holds a
// blank.
TEST(ResolveRunCommand, PreviewQuotesArgumentsWithBlanks) {
    TFakeRunServices services;
    services.association = "/usr/bin/fuse";
    EXPECT_EQ(PreviewRunCommand("/my games/testfile.tzx", InitialApplicationsTable(), services),
              "/usr/bin/fuse \"/my games/testfile.tzx\"");
}

// Row 0 is the standard row for all files, followed by rows with IDs "1" and "2". WAV and FLAC sit
// next to each other after FZX. Extension lookup ignores case, and an unknown or empty extension
// gives "1".
TEST(SpectrumFormats, ListStartsWithStandardAndUserDefinedRows) {
    const auto& formats = SpectrumFormatsTable();
    ASSERT_GT(formats.size(), 90u);
    EXPECT_EQ(formats[0].fileFormat, "standard (all files)");
    EXPECT_EQ(formats[0].extension, "*.*");
    EXPECT_EQ(formats[1].id, "1");
    EXPECT_EQ(formats[2].id, "2");
    // One row per extension, in file type order.
    auto rowOf = [&](const std::string& extension) {
        auto row = std::find_if(formats.begin(), formats.end(),
                                [&](const auto& entry) { return entry.extension == extension; });
        EXPECT_NE(row, formats.end()) << extension;
        return row;
    };
    auto fzx = rowOf("FZX");
    auto wav = rowOf("WAV");
    auto flac = rowOf("FLAC");
    ASSERT_TRUE(fzx != formats.end() && wav != formats.end() && flac != formats.end());
    EXPECT_EQ(fzx->fileFormat, "FZX character sets  (*.FZX)");
    EXPECT_EQ(flac->fileFormat, "Tape audio files  (*.FLAC)");
    EXPECT_LT(fzx, wav);
    EXPECT_EQ(wav + 1, flac);
    EXPECT_EQ(FormatIdOfExtension("flac"), flac->id);
    EXPECT_EQ(FormatIdOfExtension("fzx"), fzx->id);
    EXPECT_EQ(FormatIdOfExtension("QQQ"), "1");
    EXPECT_EQ(FormatIdOfExtension(""), "1");
}

// When nothing is stored, the initial rows are kept as they are.
TEST(Associations, NothingStoredKeepsTheInitialRow) {
    TMemorySettingsStore store;
    TApplicationsTable table = InitialApplicationsTable();
    LoadAssociations(store, table);
    EXPECT_EQ(table.rows, InitialApplicationsTable().rows);
}

// An empty list of extensions keeps only the standard row, whose missing values take the defaults.
TEST(Associations, MissingValuesTakeTheirDefaults) {
    TMemorySettingsStore store;
    store.Write(kSpecialExtensionsKey, "");
    TApplicationsTable table = InitialApplicationsTable();
    LoadAssociations(store, table);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].application, kDefaultStandardApplication);
    EXPECT_EQ(table.rows[0].parameters, kDefaultStandardParameters);
    EXPECT_EQ(table.rows[0].startDirectory, kDefaultStandardStartDirectory);
}

// The extension list is stored in row order, joined with ';', and loading it back gives equal
// rows. Loading into a table that already has rows still ends equal to the saved table, so loading
// replaces the special rows rather than appending to them.
TEST(Associations, SavedTableLoadsBack) {
    TApplicationsTable table = TableWith({
        {FormatIdOfExtension("TZX"), "TZX", "/usr/bin/fuse", "[DestLongFilePath]", "[DestLongDir]"},
        {"1", "QQQ", "emu", "-x", ""},
    });
    table.rows[0].parameters = "--std [DestLongFilePath]";
    TMemorySettingsStore store;
    SaveAssociations(store, table);
    EXPECT_EQ(store.Read(kSpecialExtensionsKey), "TZX;QQQ");

    TApplicationsTable loaded = InitialApplicationsTable();
    LoadAssociations(store, loaded);
    EXPECT_EQ(loaded.rows, table.rows);

    // A deleted row leaves the list; its values may stay but are not loaded.
    table.rows.pop_back();
    SaveAssociations(store, table);
    LoadAssociations(store, loaded);
    EXPECT_EQ(loaded.rows, table.rows);
}

// Stored extensions are upper-cased and given their format ID. The application is read from a key
// named by the upper-cased extension. An unknown extension gets format "1".
TEST(Associations, LowerCaseExtensionsAreUpperCasedAndGetTheirFormat) {
    TMemorySettingsStore store;
    store.Write(kSpecialExtensionsKey, "tap;zzz");
    store.Write("TAP application", "fuse");
    TApplicationsTable table = InitialApplicationsTable();
    LoadAssociations(store, table);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[1].extension, "TAP");
    EXPECT_EQ(table.rows[1].fileFormat, FormatIdOfExtension("TAP"));
    EXPECT_NE(table.rows[1].fileFormat, "1");
    EXPECT_EQ(table.rows[1].application, "fuse");
    EXPECT_EQ(table.rows[2].fileFormat, "1");
}

// Only the Exec line of the [Desktop Entry] section counts. A leading env and its assignments are
// skipped, quotes are removed, and a line holding only a field code gives an empty program.
TEST(DesktopEntry, ProgramWithoutFieldCodes) {
    struct Case {
        const char* text;
        const char* program;
    } cases[] = {
        {"[Desktop Entry]\nName=Fuse\nExec=fuse-gtk %f\n", "fuse-gtk"},
        {"[Desktop Entry]\nExec=%U\n", ""},
        {"[Desktop Entry]\nExec=env LANG=C \"/opt/my emu/emu\" --x %F\n", "/opt/my emu/emu"},
        {"[Desktop Action new]\nExec=wrong\n[Desktop Entry]\nExec=right %u\n", "right"},
        {"no entry at all", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramOfDesktopEntry(c.text), c.program) << c.text;
}

// Each run test has a fresh document with no name, its own scripted host and a fake system layer.
class RunFlow : public ::testing::Test {
  protected:
    TSettings settings;
    TScriptedHost host;
    TDocument document{settings, host};
    TFakeRunServices services;
};

TEST_F(RunFlow, StartsTheResolvedCommand) {
    document.Name().Assign("/games/game.tap", false, ftTap);
    services.association = "/usr/bin/fuse";
    EXPECT_TRUE(RunCurrentFile(document, InitialApplicationsTable(), services, host));
    ASSERT_EQ(services.started.size(), 1u);
    EXPECT_EQ(services.started[0].arguments, std::vector<std::string>{"/games/game.tap"});
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RunFlow, ReportsStartFailures) {
    document.Name().Assign("/games/game.tap", false, ftTap);
    services.association = "/usr/bin/fuse";
    services.startSucceeds = false;
    EXPECT_FALSE(RunCurrentFile(document, InitialApplicationsTable(), services, host));
    // When starting fails, exactly one message is shown, kErrorRunningFile.
    EXPECT_EQ(host.messages, std::vector<std::string>{kErrorRunningFile});
}

// Without a program (an empty row, or no association for the standard row)
// nothing is started: the message says where to choose one and, where the
// window can show it, offers the Applications page.
TEST_F(RunFlow, NoProgramSaysWhereToChooseOne) {
    const std::string noProgram =
        "No program is set to run .tap files. Choose one in Options > Applications.";
    document.Name().Assign("/games/game.TAP", false, ftTap);
    TApplicationsTable empty = TableWith({{"1", "TAP", "", "", ""}});
    for (const TApplicationsTable& table : {empty, InitialApplicationsTable()}) {
        host.messages.clear();
        EXPECT_FALSE(RunCurrentFile(document, table, services, host));
        EXPECT_TRUE(services.started.empty());
        EXPECT_EQ(host.messages, std::vector<std::string>{noProgram});
    }
    // With a callback, the host asks a question instead of showing a message. No on the first run
    // skips the callback, and Yes on the second calls it once, so the host records two questions
    // and no messages.
    int shown = 0;
    host.messages.clear();
    host.answers = {TPromptAnswer::No, TPromptAnswer::Yes};
    for (int run = 0; run < 2; ++run)
        EXPECT_FALSE(RunCurrentFile(document, InitialApplicationsTable(), services, host,
                                    [&shown] { ++shown; }));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[0], noProgram + "\r\n" + kOpenApplicationsQuestion);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(services.started.empty());
    // A file with no extension is described as such in the message.
    EXPECT_EQ(NoProgramMessage("/games/README"),
              "No program is set to run files without an extension. Choose one in Options > "
              "Applications.");
}

TEST(DefaultEmulator, OpensTapesSnapshotsAndItsDiskImages) {
    // Extensions match in any case, and only the file name's own extension counts. A folder named
    // like an image, or a bare "trd" with no dot, does not qualify.
    for (const char* name : {"a.tap", "a.TZX", "a.pzx", "a.csw", "a.z80", "a.sna", "a.szx",
                             "a.slt", "a.mdr", "a.dsk", "a.trd", "a.scl", "a.mgt", "a.img",
                             "/x.y/a.Trd"})
        EXPECT_TRUE(DefaultEmulatorOpens(name)) << name;
    for (const char* name : {"a.bas", "a.$c", "a.ach", "a.flac", "a.zip", "a.txt", "trd", "a",
                             "/games.trd/a"})
        EXPECT_FALSE(DefaultEmulatorOpens(name)) << name;
}

// A document without a file name stops with no message and starts nothing.
TEST_F(RunFlow, NoFileNameStopsQuietly) {
    EXPECT_FALSE(RunCurrentFile(document, InitialApplicationsTable(), services, host));
    EXPECT_TRUE(services.started.empty());
    EXPECT_TRUE(host.messages.empty());
}

// Cancel at the one save question stops the run before anything is started.
TEST_F(RunFlow, CancelledSaveStops) {
    document.Name().Assign("/games/game.tap", false, ftTap);
    document.File().AddDataBlock(btStandardData, false, TByteBuffer{1}, -1);
    host.answers = {TPromptAnswer::Cancel};
    EXPECT_FALSE(RunCurrentFile(document, InitialApplicationsTable(), services, host));
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(services.started.empty());
}

TEST_F(RunFlow, UnsavedListRunsFromThePrivateTemporaryFolder) {
    // A member of an archive carries only its base name.
    document.Name().Assign("game.tap", true, ftTap);
    document.File().AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3}, -1);
    services.association = "/usr/bin/fuse";
    host.answers = {TPromptAnswer::Yes};
    ASSERT_TRUE(RunCurrentFile(document, InitialApplicationsTable(), services, host));
    ASSERT_EQ(services.started.size(), 1u);
    std::string folder = PrivateTemporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(services.started[0].arguments, std::vector<std::string>{folder + "/game.tap"});
    EXPECT_TRUE(IsPrivateFolder(folder));
    EXPECT_TRUE(std::filesystem::exists(folder + "/game.tap"));
    std::filesystem::remove(folder + "/game.tap");
}

} // namespace
