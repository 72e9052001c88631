// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for tests that check the tape formats against independent programs
// (fuse-emulator-utils, zmakebas, pasmo) and against the shared sample files.

#include "model/spectrumfile.h"
#include "testfolder.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

bool HavePeer(std::string_view program);
// Under CI (CI=true) every peer program must be there: a missing one fails.
// Every file of the shared corpus (all folders but reference/), sorted; empty
// when the corpus is not there.
std::vector<std::filesystem::path> SharedCorpusFiles();

// Under CI (CI=true) whatever a test compares against must be there.
bool RunningUnderCi();

// A missing peer program skips the test, and fails it under CI.
#define REQUIRE_PEER(program)                                                          \
    do {                                                                               \
        if (!HavePeer(program)) {                                                      \
            if (RunningUnderCi()) FAIL() << (program) << " is not installed";          \
            GTEST_SKIP() << (program) << " is not installed";                          \
        }                                                                              \
    } while (false)

// Missing shared sample files skip the test, and fail it under CI.
#define REQUIRE_SAMPLES(present, what)                                                 \
    do {                                                                               \
        if (!(present)) {                                                              \
            if (RunningUnderCi()) FAIL() << "missing samples: " << (what);             \
            GTEST_SKIP() << "missing samples: " << (what);                             \
        }                                                                              \
    } while (false)

struct TPeerRun {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};
TPeerRun RunPeer(const std::string& command);

// A path quoted for the shell.
std::string Quoted(const std::filesystem::path& path);

TByteBuffer ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Sample files with an extension: the fixtures copied into tests/data/tape and,
// where the shared corpus is present, those of its folder; sorted by name,
// each name once.
std::vector<std::filesystem::path> SampleFiles(std::string_view sharedFolder,
                                               std::string_view extension);
