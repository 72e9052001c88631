// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/fileio.h"
#include "shell/mappedfile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        folder = scratch_.Path();
    }
    void TearDown() override {
        SetMappedReading(false);
    }
    static TByteBuffer Pattern(std::size_t size, int seed) {
        TByteBuffer bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + seed + i / 4099);
        return bytes;
    }
    static TByteBuffer Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return TByteBuffer(std::istreambuf_iterator<char>(in), {});
    }
    // Large enough to be written in several pieces, with write-back started
    // along the way.
    static constexpr std::size_t kLarge = 5u << 20;
    TScratchFolder scratch_;
    fs::path folder;
};

// Whatever a large save replaces, the new content lands at the path and
// nothing else changes: a file keeps its permissions, a link is replaced
// and its target left alone, a pipe is replaced without the save waiting on it.
TEST_F(AtomicWrite, LargeSavesReplaceWhateverIsThere) {
    TByteBuffer fresh = Pattern(kLarge + 123, 1);
    std::string error;

    fs::path file = folder / "file.tap";
    ASSERT_TRUE(WriteFileAtomically(file.string(), Pattern(kLarge, 2), error)) << error;
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(file.string(), fresh, error)) << error;
    EXPECT_EQ(Read(file), fresh);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    fs::path target = folder / "target.tap", link = folder / "link.tap";
    TByteBuffer old = Pattern(kLarge, 3);
    ASSERT_TRUE(WriteFileAtomically(target.string(), old, error)) << error;
    fs::create_symlink(target, link);
    ASSERT_TRUE(WriteFileAtomically(link.string(), fresh, error)) << error;
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Read(link), fresh);
    EXPECT_EQ(Read(target), old);

    fs::path pipe = folder / "pipe.tap";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically(pipe.string(), fresh, error)) << error;
    EXPECT_TRUE(fs::is_regular_file(pipe));
    EXPECT_EQ(Read(pipe), fresh);
}

// A save lets the page cache of the large file it replaces go before writing:
// whoever still has that file open reads its old bytes (from the disk now),
// and the new ones land at the path.
TEST_F(AtomicWrite, ReadersOfTheReplacedFileKeepItsBytes) {
    fs::path path = folder / "replaced.tap";
    TByteBuffer old = Pattern(kLarge, 5), fresh = Pattern(kLarge - 77, 6);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path.string(), old, error)) << error;
    EXPECT_EQ(Read(path), old); // in the page cache now
    int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(WriteFileAtomically(path.string(), fresh, error)) << error;
    TByteBuffer seen(old.size() + 1);
    std::size_t got = 0;
    while (got < seen.size()) {
        ssize_t n = ::pread(reader, seen.data() + got, seen.size() - got, static_cast<off_t>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(reader);
    seen.resize(got);
    EXPECT_EQ(seen, old);
    EXPECT_EQ(Read(path), fresh);
}

// A save whose pieces are the mapped bytes of the very file it replaces
// (a list saved over the file it was read from) writes them unchanged.
TEST_F(AtomicWrite, SavingOverTheMappedFileItCameFrom) {
    fs::path path = folder / "same.tap";
    TByteBuffer original = Pattern(kLarge, 4);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path.string(), original, error)) << error;
    SetMappedReading(true);
    TFileReadResult read = ReadWholeFile(path.string());
    ASSERT_TRUE(read.ok);
    std::span<const std::uint8_t> bytes = read.bytes.Span();
    // Swapped halves, so every piece comes from elsewhere in the old file.
    std::span<const std::uint8_t> pieces[] = {bytes.subspan(bytes.size() / 2),
                                              bytes.first(bytes.size() / 2)};
    ASSERT_TRUE(WriteFileAtomically(path.string(), pieces, error)) << error;
    TByteBuffer expected(original.begin() + static_cast<std::ptrdiff_t>(original.size() / 2),
                         original.end());
    expected.insert(expected.end(), original.begin(),
                    original.begin() + static_cast<std::ptrdiff_t>(original.size() / 2));
    EXPECT_EQ(Read(path), expected);
}

} // namespace

namespace {

// A new file is made whole or not at all, and never in place of anything
// already there (a file, a link, even one that leads nowhere); nothing is
// left beside it either way.
TEST_F(AtomicWrite, ExclusiveWritesNeverReplace) {
    TByteBuffer fresh = Pattern(kLarge + 7, 3);
    std::span<const std::uint8_t> whole[] = {fresh};
    std::string error;
    bool existed = true;
    fs::path made = folder / "new.tap";
    ASSERT_TRUE(WriteFileExclusively(made.string(), whole, error, existed)) << error;
    EXPECT_FALSE(existed);
    EXPECT_EQ(Read(made), fresh);

    TByteBuffer other = Pattern(100, 4);
    std::span<const std::uint8_t> small[] = {other};
    EXPECT_FALSE(WriteFileExclusively(made.string(), small, error, existed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(Read(made), fresh);

    fs::path dangling = folder / "dangling.tap";
    fs::create_symlink(folder / "nowhere", dangling);
    EXPECT_FALSE(WriteFileExclusively(dangling.string(), small, error, existed));
    EXPECT_TRUE(existed);
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(folder / "nowhere"));

    int files = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 2);
}

} // namespace
