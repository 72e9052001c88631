// SPDX-License-Identifier: GPL-3.0-or-later
#include "peertools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

// Runs the shell's command -v with all output discarded. A zero exit status means the program was
// found on the PATH.
bool HavePeer(std::string_view program) {
    std::string command = "command -v " + std::string(program) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// True only when CI has exactly the value "true"; an unset variable or a value such as "1" gives
// false.
bool RunningUnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

// Reads the command's output until end of file, then pclose gives its status. exitCode stays -1 if
// popen fails. A process killed by a signal is reported shell-style as 128 plus the signal, for
// example 9 gives 137.
TPeerRun RunPeer(const std::string& command) {
    TPeerRun run;
    std::string full = command + " 2>&1";
    std::FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Appends output in chunks of up to 4096 bytes and stops when fread returns 0.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Wraps the path in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen). For example, it's becomes 'it'\''s'.
std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Reads the whole file; a file that cannot be opened yields an empty buffer.
TByteBuffer ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return TByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// extension must include the dot, as in ".tap", because path::extension returns it that way. The
// local fixtures are scanned first, so a file of the same name in the shared folder is skipped.
// The error_code overload makes a missing root contribute nothing instead of throwing.
std::vector<std::filesystem::path> SampleFiles(std::string_view sharedFolder,
                                               std::string_view extension) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path roots[] = {
        std::filesystem::path(TAPELOOM_TEST_DATA) / "tape",
        std::filesystem::path(TAPELOOM_SHARED_TESTDATA) / sharedFolder,
    };
    for (const auto& root : roots) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            if (!entry.is_regular_file() || entry.path().extension() != extension) continue;
            bool known = std::any_of(files.begin(), files.end(), [&](const auto& file) {
                return file.filename() == entry.path().filename();
            });
            if (!known) files.push_back(entry.path());
        }
    }
    // Sorts by file name alone, so the order does not depend on which root a file came from.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return files;
}

// Goes only one level deep: regular files directly inside each subfolder except reference, sorted
// by full path.
std::vector<std::filesystem::path> SharedCorpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    std::filesystem::path root(TAPELOOM_SHARED_TESTDATA);
    for (const auto& folder : std::filesystem::directory_iterator(root, error)) {
        if (!folder.is_directory() || folder.path().filename() == "reference") continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path(), error))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}
