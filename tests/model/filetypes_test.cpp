// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/filetypes.h"
#include "model/spectrumfile.h"
#include "model/spectrumfilename.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A filter alternates descriptions and patterns, all separated by '|', so the even items are
// descriptions and the odd ones patterns.
std::vector<std::string> FilterItems(const std::string& filter) {
    std::vector<std::string> items;
    std::stringstream stream(filter);
    for (std::string item; std::getline(stream, item, '|');) items.push_back(item);
    return items;
}

TEST(FileTypes, TableShape) {
    EXPECT_EQ(FileTypeEntry(ftTap).description, std::string("Simple tape files (*.tap;*.blk)"));
    EXPECT_EQ(FileTypeEntry(ftImg).extensions, (std::vector<std::string>{"img", "dsk"}));
    EXPECT_EQ(FileTypeEntry(ftBas).mask, 0x1300u);
    EXPECT_FALSE(FileTypeEntry(ftArj).offeredByOpen);
    EXPECT_EQ(FileTypeEntry(ftFzx).description, std::string("FZX character sets (*.fzx)"));
    EXPECT_EQ(FileTypeEntry(ftNone).number, 0);
    EXPECT_EQ(FileTypeEntry(ftWav).description, std::string("Tape audio files (*.wav;*.flac)"));
    // A number past the table maps to the entry whose number is 0.
    EXPECT_EQ(FileTypeEntry(FileTypeOfNumber(kFileTypeCount + 1)).number, 0);
}

TEST(FileTypes, TypeOfName) {
    const std::pair<const char*, int> cases[] = {
        {"game.tap", 1},   {"GAME.TAP", 1},        {"x.tapw", 38}, {"/a.b/c.dsk", 21},
        {"x.img", 25},     {"basic.$B", 26},       {"x.z80", 4},   {"x.cti", 66},
        {"noextension", 0}, {"x.unknown", 0},      {"/dir.tap/file", 0}, {"x.", 0},
    };
    // Extensions match without regard to case, and a dot in a directory name does not count. A
    // name with no extension, or with an empty or unknown one, gives 0. An extension like "tapw"
    // does not match a shorter one like "tap".
    for (const auto& [name, type] : cases) EXPECT_EQ(FileTypeOfName(name), type) << name;
    EXPECT_EQ(CategoriesOfName("x.dsk"), 0x1008u);
    EXPECT_EQ(CategoriesOfName("x.bas"), 0x1300u);
    EXPECT_TRUE(NameFitsFileType("x.dsk", ftImg));
    EXPECT_FALSE(NameFitsFileType("x.tap", ftImg));
}

TEST(FileTypes, OpenFilter) {
    std::string filter = BuildFilter({}, kOpenDialogFlags, true);
    std::vector<std::string> items = FilterItems(filter);
    ASSERT_GE(items.size(), 4u);
    // The filter opens with the combined entry, and with Open flags it has no "All files" entry.
    EXPECT_EQ(items[0].rfind("All supported files (", 0), 0u);
    EXPECT_EQ(filter.find("All files"), std::string::npos);
    EXPECT_EQ(filter.find("All microdrive files"), std::string::npos); // one microdrive type only
    EXPECT_NE(filter.find("All tape files (*.tap;*.blk;*.tzx;*.tsx;*.pzx;*.csw;*.tapw;*.wav;*.flac)"),
              std::string::npos);
    // Archives not offered by Open stay out.
    EXPECT_EQ(filter.find("ARJ-compressed"), std::string::npos);
    ASSERT_EQ(items.size() % 2, 0u);
    // Each pattern string stays under 250 characters.
    for (std::size_t i = 1; i < items.size(); i += 2) EXPECT_LT(items[i].size(), 250u) << items[i - 1];
    // Long lists leave patterns out, but every type keeps its own entry.
    EXPECT_EQ(items[1].find("*.fzx"), std::string::npos);
    EXPECT_NE(filter.find("FZX character sets (*.fzx)|*.fzx"), std::string::npos);
    // Two-extension types list both patterns.
    EXPECT_NE(filter.find("Simple tape files (*.tap;*.blk)|*.tap;*.blk"), std::string::npos);
}

TEST(FileTypes, GroupsOnlyForTwoOrMoreTypes) {
    // A set with one tape type and two screen types: no tape group, one screen group.
    std::string filter = BuildFilter({ftTap, ftScr, ftMlt}, 0, true);
    EXPECT_EQ(filter.find("All tape files"), std::string::npos);
    EXPECT_EQ(FilterItems(filter)[0], "All screen files (*.scr;*.mlt)");
    // With flag 0x2000 an "All files (*.*)" entry is added after the type entries.
    EXPECT_EQ(BuildFilter({ftTap}, 0x2000, true),
              "Simple tape files (*.tap;*.blk)|*.tap;*.blk|All files (*.*)|*.*");
    // Without the Open flag filter, types Open does not offer are listed.
    EXPECT_NE(BuildFilter({ftArj}, 0, false).find("ARJ"), std::string::npos);
    // With the Open filter on, ARJ is left out, and the filter is empty because nothing remains.
    EXPECT_EQ(BuildFilter({ftArj}, 0, true), "");
}

TEST(FileTypes, Patterns) {
    // Patterns are joined with ';' in the order of the set, and a type with two extensions adds
    // both.
    EXPECT_EQ(BuildPatterns({ftTap, ftCsw}, 0), "*.tap;*.blk;*.csw");
    EXPECT_EQ(BuildPatterns({}, 0x2000), "*.*");
    // The archive member flags take Spectrum formats such as z80 but leave out zip.
    std::string spectrum = BuildPatterns({}, kArchiveMemberFlags);
    EXPECT_NE(spectrum.find("*.z80"), std::string::npos);
    EXPECT_EQ(spectrum.find("*.zip"), std::string::npos);
}

TEST(FileTypes, DialogPreparation) {
    TSpectrumFileName name;
    name.Assign("/home/u/games/jetpac.tzx", false, ftNone);
    TFileDialogSetup save = PrepareFileDialog(name, TFileTypeSet{ftTap, ftTzx, ftSna}, 0);
    // The proposed name drops the extension, and the default extension comes from the name.
    EXPECT_EQ(save.proposedName, "/home/u/games/jetpac");
    EXPECT_EQ(save.defaultExtension, "tzx");
    std::vector<std::string> items = FilterItems(save.filter);
    ASSERT_GE(items.size(), static_cast<std::size_t>(save.filterIndex * 2));
    // The filter index counts description and pattern pairs from 1, so its description is item 2 ×
    // index − 2.
    EXPECT_EQ(items[static_cast<std::size_t>(save.filterIndex * 2 - 2)],
              "Complex tape files (*.tzx;*.tsx)");

    // A .dsk is a +3 disk or a Disciple/PlusD image: the entry of the list's
    // own type is chosen, though both entries hold .dsk.
    for (TFileTypeId type : {ftDsk, ftImg}) {
        TSpectrumFileName disk;
        // Both entries hold .dsk, so the type given to Assign decides which entry is chosen.
        disk.Assign("/home/u/disk.dsk", false, type);
        TFileDialogSetup setup = PrepareFileDialog(disk, TFileTypeSet{ftTap, ftDsk, ftTrd, ftImg}, 0);
        std::vector<std::string> entries = FilterItems(setup.filter);
        ASSERT_GE(entries.size(), static_cast<std::size_t>(setup.filterIndex * 2));
        EXPECT_EQ(entries[static_cast<std::size_t>(setup.filterIndex * 2 - 2)],
                  FileTypeEntry(type).description);
    }

    TSpectrumFileName archived;
    archived.Assign("games/jetpac.tap", true, ftNone);
    // For a name inside an archive, the directory part is dropped and the first filter entry is
    // chosen.
    TFileDialogSetup open = PrepareFileDialog(archived, {}, kOpenDialogFlags);
    EXPECT_EQ(open.proposedName, "jetpac");
    EXPECT_EQ(open.filterIndex, 1);
    EXPECT_EQ(open.defaultExtension, "tap");
}

TEST(SpectrumFileName, State) {
    TSpectrumFileName name;
    int changes = 0;
    name.OnChange = [&] { ++changes; };
    // Without a name a Save As is needed, and the display shows a placeholder.
    EXPECT_TRUE(name.NeedsSaveAs());
    EXPECT_FALSE(name.HasName());
    EXPECT_EQ(name.DisplayName(), "[<noname>]");
    name.SetFileName("/tmp/a.tap");
    EXPECT_EQ(name.FileType(), 1);
    EXPECT_TRUE(name.HasName());
    EXPECT_FALSE(name.NeedsSaveAs());
    EXPECT_EQ(name.DisplayName(), "[/tmp/a.tap]");
    name.SetFileName("/tmp/a.tap"); // unchanged: no notification
    EXPECT_EQ(changes, 1);
    // A name from an archive needs Save As again, and the display shows the bare file name after a
    // {ZIP} prefix.
    name.SetFromArchive(true);
    EXPECT_TRUE(name.NeedsSaveAs());
    EXPECT_EQ(name.DisplayName(), "[{ZIP}a.tap]");
    name.Assign("/tmp/disk.dsk", false, ftImg);
    EXPECT_EQ(name.FileType(), 25);
    name.Assign("/tmp/x.qqq", false, ftNone);
    EXPECT_EQ(name.FileType(), 0);
    // A name of unknown type also needs Save As.
    EXPECT_TRUE(name.NeedsSaveAs());
    // The four notifications come from the first SetFileName, SetFromArchive and the two Assign
    // calls. The repeated SetFileName adds none.
    EXPECT_EQ(changes, 4);
}

} // namespace
