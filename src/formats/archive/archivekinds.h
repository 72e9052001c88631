// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Archive kinds told by their names and first bytes, as the format table's
// archive descriptors give them: the ones the archive library reads (so that
// a file without a Spectrum type is opened as an archive), and the old DOS
// kinds it does not (so that the user learns why nothing opens).

#include "formats/formattable.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Signatures at the start of archive and compressed files.
inline constexpr std::string_view kZipSignature("PK\x03\x04", 4);
inline constexpr std::string_view kEmptyZipSignature("PK\x05\x06", 4);
inline constexpr std::string_view kRarSignature("Rar!\x1a\x07", 6);
inline constexpr std::string_view kSevenZipSignature("7z\xbc\xaf\x27\x1c", 6);
inline constexpr std::string_view kXzSignature("\xfd"
                                               "7zXZ\x00",
                                               6);
inline constexpr std::string_view kCabSignature("MSCF", 4);
inline constexpr std::string_view kGzipSignature("\x1f\x8b", 2);
inline constexpr std::string_view kBzip2Signature("BZh", 3);
inline constexpr std::string_view kCompressSignature("\x1f\x9d", 2);
inline constexpr std::string_view kZstdSignature("\x28\xb5\x2f\xfd", 4);
inline constexpr std::string_view kArjSignature("\x60\xea", 2);
inline constexpr std::string_view kAsciiCpioSignature("07070", 5);

// Content checks of the kinds whose mark is not at the start.
bool LooksLikeTarArchive(std::span<const std::uint8_t> bytes);
bool LooksLikeLzhArchive(std::span<const std::uint8_t> bytes);
bool LooksLikeAceArchive(std::span<const std::uint8_t> bytes);
bool LooksLikeZooArchive(std::span<const std::uint8_t> bytes);
// A uuencoded file: "begin", its mode in octal, a name.
bool LooksLikeUuencodedFile(std::span<const std::uint8_t> bytes);

// The archive kinds of the format table, in table order.
const std::vector<const TFormatDescriptor*>& ArchiveKinds();
// Every extension an archive kind's files have: its file type's and its own.
std::vector<std::string> ArchiveKindExtensions(const TFormatDescriptor& kind);
// The archive kind of a name's extension, or nullptr.
const TFormatDescriptor* ArchiveKindOfName(std::string_view fileName);
// The first archive kind (in table order) whose content check bytes pass, or nullptr.
const TFormatDescriptor* ArchiveKindOfContent(std::span<const std::uint8_t> bytes);

// Whether a name is one of a compressed archive: of an archive kind of the
// format table, whether the table's file types list it or not.
bool IsArchiveName(std::string_view fileName);

// Whether bytes start like an archive or compressed file the library reads.
bool LooksLikeReadableArchive(std::span<const std::uint8_t> bytes);

// The name of an archive kind the library cannot read ("ARJ", "ACE", "ZOO",
// ...), from the bytes' signature or else from the name's extension; empty
// when it is neither.
std::string UnsupportedArchiveKind(std::span<const std::uint8_t> bytes,
                                   std::string_view archiveName);

// The name of the one file a compressed single file holds: its base name
// without the compression extension ("game.tap.gz" holds "game.tap").
std::string SingleEntryName(std::string_view archiveName);
