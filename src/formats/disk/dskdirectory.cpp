// SPDX-License-Identifier: GPL-3.0-or-later
#include "dskdirectory.h"

#include "plus3dosheader.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {

// Byte offsets inside a 32-byte entry. The name takes bytes 1 to 11, and its last three bytes also
// carry the attribute bits.
constexpr std::size_t kNameOffset = 1;
constexpr std::size_t kExtentLow = 12;
constexpr std::size_t kLastRecordBytes = 13;
constexpr std::size_t kExtentHigh = 14;
constexpr std::size_t kRecordCount = 15;
constexpr std::size_t kBlocksOffset = 16;
// The low extent byte holds 0 to 31; higher extent numbers carry into byte 14.
constexpr int kExtentLowLimit = 32;
// Name characters are 7-bit. The high bit of bytes 9, 10 and 11 flags read-only, system and
// archive.
constexpr std::uint8_t kCharacterMask = 0x7F;
constexpr std::uint8_t kAttributeBit = 0x80;

} // namespace

// A short span, a user above 15 (which covers free 0xE5 and label 0x20 slots) or a low extent byte
// of 32 or more is not a file entry.
bool IsFileEntry(std::span<const std::uint8_t> entry) {
    return entry.size() >= kDirectoryEntrySize && entry[0] <= kMaxUser &&
           entry[kExtentLow] < kExtentLowLimit;
}

// Only slot 0 can hold the specification record. It counts when bytes 16 to 31 are all 0xE5 and
// bytes 0 to 15 are not, so a wholly free slot 0 stays a free entry.
bool IsSpecificationSlot(std::span<const std::uint8_t> directory, int slot) {
    if (slot != 0 || directory.size() < kDirectoryEntrySize) return false;
    bool tailFree =
        std::all_of(directory.begin() + kBlocksOffset, directory.begin() + kDirectoryEntrySize,
                    [](std::uint8_t b) { return b == kFreeUser; });
    bool headFree = std::all_of(directory.begin(), directory.begin() + kBlocksOffset,
                                [](std::uint8_t b) { return b == kFreeUser; });
    return tailFree && !headFree;
}

TDecodedEntry DecodeEntry(std::span<const std::uint8_t> e, const TDSKDirectoryLayout& layout) {
    TDecodedEntry entry;
    // An entry shorter than 32 bytes gives a default entry with no name and no blocks.
    if (e.size() < kDirectoryEntrySize) return entry;
    entry.user = e[0];
    for (std::size_t i = 0; i < kDSKNameSize; ++i)
        entry.name += static_cast<char>(e[kNameOffset + i] & kCharacterMask);
    entry.readOnly = (e[9] & kAttributeBit) != 0;
    entry.system = (e[10] & kAttributeBit) != 0;
    entry.archive = (e[11] & kAttributeBit) != 0;
    // For example, byte 12 = 5 and byte 14 = 1 give extent 5 + 32 = 37. The top three bits of byte
    // 12 are masked off.
    entry.extent = (e[kExtentLow] & 0x1F) + 32 * e[kExtentHigh];
    // The caps keep bad bytes from claiming more than a 128-byte record, or more than 128 records
    // in one logical extent.
    entry.lastRecordBytes = std::min<int>(e[kLastRecordBytes], kRecordBytes);
    entry.records = std::min<int>(e[kRecordCount], kRecordsPerExtent);
    // The 16 bytes hold 16 eight-bit or 8 sixteen-bit numbers, low byte first. A zero means no
    // block and is skipped.
    for (std::size_t i = kBlocksOffset; i < kDirectoryEntrySize;) {
        int block = e[i];
        if (layout.wideNumbers) block |= e[i + 1] << 8;
        i += layout.wideNumbers ? 2 : 1;
        if (block != 0) entry.blocks.push_back(block);
    }
    return entry;
}

int EntriesNeeded(int blockCount, const TDSKDirectoryLayout& layout) {
    // Rounds up, and a file with no blocks still takes one entry. For example, 10 blocks at 8 per
    // entry need 2 entries.
    return std::max(1, (blockCount + layout.blocksPerEntry - 1) / layout.blocksPerEntry);
}

std::vector<TDirectoryEntry> EncodeFileEntries(const TDSKFile& file, const std::vector<int>& blocks,
                                               std::size_t length, bool exactLength,
                                               const TDSKDirectoryLayout& layout) {
    std::vector<TDirectoryEntry> entries;
    int count = EntriesNeeded(static_cast<int>(blocks.size()), layout);
    // The records one entry can address. For example, 8 blocks of 2048 bytes give 16384 / 128 =
    // 128 records.
    int recordsPerEntry = layout.blocksPerEntry * layout.blockSize / kRecordBytes;
    // The length is rounded up to whole records: 300 bytes give 3.
    std::size_t remaining = (length + kRecordBytes - 1) / kRecordBytes;
    for (int k = 0; k < count; ++k) {
        TDirectoryEntry e;
        e.fill(0);
        e[0] = static_cast<std::uint8_t>(file.user);
        for (std::size_t i = 0; i < kDSKNameSize; ++i)
            e[kNameOffset + i] = static_cast<std::uint8_t>(file.name[i] & kCharacterMask);
        if (file.readOnly) e[9] |= kAttributeBit;
        if (file.system) e[10] |= kAttributeBit;
        if (file.archive) e[11] |= kAttributeBit;
        int records = static_cast<int>(
            std::min<std::size_t>(remaining, static_cast<std::size_t>(recordsPerEntry)));
        remaining -= static_cast<std::size_t>(records);
        // lastExtent is the logical extent inside the entry that holds its last record. Byte 15
        // counts records within it. With extent mask 1 and 200 records in entry 0, the entry
        // stores extent 1 and byte 15 = 72.
        int lastExtent = records > 0 ? (records - 1) / kRecordsPerExtent : 0;
        int extent = k * (layout.extentMask + 1) + lastExtent;
        e[kExtentLow] = static_cast<std::uint8_t>(extent % kExtentLowLimit);
        e[kExtentHigh] = static_cast<std::uint8_t>(extent / kExtentLowLimit);
        e[kRecordCount] = static_cast<std::uint8_t>(records - lastExtent * kRecordsPerExtent);
        // Only the file's last entry gets byte 13. 300 bytes give 300 % 128 = 44, and 0 stands for
        // a full last record.
        if (exactLength && k == count - 1)
            e[kLastRecordBytes] = static_cast<std::uint8_t>(length % kRecordBytes);
        std::size_t at = kBlocksOffset;
        // Block slots past the file's last block stay zero, which DecodeEntry skips.
        for (int b = 0; b < layout.blocksPerEntry; ++b) {
            auto index = static_cast<std::size_t>(k * layout.blocksPerEntry + b);
            int block = index < blocks.size() ? blocks[index] : 0;
            e[at++] = static_cast<std::uint8_t>(block & 0xFF);
            if (layout.wideNumbers) e[at++] = static_cast<std::uint8_t>(block >> 8);
        }
        entries.push_back(e);
    }
    return entries;
}

void TDSKImage::ReadDirectory() {
    // Files, label and the missing-units count are reset first, so a second read does not add to
    // the first.
    ClearFiles();
    volumeLabel.clear();
    filesWithMissingUnits = 0;
    std::vector<std::uint8_t> directory = GetDirectoryData();
    int slots = static_cast<int>(directory.size() / kDirectoryEntrySize);
    SetSlotCount(slots, dssNotUsed);
    // With no slots or no block size nothing is read, and every slot stays marked not used.
    if (slots == 0 || BlockSize() < 1) return;
    std::vector<std::uint8_t> data = GetImageData();
    TDSKDirectoryLayout layout = DirectoryLayout();
    // Block n starts at dataStart + n * BlockSize in the image data.
    std::int64_t dataStart = ReservedSize(rskShown);
    // The disk cannot hold more file data than its capacity: a directory
    // whose entries share or invent units is cut there.
    std::int64_t budget = Capacity();

    struct TGroup {
        std::vector<std::pair<int, TDecodedEntry>> entries; // slot, entry
    };
    std::vector<TGroup> groups;
    // Entries are grouped by user and name. Groups keep the order of their first entry, so files
    // are added in that order.
    std::map<std::pair<int, std::string>, std::size_t> groupOf;
    for (int slot = 0; slot < slots; ++slot) {
        auto entry = std::span(directory).subspan(
            static_cast<std::size_t>(slot) * kDirectoryEntrySize, kDirectoryEntrySize);
        // The specification slot, the label slot and entries that are not file entries keep the
        // not-used state.
        if (IsSpecificationSlot(directory, slot)) continue;
        if (entry[0] == kFreeUser) {
            SetSlotState(slot, dssFree);
            continue;
        }
        TDecodedEntry decoded = DecodeEntry(entry, layout);
        if (entry[0] == kLabelUser) {
            std::string label = decoded.name;
            // Trailing spaces are trimmed from the label, and a later label entry replaces an
            // earlier one.
            while (!label.empty() && label.back() == ' ')
                label.pop_back();
            volumeLabel = label;
            continue;
        }
        if (!IsFileEntry(entry)) continue;
        auto key = std::make_pair(decoded.user, decoded.name);
        auto found = groupOf.find(key);
        if (found == groupOf.end()) {
            found = groupOf.emplace(key, groups.size()).first;
            groups.emplace_back();
        }
        groups[found->second].entries.emplace_back(slot, std::move(decoded));
    }

    for (TGroup& group : groups) {
        auto file = std::make_unique<TDSKFile>();
        // A file's name and attributes come from its entry with the lowest slot.
        const TDecodedEntry& first = group.entries.front().second;
        file->user = first.user;
        file->name = first.name;
        file->readOnly = first.readOnly;
        file->system = first.system;
        file->archive = first.archive;
        for (const auto& [slot, entry] : group.entries)
            file->slots.push_back(slot);
        std::map<int, const TDecodedEntry*> byIndex; // entry index -> its first entry
        bool complete = true;
        bool missingUnits = false;
        std::size_t readEnd = 0; // the content up to the last unit that could be read
        std::size_t firstMissing = std::numeric_limits<std::size_t>::max();
        for (const auto& [slot, entry] : group.entries) {
            // An entry's index in its file is its extent divided by extent mask + 1. A second
            // entry with the same index makes the file incomplete, and only the first entry in
            // slot order is used.
            int index = entry.extent / (layout.extentMask + 1);
            if (!byIndex.emplace(index, &entry).second) complete = false;
        }
        int expected = 0;
        // Indexes must run 0, 1, 2 and so on without a gap. Only the entries before the first gap
        // are read, and expected ends up as their count.
        for (const auto& [index, entry] : byIndex) {
            if (index != expected) {
                complete = false;
                break;
            }
            ++expected;
        }
        // Whether the entries themselves make a whole file, whatever its units hold.
        const bool entriesComplete = complete;
        for (int index = 0; index < expected; ++index) {
            const TDecodedEntry& entry = *byIndex[index];
            // Full logical extents below the entry's last one count 128 records each; byte 15 adds
            // the rest. For example, with mask 1 and extent 3, (3 & 1) * 128 + records.
            int records = (entry.extent & layout.extentMask) * kRecordsPerExtent + entry.records;
            std::int64_t length = static_cast<std::int64_t>(records) * kRecordBytes;
            // Only the file's last entry drops the unused tail of its last record: 3 records with
            // 44 bytes used give 384 - 84 = 300.
            if (index == expected - 1 && entry.lastRecordBytes > 0 && records > 0)
                length -= kRecordBytes - entry.lastRecordBytes;
            // The budget is shared by all files in group order. An entry that would pass the
            // disk's capacity is cut there, later files get only what is left, and firstMissing
            // marks where the cut begins.
            if (length > budget) {
                length = budget;
                complete = false;
                missingUnits = true;
                firstMissing =
                    std::min(firstMissing, file->content.size() + static_cast<std::size_t>(length));
            }
            budget -= length;
            std::size_t target = file->content.size() + static_cast<std::size_t>(length);
            for (int block : entry.blocks) {
                // Blocks beyond what the length needs are not read, and the last block read may be
                // taken only in part.
                if (file->content.size() >= target) break;
                std::int64_t start = dataStart + static_cast<std::int64_t>(block) * BlockSize();
                std::size_t take =
                    std::min(target - file->content.size(), static_cast<std::size_t>(BlockSize()));
                // A unit past the end of the image data, or cut by it, lacks its bytes.
                std::size_t present = 0;
                if (start < static_cast<std::int64_t>(data.size()))
                    present = std::min(take, data.size() - static_cast<std::size_t>(start));
                if (present > 0) {
                    file->content.insert(file->content.end(), data.begin() + start,
                                         data.begin() + start +
                                             static_cast<std::ptrdiff_t>(present));
                    readEnd = file->content.size();
                }
                if (present < take) {
                    complete = false;
                    missingUnits = true;
                    firstMissing = std::min(firstMissing, file->content.size());
                    // Missing bytes are zero-filled so the data after them keep their offsets.
                    file->content.resize(file->content.size() + (take - present), 0);
                }
            }
            // Content is padded to the length the entry claims, even when its blocks hold less, so
            // the next entry starts at its proper offset.
            file->content.resize(target, 0);
            int position = file->BlockCount();
            // The block list gets every listed block, including ones the length did not need.
            file->SetBlockCount(position + static_cast<int>(entry.blocks.size()));
            for (int block : entry.blocks)
                file->SetBlock(position++, block);
        }
        // Units missing inside a file read as zeros, so that the rest keeps
        // its place; missing ones at its end (an image cut short) are left
        // out instead of being made up, and what they took of the budget is
        // given back.
        if (missingUnits) {
            // Only content up to the last readable byte is kept. The budget gets back what the
            // dropped tail had taken from it.
            budget += static_cast<std::int64_t>(file->content.size() - readEnd);
            file->content.resize(readEnd);
            // Lost units that held no more than the rest of the last record
            // after what the file's +3DOS header says it holds cost nothing.
            if (!complete && entriesComplete && HasPlus3dosHeader(file->content) &&
                Plus3dosChecksum(file->content) == file->content[kPlus3dosHeaderSize - 1] &&
                Plus3dosFileLength(file->content) <= firstMissing) {
                complete = true;
                missingUnits = false;
            }
        }
        // Every slot of a file shares the file's state, and any incomplete file marks the disk
        // specification as incomplete.
        file->state = complete ? dfsComplete : dfsFragment;
        if (!complete) specification.incomplete = true;
        if (missingUnits) ++filesWithMissingUnits;
        for (const auto& [slot, entry] : group.entries)
            SetSlotState(slot, complete ? dssComplete : dssFragment);
        Add(std::move(file));
    }
}

TDirectoryEntryDescription TDSKImage::DescribeEntry(std::span<const std::uint8_t> directory,
                                                    int slot) const {
    TDirectoryEntryDescription description;
    // A directory of a different size, or a slot outside it, gives an empty description.
    if (static_cast<int>(directory.size()) != DirectorySize() || slot < 0 ||
        static_cast<std::size_t>(slot + 1) * kDirectoryEntrySize > directory.size())
        return description;
    auto entry = directory.subspan(static_cast<std::size_t>(slot) * kDirectoryEntrySize,
                                   kDirectoryEntrySize);
    TDSKDirectoryLayout layout = DirectoryLayout();
    TDecodedEntry decoded = DecodeEntry(entry, layout);
    TDSKFile file;
    file.name = decoded.name;
    // The text is the display name, a NUL, then each block number as four bytes, low byte first:
    // block 0x0123 becomes 23 01 00 00.
    description.text = file.DisplayName();
    description.text += '\0';
    for (int block : decoded.blocks)
        for (int shift = 0; shift < 32; shift += 8)
            description.text += static_cast<char>((block >> shift) & 0xFF);
    // The entry's place in its file: an entry may cover several logical extents.
    description.extent = decoded.extent / (layout.extentMask + 1);
    // Only file entries outside the specification slot count as live.
    description.live = IsFileEntry(entry) && !IsSpecificationSlot(directory, slot);
    return description;
}
