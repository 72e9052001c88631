// Any bytes as a compressed archive: listed under an archive name, then every
// listed entry extracted, within small limits so that a bomb stays cheap.

#include "formats/archive/compressedfile.h"
#include "model/filetypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* const kNames[] = {"x.zip", "x.tap.gz", "x.7z",  "x.tar.xz",
                                         "x.rar", "x.lzh",    "x.cab", "x.arj"};
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    std::span<const std::uint8_t> bytes(data + 1, size - 1);
    static const std::string masks = BuildPatterns({}, kArchiveMemberFlags);
    TArchiveLimits limits;
    limits.entrySize = 1 << 20;
    limits.streamSize = 4 << 20;
    limits.entryCount = 1000;
    TArchiveListing listing = ListArchive(bytes, name, masks, true, limits);
    (void)ArchiveListMessage(listing);
    for (const TArchiveEntry& entry : listing.entries) {
        (void)ArchiveEntryText(entry);
        ExtractArchiveEntry(bytes, entry.index, true, limits);
    }
    // Positions the listing did not give are refused, not trusted.
    ExtractArchiveEntry(bytes, static_cast<int>(size % 7), false, limits);
    return 0;
}
