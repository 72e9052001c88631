// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the installed desktop files in the desktop's MIME database: our
// package beside shared-mime-info's own and Debian's emulator's (or a
// stand-in with its definitions), updated with update-mime-database. Every
// Spectrum file the program reads must get one type by its name and by its
// content, and the desktop entry must list it. Qt's database and GIO, the two
// that file managers ask, are both asked.
//   tapeloom_mimecheck SHARE_DIR SCRATCH_DIR

#include "formats/formattable.h"
#include "model/filetypes.h"
#include "shell/aboutinfo.h"
#include "shell/desktopfiles.h"
#include "support/peertools.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path gShare;   // the installed prefix's share folder
fs::path gScratch; // for the sample files

constexpr const char* kEmulatorPackage = "/usr/share/mime/packages/fuse.xml";
const fs::path kStandIn = fs::path(TAPELOOM_TEST_DATA) / "desktop" / "emulator-mime-standin.xml";

fs::path PackagePath(const char* name) {
    return gShare / "mime" / "packages" / name;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One MIME package as its definitions: globs as "pattern weight", magic
// matches as "priority offset type value", as the XML writes them.
struct TPackageType {
    std::set<std::string> globs;
    std::set<std::string> magic;
};
struct TPackage {
    std::map<std::string, TPackageType> types;
    std::set<std::string> aliases;
    bool Defines(const std::string& name) const { return types.count(name) || aliases.count(name); }
};

TPackage ReadPackage(const fs::path& path) {
    TPackage package;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path;
        return package;
    }
    QXmlStreamReader xml(&file);
    TPackageType* current = nullptr;
    std::string priority;
    auto attribute = [&](const char* name, const char* byDefault = "") {
        const QXmlStreamAttributes attributes = xml.attributes();
        QLatin1String key(name);
        return attributes.hasAttribute(key) ? attributes.value(key).toString().toStdString()
                                            : std::string(byDefault);
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        QStringView element = xml.name();
        if (element == QLatin1String("mime-type")) {
            current = &package.types[attribute("type")];
        } else if (!current) {
            continue;
        } else if (element == QLatin1String("alias")) {
            package.aliases.insert(attribute("type"));
        } else if (element == QLatin1String("glob")) {
            current->globs.insert(attribute("pattern") + " " + attribute("weight", "50"));
        } else if (element == QLatin1String("magic")) {
            priority = attribute("priority", "50");
        } else if (element == QLatin1String("match")) {
            current->magic.insert(priority + " " + attribute("offset") + " " + attribute("type") +
                                  " " + attribute("value"));
        }
    }
    EXPECT_FALSE(xml.hasError()) << path << ": " << xml.errorString().toStdString();
    return package;
}

// The bytes of a magic value: \xNN, \0 and \\ escapes.
std::string MagicBytes(const std::string& value) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            bytes += value[i];
        } else if (value[i + 1] == 'x' && i + 3 < value.size()) {
            bytes += static_cast<char>(std::stoi(value.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            bytes += value[i + 1] == '0' ? '\0' : value[i + 1];
            ++i;
        }
    }
    return bytes;
}

// The string matches at offset 0 of a type's magic, as bytes.
std::vector<std::string> SignaturesOf(const TPackageType& type) {
    std::vector<std::string> signatures;
    for (const std::string& match : type.magic) {
        std::istringstream fields(match);
        std::string priority, offset, kind;
        fields >> priority >> offset >> kind;
        if (offset != "0" || kind != "string") continue;
        std::string value = match.substr(static_cast<std::size_t>(fields.tellg()) + 1);
        signatures.push_back(MagicBytes(value));
    }
    return signatures;
}

std::vector<std::string> DesktopEntryMimeTypes() {
    std::ifstream in(gShare / "applications" / (std::string(kDesktopApplicationId) + ".desktop"));
    EXPECT_TRUE(in) << "no desktop entry";
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("MimeType=", 0) != 0) continue;
        std::istringstream list(line.substr(9));
        for (std::string name; std::getline(list, name, ';');)
            if (!name.empty()) names.push_back(name);
    }
    return names;
}

QString QtPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

std::string QtTypeOf(const fs::path& file, QMimeDatabase::MatchMode mode) {
    return QMimeDatabase().mimeTypeForFile(QtPath(file), mode).name().toStdString();
}

std::vector<std::string> QtTypesOfName(const fs::path& file) {
    std::vector<std::string> names;
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(QtPath(file.filename())))
        names.push_back(type.name().toStdString());
    return names;
}

// What GIO (GNOME's and Xfce's file managers) makes of a file by its name and content.
std::string GioTypeOf(const fs::path& file) {
    TPeerRun run = RunPeer("gio info -a standard::content-type " + Quoted(file));
    constexpr std::string_view kKey = "standard::content-type: ";
    std::size_t at = run.output.find(kKey);
    if (run.exitCode != 0 || at == std::string::npos) return "(gio failed: " + run.output + ")";
    std::size_t start = at + kKey.size();
    return run.output.substr(start, run.output.find('\n', start) - start);
}

// A sample file of one of our globs: a file of the shared corpus with its
// extension, or a small one made of the type's signature and some code.
struct TSample {
    fs::path file;    // named with the glob's extension
    fs::path renamed; // the same bytes without an extension, for a type with a signature
    std::string type; // ours, for the glob
    std::vector<std::string> alternatives; // every type the program means for its file type
};

TByteBuffer MadeSample(std::string_view signature) {
    TByteBuffer bytes(signature.begin(), signature.end());
    const std::uint8_t code[] = {0xF3, 0xAF, 0x11, 0xFF, 0xFF, 0xC3, 0xCB, 0x11}; // DI; XOR A; ...
    for (int i = 0; i < 32; ++i)
        bytes.insert(bytes.end(), std::begin(code), std::end(code));
    return bytes;
}

// The corpus holds damaged files too: a sample is one the format's own
// content check takes.
TByteBuffer SampleBytes(TFileTypeId type, const std::string& extension,
                        std::string_view signature) {
    TContentCheck check = FindFormat(type)->contentCheck;
    for (const fs::path& path : SharedCorpusFiles()) {
        if (ExtensionOfName(path.filename().string()) != extension) continue;
        TByteBuffer bytes = ReadBytes(path);
        if (!check || check(bytes)) return bytes;
    }
    return MadeSample(signature);
}

const std::vector<TSample>& Samples() {
    static const std::vector<TSample> samples = [] {
        std::vector<TSample> made;
        for (const TDesktopMimeType& type : SpectrumMimeTypes()) {
            for (const TMimeGlob& glob : type.globs) {
                std::string extension = glob.pattern.substr(2);
                TSample sample;
                sample.type = type.name;
                sample.alternatives = MimeTypesOfFileType(type.fileType);
                std::string signature =
                    type.signatures.empty() ? std::string() : type.signatures.front();
                TByteBuffer bytes = SampleBytes(type.fileType, extension, signature);
                sample.file = gScratch / ("sample." + extension);
                WriteBytes(sample.file, bytes);
                if (!signature.empty()) {
                    sample.renamed = gScratch / ("renamed-" + extension);
                    WriteBytes(sample.renamed, bytes);
                }
                made.push_back(std::move(sample));
            }
        }
        return made;
    }();
    return samples;
}

// Extensions of the file types the desktop alone has types for (pictures,
// tape audio): a sample of each, named so.
std::vector<std::pair<fs::path, TFileTypeId>> DesktopTypeSamples() {
    std::set<std::string> ours;
    for (const TDesktopMimeType& type : SpectrumMimeTypes())
        for (const TMimeGlob& glob : type.globs)
            ours.insert(glob.pattern.substr(2));
    std::vector<std::pair<fs::path, TFileTypeId>> samples;
    for (TFileTypeId type : AllFileTypes()) {
        if (MimeTypesOfFileType(type).empty() || (FileTypeEntry(type).mask & fcArchive)) continue;
        for (const std::string& extension : FileTypeEntry(type).extensions) {
            if (ours.count(extension)) continue;
            fs::path file = gScratch / ("desktop." + extension);
            WriteBytes(file, MadeSample(""));
            samples.emplace_back(file, type);
        }
    }
    return samples;
}

} // namespace

TEST(MimePackage, NamesMergeWithTheEmulatorsAndKeepOffTheDesktops) {
    TPackage ours = ReadPackage(PackagePath("org.loomworks.Tapeloom.xml"));
    TPackage desktop = ReadPackage(PackagePath("freedesktop.org.xml"));
    TPackage emulator = ReadPackage(PackagePath("fuse.xml"));
    ASSERT_FALSE(ours.types.empty());
    ASSERT_TRUE(desktop.Defines("application/octet-stream"));
    ASSERT_TRUE(emulator.Defines("application/x-spectrum-tzx"));
    std::size_t shared = 0;
    for (const auto& [name, type] : ours.types) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(name.rfind("application/x-spectrum-", 0) == 0 ||
                    name.rfind("audio/x-spectrum-", 0) == 0);
        EXPECT_FALSE(desktop.Defines(name)) << "shared-mime-info has a type of this name";
        // A glob the emulator has too is the emulator's type's: one type, not two.
        for (const std::string& glob : type.globs) {
            std::string pattern = glob.substr(0, glob.find(' '));
            for (const auto& [emulatorName, emulatorType] : emulator.types)
                for (const std::string& emulatorGlob : emulatorType.globs)
                    if (emulatorGlob.substr(0, emulatorGlob.find(' ')) == pattern) {
                        EXPECT_EQ(emulatorName, name) << pattern;
                    }
        }
        auto same = emulator.types.find(name);
        if (same == emulator.types.end()) continue;
        ++shared;
        // Both signatures of a file: one starts the other.
        for (const std::string& signature : SignaturesOf(type)) {
            std::vector<std::string> theirs = SignaturesOf(same->second);
            bool compatible = theirs.empty() ||
                              std::any_of(theirs.begin(), theirs.end(), [&](const std::string& s) {
                                  return s.rfind(signature, 0) == 0 || signature.rfind(s, 0) == 0;
                              });
            EXPECT_TRUE(compatible) << "signature " << signature;
        }
    }
    EXPECT_GE(shared, 15u) << "the emulator's names are not used";

    // The desktop entry's other types exist.
    for (const std::string& name : DesktopEntryMimeTypes())
        EXPECT_TRUE(ours.Defines(name) || desktop.Defines(name) || emulator.Defines(name)) << name;
}

TEST(MimePackage, TheStandInHasTheEmulatorsDefinitions) {
    if (!fs::exists(kEmulatorPackage)) {
        if (RunningUnderCi()) FAIL() << kEmulatorPackage << " is missing (fuse-emulator-common)";
        GTEST_SKIP() << kEmulatorPackage << " is missing";
    }
    TPackage emulator = ReadPackage(kEmulatorPackage);
    TPackage standIn = ReadPackage(kStandIn);
    ASSERT_FALSE(standIn.types.empty());
    for (const auto& [name, type] : standIn.types) {
        SCOPED_TRACE(name);
        auto theirs = emulator.types.find(name);
        ASSERT_NE(theirs, emulator.types.end());
        EXPECT_EQ(type.globs, theirs->second.globs);
        EXPECT_EQ(type.magic, theirs->second.magic);
    }
}

TEST(DesktopDatabase, EverySpectrumFileHasOneTypeByNameAndByContent) {
    std::vector<std::string> listed = DesktopEntryMimeTypes();
    ASSERT_FALSE(listed.empty());
    ASSERT_GE(Samples().size(), 40u);
    for (const TSample& sample : Samples()) {
        SCOPED_TRACE(sample.file.filename().string());
        // Every type the name may stand for is one the program means for the
        // format: never a second type of the same files.
        std::vector<std::string> byName = QtTypesOfName(sample.file);
        EXPECT_FALSE(byName.empty());
        for (const std::string& name : byName)
            EXPECT_TRUE(Contains(sample.alternatives, name)) << "by name also " << name;
        std::string nameType = QtTypeOf(sample.file, QMimeDatabase::MatchExtension);
        std::string fileType = QtTypeOf(sample.file, QMimeDatabase::MatchDefault);
        EXPECT_EQ(nameType, fileType) << "by name and by content";
        EXPECT_TRUE(Contains(sample.alternatives, fileType)) << fileType;
        EXPECT_TRUE(Contains(listed, fileType)) << fileType << " is not in the desktop entry";
        if (!sample.renamed.empty()) {
            EXPECT_EQ(QtTypeOf(sample.file, QMimeDatabase::MatchContent), sample.type);
            EXPECT_EQ(QtTypeOf(sample.renamed, QMimeDatabase::MatchDefault), sample.type)
                << "without extension";
        }
    }
}

TEST(DesktopDatabase, GioAgrees) {
    REQUIRE_PEER("gio");
    std::vector<std::string> listed = DesktopEntryMimeTypes();
    for (const TSample& sample : Samples()) {
        SCOPED_TRACE(sample.file.filename().string());
        std::string type = GioTypeOf(sample.file);
        EXPECT_TRUE(Contains(sample.alternatives, type)) << type;
        EXPECT_TRUE(Contains(listed, type)) << type << " is not in the desktop entry";
        if (!sample.renamed.empty()) {
            EXPECT_EQ(GioTypeOf(sample.renamed), sample.type) << "without extension";
        }
    }
}

TEST(DesktopDatabase, FilesOfTheDesktopsTypesAreOpenedToo) {
    std::vector<std::string> listed = DesktopEntryMimeTypes();
    bool gio = HavePeer("gio");
    auto samples = DesktopTypeSamples();
    ASSERT_FALSE(samples.empty());
    for (const auto& [file, fileType] : samples) {
        SCOPED_TRACE(file.filename().string());
        std::vector<std::string> alternatives = MimeTypesOfFileType(fileType);
        std::string type = QtTypeOf(file, QMimeDatabase::MatchDefault);
        EXPECT_TRUE(Contains(alternatives, type)) << type;
        EXPECT_TRUE(Contains(listed, type)) << type;
        if (gio) {
            std::string gioType = GioTypeOf(file);
            EXPECT_TRUE(Contains(listed, gioType)) << gioType;
        }
    }
}

// Our globs weigh more on extensions the desktop gives to another format
// with a signature: that format's files must keep their type.
TEST(DesktopDatabase, OtherFormatsOfSharedExtensionsKeepTheirTypes) {
    struct Case {
        const char* name;
        std::string_view signature;
        const char* type;
    };
    const Case cases[] = {
        {"archive.sit", "SIT!", "application/x-stuffit"},
        {"photo.raw", {"IIU\0\x08\0\0\0", 8}, "image/x-panasonic-rw"},
        {"sound.wav", {"RIFF\x24\0\0\0WAVEfmt ", 16}, "audio/x-wav"},
    };
    bool gio = HavePeer("gio");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = gScratch / c.name;
        WriteBytes(file, MadeSample(c.signature));
        EXPECT_EQ(QtTypeOf(file, QMimeDatabase::MatchDefault), c.type);
        if (gio) {
            EXPECT_EQ(GioTypeOf(file), c.type);
        }
    }
}

TEST(DesktopFiles, MetainfoListsOurTypes) {
    QFile file(QString::fromStdString(
        (gShare / "metainfo" / (std::string(kDesktopApplicationId) + ".metainfo.xml")).string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::set<std::string> mediaTypes;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("mediatype"))
            mediaTypes.insert(xml.readElementText().toStdString());
    std::set<std::string> ours;
    for (const auto& [name, type] : ReadPackage(PackagePath("org.loomworks.Tapeloom.xml")).types)
        ours.insert(name);
    EXPECT_EQ(mediaTypes, ours);
}

// The desktop's software centres show the licence the About box tells.
TEST(DesktopFiles, MetainfoNamesTheProgramsLicence) {
    QFile file(QString::fromStdString(
        (gShare / "metainfo" / (std::string(kDesktopApplicationId) + ".metainfo.xml")).string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> licences;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("project_license"))
            licences.push_back(xml.readElementText().toStdString());
    EXPECT_EQ(licences, std::vector<std::string>{ProgramLicenceId()});
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tapeloom_mimecheck SHARE_DIR SCRATCH_DIR\n");
        return 2;
    }
    gShare = fs::absolute(argv[1]);
    gScratch = fs::absolute(argv[2]);
    // Only the installed prefix's database, for Qt here and for gio.
    fs::create_directories(gScratch / "home");
    setenv("XDG_DATA_DIRS", gShare.c_str(), 1);
    setenv("XDG_DATA_HOME", (gScratch / "home").c_str(), 1);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
