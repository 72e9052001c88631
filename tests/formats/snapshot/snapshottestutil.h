// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the snapshot tests: a known register set and memory,
// reading back what a list holds, and running the independent snapshot tools.

#include "formats/snapshot/snapshotops.h"
#include "model/spectrumfile.h"
#include "support/peertools.h"

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace snaptest {

// Every register different, so that a swapped field shows.
TSnapshotRegisters SampleRegisters();
// size bytes of a pattern that differs per page and per seed.
TByteBuffer PatternMemory(std::size_t size, unsigned seed);

std::vector<int> BlockTypes(const TSpectrumFile& file);
TCollectedRegisters CollectAll(const TSpectrumFile& file);
// Compares every register of expected that is known (im/iff >= 0).
void ExpectRegisters(const TCollectedRegisters& got, const TSnapshotRegisters& expected);
// The data of the first block of type (empty when none).
TByteBuffer DataOfType(const TSpectrumFile& file, int type);
// Every RAM page a list holds, by page number, and its combined memory (key -1).
std::map<int, TByteBuffer> RamPagesAndMemory(const TSpectrumFile& file);
// Every record and data buffer of the list, to prove a list unchanged.
std::vector<std::pair<std::string, TByteBuffer>> ListContents(const TSpectrumFile& file);

// Loads bytes as a file of that name through the load dispatcher.
std::string Load(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view name);

std::filesystem::path SharedFile(std::string_view relative);
// Whether a shared sample is there; under CI a missing one fails the running test.
bool HaveSharedFile(std::string_view relative);

// The peer and file helpers all tests share, under the names these tests use.
using TRun = TPeerRun;
inline TRun RunProgram(const std::string& command) { return RunPeer(command); }
inline std::string Quote(const std::filesystem::path& path) { return Quoted(path); }
inline TByteBuffer ReadFileBytes(const std::filesystem::path& path) { return ReadBytes(path); }
inline void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    WriteBytes(path, bytes);
}

// The registers of a snapdump listing ("PC:  0x0038" lines), by name.
std::map<std::string, unsigned> ParseSnapdump(const std::string& output);
// Checks a snapdump listing against collected registers. The flip-flops are
// compared only where both programs read the format's bits the same way.
struct TIffCheck {
    bool iff1 = true;
    bool iff2 = true;
};
void ExpectSnapdumpRegisters(const std::map<std::string, unsigned>& dump,
                             const TCollectedRegisters& got, TIffCheck iffs = {});

} // namespace snaptest
