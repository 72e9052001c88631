// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compressed archives (ZIP, RAR, 7z, LZH/LHA, CAB, TAR and its compressed
// forms, and single files packed with gzip, bzip2, xz, compress or uuencode),
// read through libarchive: their entries are listed and one of them is
// extracted into memory, to be loaded as if it had been opened itself.
// Nothing is ever written to disk, and an entry's name never becomes a path.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TArchiveEntry {
    TArchiveEntry() = default;
    TArchiveEntry(std::string entryName, std::int64_t entrySize, std::int64_t entryModified,
                  bool isEncrypted)
        : name(std::move(entryName)), size(entrySize), modified(entryModified),
          encrypted(isEncrypted) {}

    std::string name; // the entry's path inside the archive
    std::int64_t size = -1;
    std::int64_t modified = 0; // seconds since 1970, 0 when unknown
    bool encrypted = false;
    int index = -1; // the entry's position in the archive: what extraction asks for
    std::string attributes = "...."; // R, H, S, A or "." each
    // CRC-32 of its content: a ZIP's from its central directory; other
    // kinds' headers give none to the archive library, so it is known only
    // once the member is extracted.
    std::string crcText;
};

enum class TArchiveListResult : int {
    Ok = 0,
    Password = 1,    // the archive asked for a password (encrypted headers)
    Unreadable = 2,  // the archive cannot be read
    NoMatch = 3,     // no entry matches the masks (also: not an archive)
    Unsupported = 4, // an archive of a kind the archive library does not read
    NoLibrary = 5,   // the archive library is not installed
};

enum class TArchiveExtractResult : int {
    Ok = 0,
    Password = 1,
    Failed = 2, // unreadable, missing, empty, or beyond the size limit
};

// Bounds on what an archive may make us unpack: a small archive may unpack
// into something huge. Members passed over are never kept, so by default a
// member is reached after any amount of others.
struct TArchiveLimits {
    std::uint64_t entrySize = 128ull * 1024 * 1024; // one extracted entry
    // How far into the unpacked stream a listing or extraction may go (for
    // the fuzz targets, which must stay quick on bombs).
    std::uint64_t streamSize = std::numeric_limits<std::uint64_t>::max();
    int entryCount = 100000; // headers read for one listing
};

struct TArchiveListing {
    TArchiveListResult code = TArchiveListResult::NoMatch;
    std::vector<TArchiveEntry> entries;
    std::string kindName; // of an unsupported archive: "ARJ", "ACE", ...
};

// The regular entries of the archive whose base names match one of the
// ";"-separated masks (compared without regard to case), optionally sorted by
// their texts, from the headers alone: no member's data is unpacked. archiveName names the entry of
// a single compressed file
// ("game.tap.gz" holds "game.tap").
TArchiveListing ListArchive(std::span<const std::uint8_t> bytes, std::string_view archiveName,
                            std::string_view masks, bool sorted, const TArchiveLimits& limits = {});

struct TExtractedEntry {
    TArchiveExtractResult code = TArchiveExtractResult::Failed;
    std::vector<std::uint8_t> data;
    std::string crcText; // of the extracted data, when asked for
};
// The entry at position index (as ListArchive gave it).
TExtractedEntry ExtractArchiveEntry(std::span<const std::uint8_t> bytes, int index, bool computeCrc,
                                    const TArchiveLimits& limits = {});

// The tab-separated line the archive dialog shows for an entry: name, size,
// type (left to the caller, empty here), date and time (local), attributes, CRC.
std::string ArchiveEntryText(const TArchiveEntry& entry);

// The base name of an entry: a name from an archive never takes part in a
// path as it stands.
std::string EntryBaseName(std::string_view entryName);

// The message for a listing result other than TArchiveListResult::Ok.
std::string ArchiveListMessage(const TArchiveListing& listing);

inline constexpr const char* kNoArchiveEntryMessage = "No compressed file found!";
inline constexpr const char* kArchivePasswordMessage = "Compressed file is password-protected!";
inline constexpr const char* kArchiveUnreadableMessage = "Compressed file could not be opened!";
