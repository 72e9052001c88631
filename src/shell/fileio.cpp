// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio.h"

#include "mappedfile.h"
#include "model/crc32.h"
#include "model/largebuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}
} // namespace

TFileReadResult ReadWholeFile(const std::string& path, bool withCrc) {
    TFileReadResult result;
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        result.error = "\"" + path + "\" is a folder, not a file.";
        return result;
    }
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        result.error = SystemError("Cannot open", path);
        return result;
    }
    struct stat status {};
    std::size_t expected = 0;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        if (static_cast<std::uintmax_t>(status.st_size) > kMaxReadableFileSize) {
            ::close(descriptor);
            result.error = "\"" + path + "\" is too large to be a Spectrum file.";
            return result;
        }
        expected = static_cast<std::size_t>(status.st_size);
    }
    if (MappedReading() && expected >= kMapFilesFrom) {
        if (std::optional<TBlockBytes> mapped = MapWholeFile(descriptor, expected)) {
            ::close(descriptor);
            if (withCrc) result.crc = Crc32(mapped->Span());
            result.bytes = std::move(*mapped);
            result.ok = true;
            return result;
        }
    }
    // The buffer is sized once from the file's size, without clearing what
    // read fills anyway; a file that grows while it is read (or a pipe) goes
    // on into a growing buffer. The CRC is taken from each piece while it is
    // still in the cache.
    std::shared_ptr<std::uint8_t[]> room = NewLargeBuffer(expected);
    TByteBuffer beyond;
    std::size_t filled = 0;
    std::uint32_t crc = 0;
    bool failed = false;
    while (filled + beyond.size() <= kMaxReadableFileSize) {
        constexpr std::size_t kPiece = 1 << 20;
        std::uint8_t aside[65536];
        bool inRoom = filled < expected;
        std::uint8_t* into = inRoom ? room.get() + filled : aside;
        std::size_t want = inRoom ? std::min(kPiece, expected - filled) : sizeof aside;
        ssize_t got = ::read(descriptor, into, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        auto piece = std::span<const std::uint8_t>(into, static_cast<std::size_t>(got));
        if (withCrc) crc = Crc32Update(crc, piece);
        if (inRoom)
            filled += piece.size();
        else
            beyond.insert(beyond.end(), piece.begin(), piece.end());
    }
    int readError = errno;
    ::close(descriptor);
    if (failed) {
        errno = readError;
        result.error = SystemError("Cannot read", path);
        return result;
    }
    if (filled + beyond.size() > kMaxReadableFileSize) {
        result.error = "\"" + path + "\" is too large to be a Spectrum file.";
        return result;
    }
    if (beyond.empty()) {
        std::span<const std::uint8_t> view(room.get(), filled);
        result.bytes = TBlockBytes(std::move(room), view);
    } else {
        beyond.insert(beyond.begin(), room.get(), room.get() + filled);
        result.bytes = TBlockBytes(std::move(beyond));
    }
    result.crc = crc;
    result.ok = true;
    return result;
}

namespace {

// The folder a path lies in, for syncing the rename into it.
std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the pieces in order, gathered into writes of about a mebibyte,
// starting the disk's write-back of each write as soon as it is in the page
// cache, so that the sync at the end waits only for the last ones instead of
// for the whole file.
bool WriteAllStartingWriteBack(int descriptor, std::span<const std::span<const std::uint8_t>> pieces) {
    constexpr std::size_t kWriteBackPiece = 1 << 20;
    constexpr std::size_t kMostVectors = 1024; // the system's smallest IOV_MAX
    std::vector<iovec> vectors;
    std::size_t next = 0;    // the first piece not wholly written
    std::size_t skipped = 0; // bytes of it already written
    off_t written = 0;
    while (next < pieces.size()) {
        vectors.clear();
        std::size_t gathered = 0;
        for (std::size_t k = next; k < pieces.size() && vectors.size() < kMostVectors &&
                                   gathered < kWriteBackPiece;
             ++k) {
            std::span<const std::uint8_t> piece = pieces[k].subspan(k == next ? skipped : 0);
            if (piece.empty()) continue;
            std::size_t take = std::min(piece.size(), kWriteBackPiece - gathered);
            vectors.push_back({const_cast<std::uint8_t*>(piece.data()), take});
            gathered += take;
        }
        if (vectors.empty()) break;
        ssize_t n = ::writev(descriptor, vectors.data(), static_cast<int>(vectors.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // Past what this write took, partly written pieces included.
        auto left = static_cast<std::size_t>(n);
        while (next < pieces.size() && left >= pieces[next].size() - skipped) {
            left -= pieces[next].size() - skipped;
            skipped = 0;
            ++next;
        }
        skipped += left;
#ifdef SYNC_FILE_RANGE_WRITE
        // Only a start, while the next piece is written: the fsync after is
        // what makes the file durable, and starts the last piece itself.
        if (next < pieces.size()) ::sync_file_range(descriptor, written, n, SYNC_FILE_RANGE_WRITE);
#endif
        written += n;
    }
    return true;
}

// Below this a replaced file's cache is left alone: too few pages to matter.
constexpr off_t kLetGoOfCacheFrom = 1 << 20;

// Drops the file a save replaces from the page cache before the new one is
// written. Its pages are freed at the rename anyway; freed now, they are the
// ones the new file's pages are taken from, instead of memory left untouched
// for a while, which on a virtual machine can cost several times the copy
// itself (the host has to give it back page by page). The file's bytes on the
// disk stay as they are, so a failed save loses nothing. Only a regular
// file is opened: never a device, a pipe or what a link points to.
void LetGoOfReplacedFileCache(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size < kLetGoOfCacheFrom)
        return;
    int replaced = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (replaced < 0) return;
    if (::fstat(replaced, &status) == 0 && S_ISREG(status.st_mode))
        ::posix_fadvise(replaced, 0, 0, POSIX_FADV_DONTNEED);
    ::close(replaced);
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& error) {
    std::span<const std::uint8_t> whole[] = {bytes};
    return WriteFileAtomically(path, std::span<const std::span<const std::uint8_t>>(whole), error);
}

namespace {

// Puts the finished temporary file at path without replacing anything there:
// renameat2 where the file system has it, else a second link and the
// temporary's name removed. False with errno set when it did not go there.
bool MoveIntoPlaceExclusively(const std::string& temporary, const std::string& path) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (::link(temporary.c_str(), path.c_str()) != 0) return false;
    ::unlink(temporary.c_str());
    return true;
}

bool WriteThroughTemporary(const std::string& path,
                           std::span<const std::span<const std::uint8_t>> pieces, std::string& error,
                           bool* existed) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        error = SystemError("Cannot create a temporary file for", path);
        return false;
    }
    std::string temporary(name.data());
    LetGoOfReplacedFileCache(path);
    if (!WriteAllStartingWriteBack(descriptor, pieces)) {
        error = SystemError("Cannot write", path);
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return false;
    }
    // Keep the permissions of the file being replaced; new files get the usual 0666 & ~umask.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        ::fchmod(descriptor, existing.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(descriptor, 0666 & ~mask);
    }
    // The new content is on the disk before it replaces the old file.
    bool synced = ::fsync(descriptor) == 0;
    bool closed = ::close(descriptor) == 0;
    if (!synced || !closed) {
        error = SystemError("Cannot write", path);
        ::unlink(temporary.c_str());
        return false;
    }
    if (existed) {
        if (!MoveIntoPlaceExclusively(temporary, path)) {
            int failure = errno;
            *existed = failure == EEXIST;
            error = "\"" + path + "\" already exists.";
            if (!*existed) {
                errno = failure;
                error = SystemError("Cannot create", path);
            }
            ::unlink(temporary.c_str());
            return false;
        }
    } else if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = SystemError("Cannot replace", path);
        ::unlink(temporary.c_str());
        return false;
    }
    // And the rename itself lasts once the save reports success. A folder
    // that cannot be opened for this (no read permission) keeps the file
    // written and renamed, as before.
    int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& path,
                         std::span<const std::span<const std::uint8_t>> pieces, std::string& error) {
    return WriteThroughTemporary(path, pieces, error, nullptr);
}

bool WriteFileExclusively(const std::string& path,
                          std::span<const std::span<const std::uint8_t>> pieces, std::string& error,
                          bool& existed) {
    existed = false;
    return WriteThroughTemporary(path, pieces, error, &existed);
}

bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

std::string PrivateTemporaryFolder() {
    // Made once per process with an unpredictable name, so that nobody can
    // lay a folder or a link of theirs in its place beforehand.
    static const std::string folder = [] {
        std::string base;
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
            base = runtime;
        std::error_code code;
        if (base.empty() || !std::filesystem::is_directory(base, code))
            base = std::filesystem::temp_directory_path(code).string();
        std::string pattern = base + "/tapeloom-XXXXXX";
        if (!::mkdtemp(pattern.data())) return std::string();
        return IsPrivateFolder(pattern) ? pattern : std::string();
    }();
    return folder;
}

bool MakeBackupCopy(const std::string& path, const std::string& backupPath, std::string& error) {
    if (::link(path.c_str(), backupPath.c_str()) == 0) return true;
    std::error_code code;
    if (std::filesystem::copy_file(path, backupPath, std::filesystem::copy_options::none, code))
        return true;
    error = "Cannot copy \"" + path + "\" to \"" + backupPath + "\": " + code.message();
    return false;
}
