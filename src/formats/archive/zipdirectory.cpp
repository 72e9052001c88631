// SPDX-License-Identifier: GPL-3.0-or-later
#include "zipdirectory.h"


#include <optional>

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;      // end of central directory
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;    // central directory entry
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kEntryFixedSize = 46;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

std::uint32_t U16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}
std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return U16At(bytes, at) | (U16At(bytes, at + 2) << 16);
}
std::uint64_t U64At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return U32At(bytes, at) | (std::uint64_t{U32At(bytes, at + 4)} << 32);
}

// Where the end record starts: the last signature whose comment reaches the end exactly.
std::optional<std::size_t> FindEndRecord(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kEndSize) return std::nullopt;
    std::size_t last = bytes.size() - kEndSize;
    std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
    for (std::size_t at = last + 1; at-- > first;) {
        if (U32At(bytes, at) == kEndSignature && at + kEndSize + U16At(bytes, at + 20) == bytes.size())
            return at;
    }
    return std::nullopt;
}

struct TDirectoryPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

std::optional<TDirectoryPlace> DirectoryPlace(std::span<const std::uint8_t> bytes, std::size_t end) {
    TDirectoryPlace place{U32At(bytes, end + 16), U32At(bytes, end + 12)};
    if (place.offset != kZip64Marker && place.size != kZip64Marker) {
        // Bytes before the archive (a self-extractor) shift every offset:
        // the directory lies right before the end record.
        if (place.size <= end && place.offset + place.size != end) place.offset = end - place.size;
        return place;
    }
    if (end < kZip64LocatorSize) return std::nullopt;
    std::size_t locator = end - kZip64LocatorSize;
    if (U32At(bytes, locator) != kZip64LocatorSignature) return std::nullopt;
    std::uint64_t record = U64At(bytes, locator + 8);
    if (record > locator || locator - record < kZip64EndSize) return std::nullopt;
    auto at = static_cast<std::size_t>(record);
    if (U32At(bytes, at) != kZip64EndSignature) return std::nullopt;
    return TDirectoryPlace{U64At(bytes, at + 48), U64At(bytes, at + 40)};
}

} // namespace

std::vector<TZipDirectoryEntry> ReadZipDirectory(std::span<const std::uint8_t> bytes) {
    std::vector<TZipDirectoryEntry> entries;
    std::optional<std::size_t> end = FindEndRecord(bytes);
    if (!end) return entries;
    std::optional<TDirectoryPlace> place = DirectoryPlace(bytes, *end);
    if (!place || place->offset > *end || place->size > *end - place->offset) return entries;
    auto at = static_cast<std::size_t>(place->offset);
    const std::size_t stop = at + static_cast<std::size_t>(place->size);
    while (at < stop) {
        if (stop - at < kEntryFixedSize || U32At(bytes, at) != kEntrySignature) return {};
        std::size_t nameSize = U16At(bytes, at + 28);
        std::size_t rest = nameSize + U16At(bytes, at + 30) + U16At(bytes, at + 32);
        if (stop - at - kEntryFixedSize < rest) return {};
        TZipDirectoryEntry entry;
        entry.crc = U32At(bytes, at + 16);
        const auto* name = reinterpret_cast<const char*>(bytes.data() + at + kEntryFixedSize);
        entry.name.assign(name, nameSize);
        entries.push_back(std::move(entry));
        at += kEntryFixedSize + rest;
    }
    return entries;
}
