// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivekinds.h"

#include "compressedfile.h"
#include "formats/formattable.h"
#include "model/bytereader.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"

namespace {

bool HasTextAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
    // An offset past the end gives no match instead of an out-of-range subspan.
    return bytes.size() >= offset && StartsWithText(bytes.subspan(offset), text);
}

constexpr std::size_t kTarMagicOffset = 257;
constexpr std::size_t kLzhMethodOffset = 2;
constexpr std::size_t kLzhMethodLength = 5; // "-lh5-"
constexpr std::size_t kAceMagicOffset = 7;
constexpr std::size_t kZooMagicOffset = 20;
constexpr std::string_view kZooMagic("\xdc\xa7\xc4\xfd", 4);

bool MatchesContent(const TFormatDescriptor& kind, std::span<const std::uint8_t> bytes) {
    // A kind's own check replaces its signature list; empty signatures in the list are skipped.
    if (kind.contentCheck) return kind.contentCheck(bytes);
    for (std::string_view signature : kind.signatures)
        if (!signature.empty() && StartsWithText(bytes, signature)) return true;
    return false;
}

bool IsOctalDigit(std::uint8_t c) {
    return c >= '0' && c <= '7';
}

} // namespace

bool LooksLikeTarArchive(std::span<const std::uint8_t> bytes) {
    return HasTextAt(bytes, kTarMagicOffset, "ustar");
}

bool LooksLikeLzhArchive(std::span<const std::uint8_t> bytes) {
    // Accepts a method field such as "-lh5-" at offset 2 by checking "-lh" or "-lz" and a closing
    // '-' four bytes after the opening one; the character between them is not checked.
    return (HasTextAt(bytes, kLzhMethodOffset, "-lh") ||
            HasTextAt(bytes, kLzhMethodOffset, "-lz")) &&
           bytes.size() > kLzhMethodOffset + kLzhMethodLength - 1 &&
           bytes[kLzhMethodOffset + kLzhMethodLength - 1] == '-';
}

bool LooksLikeAceArchive(std::span<const std::uint8_t> bytes) {
    return HasTextAt(bytes, kAceMagicOffset, "**ACE**");
}

bool LooksLikeZooArchive(std::span<const std::uint8_t> bytes) {
    // Needs "ZOO " at the start and the four-byte signature at offset 20.
    return StartsWithText(bytes, "ZOO ") && HasTextAt(bytes, kZooMagicOffset, kZooMagic);
}

bool LooksLikeUuencodedFile(std::span<const std::uint8_t> bytes) {
    // Needs "begin ", at least one octal digit and then a space: "begin 644 x" matches, while
    // "begin x" and "begin 644" with nothing after the digits do not.
    constexpr std::string_view kBegin = "begin ";
    if (!StartsWithText(bytes, kBegin)) return false;
    std::size_t at = kBegin.size();
    std::size_t digits = 0;
    while (at < bytes.size() && IsOctalDigit(bytes[at])) {
        ++at;
        ++digits;
    }
    return digits > 0 && at < bytes.size() && bytes[at] == ' ';
}

const std::vector<const TFormatDescriptor*>& ArchiveKinds() {
    // Built once, on first use, from the format table and in its order; that order decides which
    // kind wins when several match a name or content. The pointers refer into the format table.
    static const std::vector<const TFormatDescriptor*> kinds = [] {
        std::vector<const TFormatDescriptor*> all;
        for (const TFormatDescriptor& format : FormatTable())
            if (format.IsArchiveKind()) all.push_back(&format);
        return all;
    }();
    return kinds;
}

std::vector<std::string> ArchiveKindExtensions(const TFormatDescriptor& kind) {
    std::vector<std::string> extensions;
    // The file type's extensions come first, followed by the archive's own non-empty ones.
    if (kind.fileType != ftNone) extensions = FileTypeEntry(kind.fileType).extensions;
    for (std::string_view extension : kind.archive.extensions)
        if (!extension.empty()) extensions.emplace_back(extension);
    return extensions;
}

const TFormatDescriptor* ArchiveKindOfName(std::string_view fileName) {
    std::string extension = ExtensionOfName(fileName);
    // A name without an extension matches no kind.
    if (extension.empty()) return nullptr;
    for (const TFormatDescriptor* kind : ArchiveKinds())
        for (const std::string& own : ArchiveKindExtensions(*kind))
            if (own == extension) return kind;
    return nullptr;
}

const TFormatDescriptor* ArchiveKindOfContent(std::span<const std::uint8_t> bytes) {
    for (const TFormatDescriptor* kind : ArchiveKinds())
        if (MatchesContent(*kind, bytes)) return kind;
    return nullptr;
}

bool IsArchiveName(std::string_view fileName) {
    return ArchiveKindOfName(fileName) != nullptr;
}

bool LooksLikeReadableArchive(std::span<const std::uint8_t> bytes) {
    const TFormatDescriptor* kind = ArchiveKindOfContent(bytes);
    return kind && kind->archive.read;
}

std::string UnsupportedArchiveKind(std::span<const std::uint8_t> bytes,
                                   std::string_view archiveName) {
    // An unreadable kind that matches the content is preferred; otherwise the name's kind is used
    // if it is unreadable. An empty result means no unreadable kind was found.
    for (const TFormatDescriptor* kind : ArchiveKinds())
        if (!kind->archive.read && MatchesContent(*kind, bytes))
            return std::string(kind->archive.name);
    const TFormatDescriptor* named = ArchiveKindOfName(archiveName);
    return named && !named->archive.read ? std::string(named->archive.name) : std::string();
}

std::string SingleEntryName(std::string_view archiveName) {
    std::string base = EntryBaseName(archiveName);
    std::size_t dot = base.rfind('.');
    // A name without a dot, or one whose only dot comes first, is returned whole.
    if (dot == std::string::npos || dot == 0) return base;
    const TFormatDescriptor* kind = ArchiveKindOfName(base);
    // Only a single-file kind loses its extension: "game.tap.X", where X belongs to such a kind,
    // gives "game.tap".
    return kind && kind->archive.singleFile ? base.substr(0, dot) : base;
}
