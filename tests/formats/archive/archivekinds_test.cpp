// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/archive/archivekinds.h"
#include "formats/archive/compressedfile.h"
#include "formats/formattable.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "shell/fileio.h"
#include "shell/openfile.h"
#include "support/archivewriter.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

// A tiny TAP: one headerless data block of three bytes.
const std::string kTap("\x05\x00\xff\x01\x02\x03\xff", 7);

// The CRC-16 of LHA's headers (reflected 0x8005, from 0).
std::uint16_t LhaCrc(const std::string& data) {
    std::uint16_t crc = 0;
    for (char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// An LHA archive of level 0 holding one stored (-lh0-) member, which the
// archive library reads but cannot write.
std::vector<std::uint8_t> StoredLhaArchive(const std::string& name, const std::string& content) {
    auto le = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    constexpr std::uint32_t kDosDate = (40u << 9) | (1u << 5) | 1u; // 2020-01-01
    std::string fields = "-lh0-" + le(static_cast<std::uint32_t>(content.size()), 4) +
                         le(static_cast<std::uint32_t>(content.size()), 4) + le(kDosDate << 16, 4) +
                         std::string("\x20\x00", 2) + static_cast<char>(name.size()) + name +
                         le(LhaCrc(content), 2);
    unsigned sum = 0;
    for (char c : fields)
        sum += static_cast<std::uint8_t>(c);
    std::string archive = static_cast<char>(fields.size()) +
                          std::string(1, static_cast<char>(sum & 0xFF)) + fields + content +
                          std::string(1, '\0');
    return std::vector<std::uint8_t>(archive.begin(), archive.end());
}

// An archive of the kind holding one TAP (a single file packs the TAP alone);
// nothing for the kinds no writer here makes.
std::optional<std::vector<std::uint8_t>> MadeArchive(std::string_view kind) {
    static const std::map<std::string_view, TTestArchive> kWriters = {
        {"ZIP", TTestArchive::Zip},      {"JAR", TTestArchive::Zip},
        {"PK3", TTestArchive::Zip},      {"WAR", TTestArchive::Zip},
        {"7z", TTestArchive::SevenZip},  {"cpio", TTestArchive::Cpio},
        {"TAR", TTestArchive::Tar},      {"TGZ", TTestArchive::Tgz},
        {"TBZ", TTestArchive::TarBz2},   {"TXZ", TTestArchive::TarXz},
        {"TZST", TTestArchive::TarZstd}, {"GZ", TTestArchive::Gz},
        {"BZ", TTestArchive::Bz2},       {"BZ2", TTestArchive::Bz2},
        {"XZ", TTestArchive::Xz},        {"LZMA", TTestArchive::Lzma},
        {"zstd", TTestArchive::Zstd},    {"Z", TTestArchive::Compress},
        {"UUE", TTestArchive::Uu},       {"UU", TTestArchive::Uu},
    };
    if (kind == "LZH" || kind == "LHA") return StoredLhaArchive("jet.tap", kTap);
    auto writer = kWriters.find(kind);
    if (writer == kWriters.end()) return std::nullopt;
    return MakeTestArchive({{"jet.tap", kTap}}, writer->second);
}

TEST(ArchiveKinds, EveryArchiveTypeIsOneKindAndEveryKindHasItsOwnNames) {
    std::set<TFileTypeId> typesWithKinds;
    std::set<std::string> names, extensions;
    for (const TFormatDescriptor* kind : ArchiveKinds()) {
        SCOPED_TRACE(std::string(kind->archive.name));
        EXPECT_TRUE(names.insert(std::string(kind->archive.name)).second);
        if (kind->fileType != ftNone) {
            EXPECT_NE(FileTypeEntry(kind->fileType).mask & fcArchive, 0u);
            EXPECT_TRUE(typesWithKinds.insert(kind->fileType).second);
        }
        ASSERT_FALSE(ArchiveKindExtensions(*kind).empty());
        for (const std::string& extension : ArchiveKindExtensions(*kind)) {
            EXPECT_TRUE(extensions.insert(extension).second) << extension;
            // Names the file type table does not list are recognised, not listed.
            bool listed =
                kind->fileType != ftNone && NameFitsFileType("x." + extension, kind->fileType);
            EXPECT_EQ(FileTypeOfName("x." + extension), listed ? kind->fileType : ftNone)
                << extension;
            EXPECT_EQ(ArchiveKindOfName("X." + AsciiUpperCase(extension)), kind) << extension;
        }
    }
    for (TFileTypeId type : AllFileTypes())
        EXPECT_EQ((FileTypeEntry(type).mask & fcArchive) != 0, typesWithKinds.count(type) == 1)
            << FileTypeEntry(type).identifier;
    EXPECT_EQ(ArchiveKindOfName("x.tap"), nullptr);
}

// Every name of every kind the library reads opens (a single compressed
// file named after what it holds), and so do its bytes under a name of no
// type where the kind has a mark of its own or its packing's.
TEST(ArchiveKinds, EveryReadKindOpensByExtensionAndByContent) {
    TScratchFolder folder;
    std::set<std::string> notMade;
    for (const TFormatDescriptor* kind : ArchiveKinds()) {
        if (!kind->archive.read) continue;
        std::string name(kind->archive.name);
        SCOPED_TRACE(name);
        std::optional<std::vector<std::uint8_t>> archive = MadeArchive(name);
        if (!archive) {
            notMade.insert(name);
            continue;
        }
        for (const std::string& extension : ArchiveKindExtensions(*kind)) {
            std::string fileName = (kind->archive.singleFile ? "jet.tap." : "games.") + extension;
            SCOPED_TRACE(fileName);
            std::string path = (folder / fileName).string();
            std::string error;
            ASSERT_TRUE(WriteFileAtomically(path, *archive, error)) << error;
            TSpectrumFile file;
            TOpenResult opened = OpenFileIntoList(file, path, TOptions{});
            EXPECT_EQ(opened.type, ftTap) << opened.message;
            EXPECT_TRUE(opened.fromArchive);
            EXPECT_EQ(opened.loadedName, "jet.tap");
        }
        // Raw LZMA starts with its settings alone: nothing tells it by its bytes.
        if (name == "LZMA") continue;
        EXPECT_TRUE(LooksLikeReadableArchive(*archive));
        std::string path = (folder / "games").string();
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, *archive, error)) << error;
        EXPECT_TRUE(OpensAsArchive(path, *archive));
        if (kind->archive.singleFile) {
            // Its one member is named after the archive: here of no Spectrum type.
            TArchiveListing listing = ListArchive(*archive, path, "*", false);
            ASSERT_EQ(listing.code, TArchiveListResult::Ok);
            EXPECT_EQ(listing.entries.size(), 1u);
            continue;
        }
        TSpectrumFile file;
        TOpenResult opened = OpenFileIntoList(file, path, TOptions{});
        EXPECT_EQ(opened.type, ftTap) << opened.message;
        EXPECT_EQ(opened.loadedName, "jet.tap");
    }
    // No writer here makes these; the shared samples and the peers' tests cover the rest.
    EXPECT_EQ(notMade, (std::set<std::string>{"CAB", "RAR"}));
}

TEST(ArchiveKinds, KindsNotReadAreNamedByTheirBytesOrTheirNames) {
    for (const TFormatDescriptor* kind : ArchiveKinds()) {
        if (kind->archive.read) continue;
        for (const std::string& extension : ArchiveKindExtensions(*kind)) {
            EXPECT_TRUE(IsArchiveName("x." + extension)) << extension;
            EXPECT_EQ(UnsupportedArchiveKind({}, "x." + extension), kind->archive.name)
                << extension;
        }
    }
    const std::uint8_t arj[] = {0x60, 0xea, 0x22, 0x00};
    EXPECT_EQ(UnsupportedArchiveKind(arj, "x.zip"), "ARJ");
    EXPECT_EQ(UnsupportedArchiveKind({}, "x.zip"), "");
    EXPECT_EQ(SingleEntryName("game.tap.zst"), "game.tap");
    EXPECT_EQ(SingleEntryName("games.tzst"), "games.tzst");
}

// The Open dialog offers every kind read, those without a file type too.
TEST(ArchiveKinds, TheOpenDialogOffersEveryKindRead) {
    std::string filter = OpenDialogFilter();
    std::size_t group = filter.find("|All compressed archives (");
    ASSERT_NE(group, std::string::npos) << filter;
    std::string description = filter.substr(group + 1, filter.find('|', group + 1) - group - 1);
    for (const TFormatDescriptor* kind : ArchiveKinds())
        for (const std::string& extension : ArchiveKindExtensions(*kind))
            EXPECT_EQ(description.find("*." + extension + ";") != std::string::npos ||
                          description.find("*." + extension + ")") != std::string::npos,
                      kind->archive.read)
                << extension << " in " << description;
    // The rest is the file types' filter as it was.
    std::string types = BuildFilter({}, kOpenDialogFlags, true);
    EXPECT_EQ(filter.substr(0, group), types.substr(0, group));
}

TEST(ArchiveKinds, TheTableTellsPictureTypes) {
    std::set<TFileTypeId> pictures;
    for (TFileTypeId type : AllFileTypes())
        if (IsPictureFileType(type)) pictures.insert(type);
    EXPECT_EQ(pictures, (std::set<TFileTypeId>{ftBmp, ftGif, ftJpg, ftPng}));
}

} // namespace
