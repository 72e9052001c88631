// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files in and out of memory. A save writes a temporary file beside the
// target and renames it over the target, so a failed save never destroys the
// existing file.

#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The most a file may hold to be read into memory (512 MiB).
inline constexpr std::uintmax_t kMaxReadableFileSize = 512ull * 1024 * 1024;
// Where mapped reading is on (see mappedfile.h), files of at least this size
// are mapped; below it a copy costs less than setting up the mapping.
inline constexpr std::size_t kMapFilesFrom = 1 << 20;

struct TFileReadResult {
    bool ok = false;
    TBlockBytes bytes;     // a buffer of their own, or the file mapped (see mappedfile.h)
    std::uint32_t crc = 0; // CRC-32 of the bytes, worked out while reading them
    std::string error;     // why it could not be read
};

// Without withCrc the result's crc stays 0: a pass over every byte spared
// where nothing shows the file's CRC.
TFileReadResult ReadWholeFile(const std::string& path, bool withCrc = true);

// Writes bytes to path atomically; on failure the error text says why and any
// existing file at path is unchanged.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& error);
// The same for a file given as pieces written one after the other.
bool WriteFileAtomically(const std::string& path,
                         std::span<const std::span<const std::uint8_t>> pieces, std::string& error);
// Writes a new file at path, as whole as WriteFileAtomically, but never in
// place of one that is there: then it fails with existed set and the file
// there is untouched (so that writers running at once cannot overwrite each
// other's files).
bool WriteFileExclusively(const std::string& path,
                          std::span<const std::span<const std::uint8_t>> pieces, std::string& error,
                          bool& existed);

// A folder of this process's own for temporary files: made with a random name
// under $XDG_RUNTIME_DIR (or the system temp folder), 0700, owned by the user.
// Empty when no such folder can be made.
std::string PrivateTemporaryFolder();
// A real folder (no symbolic link) owned by the user with mode 0700.
bool IsPrivateFolder(const std::string& path);

// A copy of path at backupPath that shares nothing the later save changes:
// a hard link where the file system has them, else a byte copy.
bool MakeBackupCopy(const std::string& path, const std::string& backupPath, std::string& error);
