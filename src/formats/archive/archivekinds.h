#pragma once
// Archive kinds told by their first bytes: the ones the archive library reads
// (so that a file without a Spectrum type is opened as an archive), and the
// old DOS kinds it does not (so that the user learns why nothing opens).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Whether bytes start like an archive or compressed file the library reads
// (ZIP, RAR, 7z, CAB, LZH, TAR, gzip, bzip2, xz, compress).
bool LooksLikeReadableArchive(std::span<const std::uint8_t> bytes);

// The name of an archive kind the library cannot read ("ARJ", "ACE", "ZOO",
// ...), from the bytes' signature or else from the name's extension; empty
// when it is neither.
std::string UnsupportedArchiveKind(std::span<const std::uint8_t> bytes,
                                   std::string_view archiveName);

// The name of the one file a compressed single file holds: its base name
// without the compression extension ("game.tap.gz" holds "game.tap").
std::string SingleEntryName(std::string_view archiveName);
