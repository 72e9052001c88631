// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the BASIC tests: running the independent programs zmakebas and
// listbasic, scratch folders, files and the shared sample corpus.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace basictest {

struct TRun {
    int exitCode = -1;
    std::string output; // standard output only
};
// Runs a shell command line.
TRun RunCommand(const std::string& command);
std::string Quote(const std::filesystem::path& path);

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFile(const std::filesystem::path& path, std::string_view text);

// A fresh folder, removed with the object.
class TScratch {
  public:
    TScratch();
    ~TScratch();
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The shared sample corpus folder, empty when it is not there.
std::filesystem::path SharedTestData();

// Lines of program bytes split off their 4-byte line heads: number and content.
struct TProgramLine {
    int number;
    std::vector<std::uint8_t> bytes;
    bool operator==(const TProgramLine&) const = default;
};
std::vector<TProgramLine> SplitProgram(std::span<const std::uint8_t> program);

} // namespace basictest
