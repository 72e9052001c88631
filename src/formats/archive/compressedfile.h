#pragma once
// Compressed archives (ZIP, TAR, GZ, LZH/LHA, RAR, CAB, 7z and the others the
// archive library reads): their entries are listed and one of them is
// extracted into memory, to be loaded as if it had been opened itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TArchiveEntry {
    std::string name; // the entry's path inside the archive
    std::int64_t size = -1;
    std::int64_t modified = 0; // seconds since 1970, 0 when unknown
    bool encrypted = false;
};

enum TArchiveListResult : int {
    alOk = 0,
    alUnreadable = 2, // asks for a password or cannot be read
    alNoMatch = 3,    // no entry matches the masks (also: not an archive)
};

enum TArchiveExtractResult : int {
    aeOk = 0,
    aePassword = 1,
    aeFailed = 2,
};

// Entries of bytes whose base names match one of the ";"-separated masks
// (compared without regard to case), optionally sorted by name.
int ListArchive(const std::vector<std::uint8_t>& bytes, std::string_view masks, bool sorted,
                std::vector<TArchiveEntry>& entries);

struct TExtractedEntry {
    int code = aeFailed;
    std::vector<std::uint8_t> data;
    std::string crcText; // of the extracted data, when asked for
};
// An entry that unpacks to more than sizeLimit bytes is refused: a small
// archive may unpack into something huge.
TExtractedEntry ExtractArchiveEntry(const std::vector<std::uint8_t>& bytes, std::string_view entryName,
                                    bool computeCrc, std::uintmax_t sizeLimit);

// The tab-separated line the archive dialog shows for an entry.
std::string ArchiveEntryText(const TArchiveEntry& entry);

// The base name of an entry: a name from an archive never takes part in a
// path as it stands.
std::string EntryBaseName(std::string_view entryName);

inline constexpr const char* kNoArchiveEntryMessage = "No compressed file found!";
inline constexpr const char* kArchivePasswordMessage = "Compressed file is password-protected!";
inline constexpr const char* kArchiveUnreadableMessage = "Compressed file could not be opened!";
