// SPDX-License-Identifier: GPL-3.0-or-later
#include "basicpeers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace basictest {

namespace fs = std::filesystem;

// Runs the line through popen, so the shell interprets it, and only standard output is captured.
// exitCode stays -1 when popen fails or the child does not exit normally, for example when a
// signal kills it.
TRun RunCommand(const std::string& command) {
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, count);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Wraps the path in single quotes. Each embedded quote closes the quoting, adds an escaped quote
// and reopens it, so a'b becomes 'a'\''b'.
std::string Quote(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, because
// the failed stream gives no characters.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The folder name joins the process id, a process-wide counter and the current test's name ("x"
// outside a test). Two scratch folders in one test, or tests in parallel processes, therefore
// never share a folder. Any leftover folder with that name is removed first.
TScratch::TScratch() {
    static std::atomic<int> counter{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "tapeloom-basic-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++) + "-" + (test ? test->name() : "x");
    path_ = fs::temp_directory_path() / name;
    fs::remove_all(path_);
    fs::create_directories(path_);
}

// Uses the error_code overload so that a failed removal is ignored instead of throwing from the
// destructor.
TScratch::~TScratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// Returns an empty path when the configured folder is not a directory, which the sample tests
// check before using it.
fs::path SharedTestData() {
    fs::path path = TAPELOOM_SHARED_TESTDATA;
    return fs::is_directory(path) ? path : fs::path();
}

// Reads lines while a full 4-byte head remains: the number is big-endian and the length
// little-endian. A line whose length overruns the remaining bytes ends the split, so that line and
// everything after it are dropped, as are one to three leftover bytes. Here p never exceeds the
// size, so the subtraction cannot wrap.
std::vector<TProgramLine> SplitProgram(std::span<const std::uint8_t> program) {
    std::vector<TProgramLine> lines;
    std::size_t p = 0;
    while (program.size() - p >= 4) {
        int number = (program[p] << 8) | program[p + 1];
        std::size_t length = program[p + 2] | (program[p + 3] << 8);
        if (length > program.size() - p - 4) break;
        auto start = program.begin() + static_cast<std::ptrdiff_t>(p + 4);
        lines.push_back({number, std::vector<std::uint8_t>(
                                     start, start + static_cast<std::ptrdiff_t>(length))});
        p += 4 + length;
    }
    return lines;
}

} // namespace basictest
