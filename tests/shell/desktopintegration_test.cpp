// The display size tables, the help's pages and filled placeholders, and the
// desktop's MIME types made from the file type and format tables.

#include "shell/desktopfiles.h"
#include "shell/displayscaling.h"
#include "shell/helptopics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

TEST(DisplayScaling, SizesOfTheThreeDisplaySizes) {
    struct Case {
        TIconScaling scaling;
        int icon, font, statusBar, scrollBar, slider, thumb;
    };
    for (const Case& c : {Case{ics_small, 16, 13, 21, 16, 32, 20}, Case{ics_medium, 24, 19, 27, 24, 48, 30},
                          Case{ics_large, 32, 24, 32, 32, 64, 40}}) {
        SCOPED_TRACE(c.scaling);
        EXPECT_EQ(DisplaySizesOf(c.scaling).iconSize, c.icon);
        EXPECT_EQ(DisplaySizesOf(c.scaling).fontHeight, c.font);
        EXPECT_EQ(StatusBarHeight(c.scaling), c.statusBar);
        EXPECT_EQ(ScrollBarExtent(c.scaling), c.scrollBar);
        EXPECT_EQ(SliderThickness(c.scaling), c.slider);
        EXPECT_EQ(SliderThumbLength(c.scaling), c.thumb);
    }
}

TEST(DisplayScaling, ImageListsAndLengths) {
    EXPECT_EQ(RescaledImageListSize(16, ics_small, ics_medium), 24);
    EXPECT_EQ(RescaledImageListSize(16, ics_small, ics_large), 32);
    EXPECT_EQ(RescaledImageListSize(24, ics_medium, ics_small), 16);
    EXPECT_EQ(RescaledImageListSize(48, ics_small, ics_medium), 72);
    // Only the usual icon sizes follow.
    for (TIconScaling to : {ics_small, ics_medium, ics_large}) {
        EXPECT_EQ(RescaledImageListSize(20, ics_small, to), 20);
        EXPECT_EQ(RescaledImageListSize(120, ics_small, to), 120);
    }
    EXPECT_EQ(RescaledImageListSize(32, ics_large, ics_large), 32);
    EXPECT_EQ(ScaledLength(75, ics_small, ics_medium), 113); // 112.5 rounds up
    EXPECT_EQ(ScaledLength(150, ics_large, ics_small), 75);
    EXPECT_EQ(CentredOrigin(1000, 400), 300);
    EXPECT_EQ(CentredOrigin(1000, 1000), 0);
    EXPECT_EQ(CentredOrigin(800, 1200), 0); // wider than the screen: at its edge
}

TEST(HelpTopics, WindowsFindTheirPagesAndEveryPageIsListed) {
    std::set<std::string> pages;
    for (const THelpPage& page : HelpPages())
        EXPECT_TRUE(pages.insert(page.file).second) << page.file;
    EXPECT_EQ(HelpPages().front().file, std::string(kHelpIndexPage));
    EXPECT_EQ(HelpPageOfWindowClass("Toptionsform"), "options.html");
    EXPECT_EQ(HelpPageOfWindowClass("Tdiskimagecontentform"), "disks.html");
    EXPECT_EQ(HelpPageOfWindowClass("QDialog"), kHelpIndexPage);
    for (const char* window : {"Tmainform", "Tdatablockcomposerform", "TOpenZipFileForm", "TBlockContentForm"})
        EXPECT_TRUE(pages.count(HelpPageOfWindowClass(window))) << window;

    // Every page exists, says the title the table gives, and links only to listed pages.
    for (const THelpPage& page : HelpPages()) {
        std::ifstream file(std::string(TAPELOOM_HELP_PAGES) + "/" + page.file);
        ASSERT_TRUE(file) << page.file;
        std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(html.find(std::string("<title>") + page.title + "</title>"), std::string::npos) << page.file;
        for (std::size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
            std::size_t start = at + 6;
            std::string target = html.substr(start, html.find('"', start) - start);
            EXPECT_TRUE(pages.count(target)) << page.file << " links to " << target;
        }
    }
}

TEST(HelpTopics, PlaceholdersAreFilledFromTheProgramsTables) {
    std::string files = FillHelpPlaceholders(std::string("<p>x</p>") + std::string(kHelpFormatsPlaceholder));
    EXPECT_NE(files.find("<td>Complex tape files (*.tzx;*.tsx)</td><td>.tzx, .tsx</td><td>yes</td>"),
              std::string::npos);
    EXPECT_NE(files.find("<td>Z80 snapshot files (*.z80)</td><td>.z80</td><td>no</td>"), std::string::npos);
    EXPECT_EQ(files.find(kHelpFormatsPlaceholder), std::string::npos);
    std::string keys = FillHelpPlaceholders(std::string(kHelpShortcutsPlaceholder));
    EXPECT_NE(keys.find("<td>Ctrl+O</td><td>Open</td>"), std::string::npos);
    EXPECT_NE(keys.find("<td>Alt+O</td><td>Options</td>"), std::string::npos);
    EXPECT_EQ(FillHelpPlaceholders("<p>plain</p>"), "<p>plain</p>");
}

TEST(DesktopFiles, MimeTypesComeFromTheTables) {
    std::vector<TDesktopMimeType> types = SpectrumMimeTypes();
    std::set<std::string> names, globs;
    const TDesktopMimeType* tzx = nullptr;
    const TDesktopMimeType* tap = nullptr;
    const TDesktopMimeType* dsk = nullptr;
    for (const TDesktopMimeType& type : types) {
        EXPECT_TRUE(names.insert(type.name).second) << type.name;
        for (const std::string& glob : type.globs)
            EXPECT_TRUE(globs.insert(glob).second) << glob << " claimed twice";
        EXPECT_EQ(type.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-/."), std::string::npos)
            << type.name;
        if (type.name == "application/x-zx-tzx") tzx = &type;
        if (type.name == "application/x-zx-tap") tap = &type;
        if (type.name == "application/x-zx-dsk") dsk = &type;
    }
    ASSERT_TRUE(tzx && tap && dsk);
    EXPECT_EQ(tzx->globs, (std::vector<std::string>{"*.tzx", "*.tsx"}));
    EXPECT_EQ(tzx->signatures, (std::vector<std::string>{"ZXTape!"}));
    EXPECT_EQ(tzx->comment, "Complex tape files");
    EXPECT_EQ(tap->globs, (std::vector<std::string>{"*.tap", "*.blk"}));
    EXPECT_EQ(dsk->signatures.size(), 2u);
    // Archives and bitmaps keep the desktop's own types; nothing writes-only appears.
    EXPECT_FALSE(names.count("application/x-zx-zip"));
    EXPECT_FALSE(names.count("application/x-zx-png"));
    EXPECT_FALSE(names.count("application/x-zx-bin"));

    std::string xml = MimePackageXml();
    EXPECT_NE(xml.find("<mime-type type=\"application/x-zx-lmf\">"), std::string::npos);
    // A control character of a signature is written as an escape.
    EXPECT_NE(xml.find("value=\"Loom-Works Meta File\\x1a\""), std::string::npos);
    std::string entry = FillDesktopEntry("MimeType=@MIME_TYPES@\n");
    EXPECT_EQ(entry.rfind("MimeType=application/x-zx-", 0), 0u);
    EXPECT_NE(entry.find(";application/zip;"), std::string::npos);
    EXPECT_EQ(entry.substr(entry.size() - 2), ";\n");
}
