#pragma once
// Helpers for tests that check the tape formats against independent programs
// (fuse-emulator-utils, zmakebas, pasmo) and against the shared sample files.

#include "model/spectrumfile.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

bool HavePeer(std::string_view program);
// Under CI (CI=true) every peer program must be there: a missing one fails.
bool PeersRequired();

// Skips the test when a peer program is missing, or fails it under CI.
#define SKIP_OR_FAIL_WITHOUT_PEER(program)                                                     \
    do {                                                                                       \
        if (!HavePeer(program)) {                                                              \
            if (PeersRequired()) FAIL() << (program) << " is required under CI";               \
            GTEST_SKIP() << (program) << " is not installed";                                  \
        }                                                                                      \
    } while (false)

// Every file of the shared corpus (all folders but reference/), sorted; empty
// when the corpus is not there.
std::vector<std::filesystem::path> SharedCorpusFiles();

struct TPeerRun {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};
TPeerRun RunPeer(const std::string& command);

// A path quoted for the shell.
std::string Quoted(const std::filesystem::path& path);

TByteBuffer ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// A fresh folder for one test, removed when the object goes.
class TScratchFolder {
  public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Sample files with an extension: the fixtures copied into tests/data/tape and,
// where the shared corpus is present, those of its folder; sorted by name,
// each name once.
std::vector<std::filesystem::path> SampleFiles(std::string_view sharedFolder,
                                               std::string_view extension);
