// SPDX-License-Identifier: GPL-3.0-or-later
// The least any conversion can do that keeps its output safe the way ours
// does: read the input, let the cached pages of the file it replaces go,
// write SIZE bytes to a new file beside OUT, sync it, rename it over OUT and
// sync the folder. No parsing, no libraries beyond
// the C library's system calls. The peer scripts time it beside ours and the
// peer's, so that a ratio the machine itself forbids (process start plus two
// disk syncs against a peer that never syncs) shows as such.
//
// usage: bench_durablefloor IN OUT SIZE

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kPiece = 1 << 20;

// Writes size bytes taken from source over and over, a mebibyte at a time,
// starting the disk's write-back of each piece as it goes (as our saves do).
bool WriteRepeated(int descriptor, const unsigned char* source, std::size_t sourceSize,
                   std::size_t size) {
    off_t done = 0;
    while (static_cast<std::size_t>(done) < size) {
        std::size_t from = static_cast<std::size_t>(done) % sourceSize;
        std::size_t take = std::min({kPiece, sourceSize - from, size - static_cast<std::size_t>(done)});
        ssize_t written = ::write(descriptor, source + from, take);
        if (written <= 0) return false;
        ::sync_file_range(descriptor, done, written, SYNC_FILE_RANGE_WRITE);
        done += written;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_durablefloor IN OUT SIZE\n");
        return 2;
    }
    const std::string output = argv[2];
    const std::size_t size = std::strtoull(argv[3], nullptr, 10);

    // The input mapped, as ours maps a large one; its bytes are written
    // again and again up to the output's size: what they are does not
    // matter, only that they are read and written.
    int input = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (input < 0 || ::fstat(input, &status) != 0 || status.st_size == 0) {
        std::fprintf(stderr, "%s: cannot be read, or empty\n", argv[1]);
        return 1;
    }
    auto inputSize = static_cast<std::size_t>(status.st_size);
    void* mapped = ::mmap(nullptr, inputSize, PROT_READ, MAP_PRIVATE, input, 0);
    ::close(input);
    if (mapped == MAP_FAILED) {
        std::perror(argv[1]);
        return 1;
    }
    const auto* source = static_cast<const unsigned char*>(mapped);

    // As our saves do: the replaced file's cached pages go first, to be
    // taken again for the new file's.
    struct stat replaced {};
    if (::lstat(output.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        int old = ::open(output.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (old >= 0) {
            ::posix_fadvise(old, 0, 0, POSIX_FADV_DONTNEED);
            ::close(old);
        }
    }
    std::string temporary = output + ".XXXXXX";
    int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0 || !WriteRepeated(descriptor, source, inputSize, size) || ::fsync(descriptor) != 0 ||
        ::close(descriptor) != 0 || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::perror(output.c_str());
        ::unlink(temporary.c_str());
        return 1;
    }
    int folder = ::open(FolderOf(output).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}
