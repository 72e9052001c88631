#include "archivekinds.h"

#include "compressedfile.h"
#include "model/bytereader.h"
#include "model/textnumbers.h"

#include <array>

namespace {

bool HasTextAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
    return bytes.size() >= offset && StartsWithText(bytes.subspan(offset), text);
}

constexpr std::size_t kTarMagicOffset = 257;
constexpr std::size_t kLzhMethodOffset = 2;
constexpr std::size_t kAceMagicOffset = 7;
constexpr std::size_t kZooMagicOffset = 20;

struct TUnsupportedKind {
    const char* extension;
    const char* kind;
};

// Extensions of the archive file types whose kinds the library does not read.
constexpr std::array<TUnsupportedKind, 13> kUnsupportedByExtension = {{
    {"arj", "ARJ"},
    {"ace", "ACE"},
    {"arc", "ARC"},
    {"pak", "PAK"},
    {"zoo", "ZOO"},
    {"bh", "Black Hole"},
    {"ztv", "ZTV"},
    {"enc", "ENC"},
    {"mbf", "MBF"},
    {"mim", "MIME"},
    {"xxe", "XXE"},
    {"zap", "ZAP"},
    {"pk_", "PK_"},
}};

} // namespace

bool LooksLikeReadableArchive(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view kSignatures[] = {
        std::string_view("PK\x03\x04", 4),
        std::string_view("PK\x05\x06", 4),
        "Rar!\x1a\x07",
        "7z\xbc\xaf\x27\x1c",
        std::string_view("\xfd"
                         "7zXZ\x00",
                         6),
        "MSCF",
        "\x1f\x8b",
        "BZh",
        "\x1f\x9d",
    };
    for (std::string_view signature : kSignatures)
        if (StartsWithText(bytes, signature)) return true;
    if (HasTextAt(bytes, kLzhMethodOffset, "-lh") || HasTextAt(bytes, kLzhMethodOffset, "-lz"))
        return bytes.size() > kLzhMethodOffset + 4 && bytes[kLzhMethodOffset + 4] == '-';
    return HasTextAt(bytes, kTarMagicOffset, "ustar");
}

std::string UnsupportedArchiveKind(std::span<const std::uint8_t> bytes,
                                   std::string_view archiveName) {
    if (StartsWithText(bytes, "\x60\xea")) return "ARJ";
    if (HasTextAt(bytes, kAceMagicOffset, "**ACE**")) return "ACE";
    if (StartsWithText(bytes, "ZOO ") && HasTextAt(bytes, kZooMagicOffset, "\xdc\xa7\xc4\xfd"))
        return "ZOO";
    std::string extension;
    std::size_t dot = archiveName.rfind('.');
    std::size_t slash = archiveName.find_last_of('/');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        extension = AsciiLowerCase(archiveName.substr(dot + 1));
    for (const TUnsupportedKind& kind : kUnsupportedByExtension)
        if (extension == kind.extension) return kind.kind;
    return {};
}

std::string SingleEntryName(std::string_view archiveName) {
    std::string base = EntryBaseName(archiveName);
    std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return base;
    std::string extension = AsciiLowerCase(std::string_view(base).substr(dot + 1));
    static constexpr std::string_view kCompressionExtensions[] = {"gz", "bz",  "bz2",  "xz", "z",
                                                                  "uu", "uue", "lzma", "zst"};
    for (std::string_view compression : kCompressionExtensions)
        if (extension == compression) return base.substr(0, dot);
    return base;
}
