// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a compressed archive: listed under a name of one of the format
// table's archive kinds, then every listed entry extracted, within small
// limits so that a bomb stays cheap; and as a ZIP's central directory.

#include "formats/archive/archivekinds.h"
#include "formats/archive/compressedfile.h"
#include "formats/archive/zipdirectory.h"
#include "model/filetypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// A name of every archive kind; a packed single file holds a tape.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const TFormatDescriptor* kind : ArchiveKinds())
            for (const std::string& extension : ArchiveKindExtensions(*kind))
                all.push_back((kind->archive.singleFile ? "x.tap." : "x.") + extension);
        return all;
    }();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string& name = Names()[data[0] % Names().size()];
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
    // The central directory read on its own, whatever the library made of the bytes.
    (void)ReadZipDirectory(bytes);
    // Positions the listing did not give are refused, not trusted.
    ExtractArchiveEntry(bytes, static_cast<int>(size % 7), false, limits);
    return 0;
}
