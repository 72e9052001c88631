// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/fileio.h"
#include "shell/mappedfile.h"
#include "model/crc32.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class MappedReading : public ::testing::Test {
protected:
    void SetUp() override {
        folder = scratch_.Path();
    }
    void TearDown() override {
        SetMappedReading(false);
    }
    std::string Write(const std::string& name, std::size_t size) {
        TByteBuffer bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4093);
        std::string path = (folder / name).string(), error;
        EXPECT_TRUE(WriteFileAtomically(path, bytes, error)) << error;
        return path;
    }
    TScratchFolder scratch_;
    fs::path folder;
};

// Mapped or copied, small or large, a file reads as the same bytes and CRC.
TEST_F(MappedReading, GivesTheBytesAReadCopyGives) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1000}, kMapFilesFrom - 1, kMapFilesFrom,
                             std::size_t{3} * kMapFilesFrom + 17}) {
        std::string path = Write("f" + std::to_string(size), size);
        SetMappedReading(false);
        TFileReadResult copied = ReadWholeFile(path);
        SetMappedReading(true);
        TFileReadResult mapped = ReadWholeFile(path);
        ASSERT_TRUE(copied.ok && mapped.ok) << size;
        EXPECT_EQ(mapped.bytes.Copy(), copied.bytes.Copy()) << size;
        EXPECT_EQ(mapped.crc, copied.crc) << size;
        EXPECT_EQ(copied.crc, Crc32(copied.bytes.Span())) << size;
    }
}

// A pipe has no size to go by: its bytes arrive in the growing buffer.
TEST_F(MappedReading, ReadsAPipeWholly) {
    std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TByteBuffer sent(300000);
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i % 251);
    std::thread writer([&] {
        int descriptor = ::open(fifo.c_str(), O_WRONLY);
        std::size_t done = 0;
        while (done < sent.size()) {
            ssize_t n = ::write(descriptor, sent.data() + done, sent.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(descriptor);
    });
    SetMappedReading(true);
    TFileReadResult read = ReadWholeFile(fifo);
    writer.join();
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bytes.Copy(), sent);
    EXPECT_EQ(read.crc, Crc32(sent));
}

// Another program cutting the file short while it is mapped: reading the lost
// part gives zeros instead of ending the process, and the change is counted.
TEST_F(MappedReading, AFileCutShortUnderItReadsAsZerosAndIsCounted) {
    std::string path = Write("cut", 4 * kMapFilesFrom);
    SetMappedReading(true);
    TFileReadResult read = ReadWholeFile(path);
    ASSERT_TRUE(read.ok);
    std::span<const std::uint8_t> bytes = read.bytes.Span();
    std::uint8_t kept = bytes[100];
    std::uint64_t before = MappedFileChangeCount();
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMapFilesFrom)), 0);
    EXPECT_FALSE(MappedFileChangedSince(before));
    volatile const std::uint8_t* lost = bytes.data() + 3 * kMapFilesFrom;
    EXPECT_EQ(lost[0], 0);
    EXPECT_EQ(lost[kMapFilesFrom - 1], 0);
    EXPECT_TRUE(MappedFileChangedSince(before));
    EXPECT_EQ(bytes[100], kept); // the part still in the file stays
}

} // namespace
