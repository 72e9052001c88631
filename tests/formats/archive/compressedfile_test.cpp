#include "formats/archive/compressedfile.h"
#include "model/filetypes.h"
#include "shell/fileio.h"
#include "shell/openfile.h"

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr std::uintmax_t kTestSizeLimit = 1u << 20;

struct TMember {
    std::string name;
    std::string content;
};

// Builds an archive in memory with the archive library itself.
std::vector<std::uint8_t> MakeArchive(const std::vector<TMember>& members, const char* format,
                                      const char* passphrase = nullptr) {
    std::vector<std::uint8_t> buffer(1 << 20);
    std::size_t used = 0;
    archive* writer = archive_write_new();
    if (std::string(format) == "zip") archive_write_set_format_zip(writer);
    else if (std::string(format) == "tgz") {
        archive_write_set_format_pax_restricted(writer);
        archive_write_add_filter_gzip(writer);
    } else {
        archive_write_set_format_raw(writer);
        archive_write_add_filter_gzip(writer);
    }
    if (passphrase) {
        archive_write_set_options(writer, "zip:encryption=zipcrypt");
        archive_write_set_passphrase(writer, passphrase);
    }
    archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
    for (const TMember& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(member.content.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(writer, entry);
        archive_write_data(writer, member.content.data(), member.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    buffer.resize(used);
    return buffer;
}

// A tiny TAP: one headerless data block of three bytes.
const std::string kTap("\x05\x00\xff\x01\x02\x03\xff", 7);

const std::string kMasks = BuildPatterns({}, kArchiveMemberFlags);

TEST(CompressedFile, ListsOnlySpectrumEntries) {
    auto zip = MakeArchive({{"readme.doc", "hello"}, {"games/jet.TAP", kTap}, {"x.exe", "MZ"}}, "zip");
    std::vector<TArchiveEntry> entries;
    ASSERT_EQ(ListArchive(zip, kMasks, true, entries), alOk);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "games/jet.TAP");
    EXPECT_EQ(entries[0].size, 7);
    EXPECT_EQ(ArchiveEntryText(entries[0]).substr(0, 16), "games/jet.TAP\t7\t");

    TExtractedEntry extracted = ExtractArchiveEntry(zip, "games/jet.TAP", true, kTestSizeLimit);
    ASSERT_EQ(extracted.code, aeOk);
    EXPECT_EQ(std::string(extracted.data.begin(), extracted.data.end()), kTap);
    EXPECT_EQ(extracted.crcText.size(), 8u);
    EXPECT_EQ(EntryBaseName("games/jet.TAP"), "jet.TAP");
    EXPECT_EQ(EntryBaseName("../.."), "");
}

TEST(CompressedFile, NothingToOpen) {
    std::vector<TArchiveEntry> entries;
    EXPECT_EQ(ListArchive(MakeArchive({{"readme.doc", "hello"}}, "zip"), kMasks, false, entries), alNoMatch);
    std::vector<std::uint8_t> notAnArchive(100, 'x');
    EXPECT_EQ(ListArchive(notAnArchive, "*.zip", false, entries), alNoMatch);
    // An empty entry cannot be opened.
    auto empty = MakeArchive({{"empty.tap", ""}}, "zip");
    EXPECT_EQ(ExtractArchiveEntry(empty, "empty.tap", false, kTestSizeLimit).code, aeFailed);
    EXPECT_EQ(ExtractArchiveEntry(empty, "missing.tap", false, kTestSizeLimit).code, aeFailed);
}

TEST(CompressedFile, PasswordProtectedEntry) {
    auto locked = MakeArchive({{"secret.tap", kTap}}, "zip", "pass");
    std::vector<TArchiveEntry> entries;
    ASSERT_EQ(ListArchive(locked, kMasks, false, entries), alOk);
    if (!entries[0].encrypted) GTEST_SKIP() << "this archive library writes no encrypted entries";
    EXPECT_EQ(ExtractArchiveEntry(locked, "secret.tap", false, kTestSizeLimit).code, aePassword);
}

TEST(CompressedFile, OpenedThroughTheOpenFlow) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / "tapeloom-archive-test";
    fs::create_directories(folder);
    std::string error;
    std::string zip = (folder / "games.zip").string();
    ASSERT_TRUE(WriteFileAtomically(zip, MakeArchive({{"notes.txt.bak", "x"}, {"dir/one.tap", kTap}}, "zip"), error));
    std::string tgz = (folder / "games.tgz").string();
    ASSERT_TRUE(WriteFileAtomically(tgz, MakeArchive({{"two.tap", kTap}}, "tgz"), error));

    for (const std::string& path : {zip, tgz}) {
        TSpectrumFile file;
        TOpenResult opened = OpenFileIntoList(file, path, TOptions{});
        ASSERT_EQ(opened.type, ftTap) << path << ": " << opened.message;
        EXPECT_TRUE(opened.fromArchive);
        EXPECT_EQ(file.GetBlockType(file.Count() - 1), btStandardData);
    }
    TSpectrumFile file;
    TOpenResult chosen = OpenFileIntoList(file, zip, TOptions{}, true, [](const std::vector<TArchiveEntry>& entries) {
        return std::optional<std::string>(entries.back().name);
    });
    EXPECT_EQ(chosen.loadedName, "one.tap");
    TOpenResult cancelled = OpenFileIntoList(file, zip, TOptions{}, true, [](const std::vector<TArchiveEntry>&) {
        return std::optional<std::string>();
    });
    EXPECT_TRUE(cancelled.cancelled);
    ASSERT_TRUE(WriteFileAtomically((folder / "none.zip").string(), MakeArchive({{"a.doc", "x"}}, "zip"), error));
    EXPECT_EQ(OpenFileIntoList(file, (folder / "none.zip").string(), TOptions{}).message, "No compressed file found!");
    fs::remove_all(folder);
}

} // namespace
