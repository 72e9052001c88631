// SPDX-License-Identifier: GPL-3.0-or-later
// The display size tables, the help's pages and filled placeholders, and the
// desktop's MIME types made from the file type and format tables.

#include "formats/formattable.h"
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

// The expected sizes show which image lists are rescaled. A size that is a whole multiple of the
// source icon size scales by the ratio of icon sizes: 48 from small to medium is 48·24/16 = 72.
// Sizes such as 20 and 120 are not multiples of 16, so they come back unchanged for every target.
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
    // Lengths follow the same ratio of icon sizes: 75·24/16 is 112.5, and 150·16/32 on the next
    // line is exactly 75.
    EXPECT_EQ(ScaledLength(75, ics_small, ics_medium), 113); // 112.5 rounds up
    EXPECT_EQ(ScaledLength(150, ics_large, ics_small), 75);
    // The origin is half the free space: (1000 − 400) / 2 = 300. It is clamped to zero when the
    // window fills or overflows the screen.
    EXPECT_EQ(CentredOrigin(1000, 400), 300);
    EXPECT_EQ(CentredOrigin(1000, 1000), 0);
    EXPECT_EQ(CentredOrigin(800, 1200), 0); // wider than the screen: at its edge
}

// The set is built from the table itself, and a false insert().second means two entries share a
// file. An unknown window class such as QDialog falls back to the index page.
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
        // Pages are read from the folder the build names with TAPELOOM_HELP_PAGES. ASSERT stops
        // the test here, so a missing page is reported instead of being scanned as empty text.
        std::ifstream file(std::string(TAPELOOM_HELP_PAGES) + "/" + page.file);
        ASSERT_TRUE(file) << page.file;
        std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(html.find(std::string("<title>") + page.title + "</title>"), std::string::npos) << page.file;
        // Each href=" match is followed by its target. start skips the six characters of href=",
        // and the target runs to the next quote. Searching again from at + 1 avoids finding the
        // same match twice. Every target must be a listed file name exactly, so a link with a
        // fragment or to an outside address fails this check.
        for (std::size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
            std::size_t start = at + 6;
            std::string target = html.substr(start, html.find('"', start) - start);
            EXPECT_TRUE(pages.count(target)) << page.file << " links to " << target;
        }
    }
}

// The formats placeholder becomes table rows with the description, the extensions and a yes/no
// column, and the placeholder text itself must be gone. Text without placeholders passes through
// unchanged.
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
    // The lambda returns a pointer into types, which stays valid because the vector is not changed
    // after this point.
    auto find = [&](const std::string& name) -> const TDesktopMimeType* {
        for (const TDesktopMimeType& type : types)
            if (type.name == name) return &type;
        return nullptr;
    };
    for (const TDesktopMimeType& type : types) {
        // Names must be unique, and each glob pattern may belong to one type only across the whole
        // list.
        EXPECT_TRUE(names.insert(type.name).second) << type.name;
        for (const TMimeGlob& glob : type.globs)
            EXPECT_TRUE(globs.insert(glob.pattern).second) << glob.pattern << " claimed twice";
        // The names Debian's emulator gives Spectrum files, and new ones in its family.
        EXPECT_TRUE(type.name.rfind("application/x-spectrum-", 0) == 0 || type.name.rfind("audio/x-spectrum-", 0) == 0)
            << type.name;
        // Only lower-case letters, digits, '-', '/' and '.' may appear in a type name.
        EXPECT_EQ(type.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-/."), std::string::npos)
            << type.name;
    }
    const TDesktopMimeType* tzx = find("application/x-spectrum-tzx");
    const TDesktopMimeType* tap = find("application/x-spectrum-tap");
    const TDesktopMimeType* dsk = find("application/x-spectrum-dsk");
    const TDesktopMimeType* scl = find("application/x-spectrum-scl");
    const TDesktopMimeType* csw = find("audio/x-spectrum-csw");
    const TDesktopMimeType* sit = find("application/x-spectrum-sit");
    // Asserting here keeps the dereferences below from running on a null pointer when a type is
    // missing.
    ASSERT_TRUE(tzx && tap && dsk && scl && csw && sit);
    EXPECT_EQ(tzx->fileType, ftTzx);
    EXPECT_EQ(tzx->globs, (std::vector<TMimeGlob>{{"*.tzx"}, {"*.tsx"}}));
    EXPECT_EQ(tzx->signatures, (std::vector<std::string>{"ZXTape!"}));
    EXPECT_EQ(tzx->comment, "Complex tape files");
    EXPECT_EQ(tap->globs, (std::vector<TMimeGlob>{{"*.tap"}, {"*.blk"}}));
    EXPECT_EQ(dsk->signatures.size(), 2u);
    EXPECT_EQ(scl->signatures, (std::vector<std::string>{"SINCLAIR"}));
    EXPECT_EQ(csw->globs, (std::vector<TMimeGlob>{{"*.csw"}}));
    // StuffIt archives are *.sit too, and keep their type by their signature.
    EXPECT_EQ(sit->globs, (std::vector<TMimeGlob>{{"*.sit", 60}}));
    // Archives, bitmaps, text and audio keep the desktop's own types; nothing write-only appears.
    for (const char* name : {"zip", "png", "bin", "text", "wav", "hex"})
        EXPECT_FALSE(names.count(std::string("application/x-spectrum-") + name)) << name;

    // Every readable Spectrum type is opened under some type but plain text.
    for (TFileTypeId type : AllFileTypes()) {
        // A type is skipped when it is outside the Spectrum mask, has no format or no reader, or
        // is plain text. Every other type must map to at least one MIME type.
        const TFormatDescriptor* format = FindFormat(type);
        if (!(FileTypeEntry(type).mask & fcSpectrum) || !format || !format->reader || type == ftText) continue;
        EXPECT_FALSE(MimeTypesOfFileType(type).empty()) << FileTypeEntry(type).identifier;
    }
    EXPECT_TRUE(MimeTypesOfFileType(ftText).empty());
    EXPECT_TRUE(MimeTypesOfFileType(ftBin).empty());
    // The image type maps to two MIME types, in this order: its own type first, then the desktop's
    // raw disk image type.
    EXPECT_EQ(MimeTypesOfFileType(ftImg),
              (std::vector<std::string>{"application/x-spectrum-img", "application/x-raw-disk-image"}));
    EXPECT_EQ(MimeTypesOfFileType(ftPng), (std::vector<std::string>{"image/png"}));
    std::vector<std::string> opened = OpenedMimeTypes();
    // The list of opened types holds no duplicates, so its set is as large as the vector.
    EXPECT_EQ(std::set<std::string>(opened.begin(), opened.end()).size(), opened.size());

    std::string xml = MimePackageXml();
    EXPECT_NE(xml.find("<mime-type type=\"application/x-spectrum-lmf\">"), std::string::npos);
    // A control character of a signature is written as an escape.
    EXPECT_NE(xml.find("value=\"Loom-Works Meta File\\x1a\""), std::string::npos);
    // A glob with a weight is written with a weight attribute, and a glob without one is written
    // with no attribute at all.
    EXPECT_NE(xml.find("<glob pattern=\"*.sit\" weight=\"60\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<glob pattern=\"*.tzx\"/>"), std::string::npos);

    // The template has three placeholders on separate lines. entry is the first line with its
    // newline. thumbnails is the second line: its length runs from the end of entry up to and
    // including the next newline.
    std::string filled = FillDesktopTemplate("MimeType=@MIME_TYPES@\nThumbnails=@SPECTRUM_MIME_TYPES@\n"
                                             "<provides>\n@MEDIA_TYPES@</provides>\n");
    std::string entry = filled.substr(0, filled.find('\n') + 1);
    std::string thumbnails = filled.substr(entry.size(), filled.find('\n', entry.size()) + 1 - entry.size());
    // rfind(prefix, 0) == 0 is a starts-with test. The entry begins with tap and then tzx, and
    // every type is followed by ';', so the line ends in ";\n".
    EXPECT_EQ(entry.rfind("MimeType=application/x-spectrum-tap;application/x-spectrum-tzx;", 0), 0u);
    for (const char* name : {";application/zip;", ";image/png;", ";audio/x-wav;", ";application/x-raw-disk-image;"})
        EXPECT_NE(entry.find(name), std::string::npos) << name;
    EXPECT_EQ(entry.substr(entry.size() - 2), ";\n");
    // The thumbnailer is asked for our types only.
    EXPECT_EQ(thumbnails.rfind("Thumbnails=application/x-spectrum-tap;", 0), 0u);
    EXPECT_NE(thumbnails.find(";audio/x-spectrum-csw;"), std::string::npos);
    EXPECT_EQ(thumbnails.find("image/"), std::string::npos);
    EXPECT_EQ(thumbnails.find("application/zip"), std::string::npos);
    // Media types are written one per line, indented four spaces. Only our own types appear. No
    // '@' left over means every placeholder was replaced.
    EXPECT_NE(filled.find("<provides>\n    <mediatype>application/x-spectrum-tap</mediatype>\n"), std::string::npos);
    EXPECT_EQ(filled.find("<mediatype>image/png"), std::string::npos);
    EXPECT_EQ(filled.find('@'), std::string::npos);
}
