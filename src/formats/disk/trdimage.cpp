// SPDX-License-Identifier: GPL-3.0-or-later
#include "trdimage.h"

#include "diskmessages.h"

#include <algorithm>
#include <array>

namespace {

// Each kind lists its number, the type byte of the system sector, sides, tracks, and the format
// text that TrdKindOfText matches exactly.
constexpr std::array<TTrdKind, 4> kKinds = {{
    {1, 0x16, 2, 80, "TR-DOS (double-sided, 80 tracks)"},
    {2, 0x17, 2, 40, "TR-DOS (double-sided, 40 tracks)"},
    {3, 0x18, 1, 80, "TR-DOS (single-sided, 80 tracks)"},
    {4, 0x19, 1, 40, "TR-DOS (single-sided, 40 tracks)"},
}};
constexpr std::size_t kTrackBytes =
    static_cast<std::size_t>(kTrdSectorsPerTrack) * kTrDosSectorSize;

std::size_t KindSize(const TTrdKind& kind) {
    // Kind 1 gives 2*80*4096 = 655360 bytes, and kind 4 gives 40*4096 = 163840.
    return static_cast<std::size_t>(kind.sides * kind.tracks) * kTrackBytes;
}

} // namespace

TTrdKind TrdKindOfType(std::uint8_t typeByte) {
    for (const TTrdKind& kind : kKinds)
        if (kind.typeByte == typeByte) return kind;
    // No match gives kind 0 with the text "Unknown", which LoadImage tests for.
    return {};
}

TTrdKind TrdKindOfText(const std::string& formatText) {
    for (const TTrdKind& kind : kKinds)
        if (formatText == kind.formatText) return kind;
    return {};
}

TTrdKind TrdKindOfGeometry(const std::string& formatText, int sides, int tracks) {
    TTrdKind kind = TrdKindOfText(formatText);
    // The text must name a kind whose sides and tracks both equal the ones given; otherwise the
    // result is kind 0.
    if (kind.sides != sides || kind.tracks != tracks) return {};
    return kind;
}

std::unique_ptr<TTRDimage> TTRDimage::Blank(const TTrdKind& kind, const std::string& label) {
    auto image = std::make_unique<TTRDimage>();
    image->data.assign(KindSize(kind), 0);
    auto& s = image->systemSector;
    // Free space starts at sector 0 of track 1, because track 0 holds the catalogue and the system
    // sector.
    s[tsoFirstFreeSector] = 0;
    s[tsoFirstFreeTrack] = 1;
    s[tsoDiskType] = kind.typeByte;
    // Counts every sector except those of track 0. Kind 1 has 2560 - 16 = 2544 free sectors,
    // stored as F0h 09h.
    int free = kind.sides * kind.tracks * kTrdSectorsPerTrack - kTrdSectorsPerTrack;
    s[tsoFreeSectors] = static_cast<std::uint8_t>(free & 0xFF);
    s[tsoFreeSectors + 1] = static_cast<std::uint8_t>(free >> 8);
    s[tsoIdentification] = kTrDosIdentification;
    std::fill_n(s.begin() + tsoSpaces, kTrdSpaceCount, ' ');
    // The label is cut or padded with spaces to 8 bytes.
    std::string padded = label.substr(0, kTrdLabelSize);
    padded.resize(kTrdLabelSize, ' ');
    std::copy(padded.begin(), padded.end(), s.begin() + tsoLabel);
    // The system sector is copied to its place in data. Because the catalogue bytes are zero, the
    // first entry is the end mark and ReadDirectory lists no files.
    std::copy(s.begin(), s.end(), image->data.begin() + kTrdSystemSectorOffset);
    image->changed = true;
    image->ReadDirectory();
    return image;
}

TDiskCode TTRDimage::LoadImage(std::span<const std::uint8_t> bytes) {
    // The checks run in this order: too short for the catalogue, too short for the system sector,
    // then an unknown type byte.
    if (bytes.size() < kTrdSystemSectorOffset) return TDiskCode::BadDirectorySize;
    if (bytes.size() < kTrdMinimumSize) return TDiskCode::BadImageSize;
    TTrdKind kind = TrdKindOfType(bytes[kTrdSystemSectorOffset + tsoDiskType]);
    if (kind.kind == 0) return TDiskCode::NoSpecification;
    // Only the kind's size is kept: a longer file holds nothing of the disk.
    std::size_t size = KindSize(kind);
    data.assign(bytes.begin(),
                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
    // A shorter file is padded with zeros, and storedBytes keeps its real length so ReadDirectory
    // can tell padding from sectors. For example, a 100000-byte file of kind 4 is padded to 163840
    // bytes.
    data.resize(size, 0);
    storedBytes = std::min(size, bytes.size());
    std::copy_n(data.begin() + kTrdSystemSectorOffset, kTrDosSectorSize, systemSector.begin());
    volumeLabel = Label();
    changed = false;
    ReadDirectory();
    return TDiskCode::Ok;
}

TDiskCode TTRDimage::SaveImage(std::vector<std::uint8_t>& out) const {
    if (data.empty()) return TDiskCode::BadImageSize;
    out = data;
    return TDiskCode::Ok;
}

bool TTRDimage::SetImageData(std::span<const std::uint8_t> bytes) {
    // The bytes are taken as given, with no kind check or resizing. The catalogue is not reread,
    // so the listed files stay as they are until ReadDirectory runs.
    if (bytes.size() < kTrdMinimumSize) return false;
    data.assign(bytes.begin(), bytes.end());
    storedBytes = data.size();
    std::copy_n(data.begin() + kTrdSystemSectorOffset, kTrDosSectorSize, systemSector.begin());
    volumeLabel = Label();
    changed = true;
    return true;
}

std::string TTRDimage::Label() const {
    std::string label(systemSector.begin() + tsoLabel,
                      systemSector.begin() + tsoLabel + kTrdLabelSize);
    // Nul bytes are treated as spaces before trailing spaces are cut.
    std::replace(label.begin(), label.end(), '\0', ' ');
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return label;
}

void TTRDimage::ReadDirectory() {
    ClearFiles();
    // All 128 slots start free. The walk stops at the first entry whose byte 0 is the end mark,
    // and deleted entries are still listed.
    SetSlotCount(kTrdCatalogueEntries, dssFree);
    filesWithMissingSectors = 0;
    std::vector<std::unique_ptr<TTRDFile>> files;
    std::vector<int> slotOfFile;
    for (int slot = 0; slot < kTrdCatalogueEntries; ++slot) {
        auto entry = std::span<const std::uint8_t>(data).subspan(
            static_cast<std::size_t>(slot) * kTrdCatalogueEntrySize, kTrdCatalogueEntrySize);
        if (entry[0] == kTrDosEndMark) break;
        auto file = std::make_unique<TTRDFile>();
        std::copy_n(entry.begin(), 13, file->record.begin());
        file->sectorCount = entry[13];
        // Bytes 15 and 14 give the first track and sector: track 1, sector 3 is sector 19, at
        // offset 4864.
        int first = entry[15] * kTrdSectorsPerTrack + entry[14];
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(file->sectorCount) * kTrDosSectorSize);
        // The file's sectors are its units, so that its size on disk counts
        // them. A file whose sectors are missing keeps the bytes that are
        // there, as a fragment, instead of zeros in their place.
        file->SetBlockCount(file->sectorCount);
        // Only bytes the image file actually held count; the padding past storedBytes does not.
        auto present = static_cast<std::int64_t>(std::min(storedBytes, data.size()));
        bool missing = false;
        for (int n = 0; n < file->sectorCount; ++n) {
            std::int64_t offset = BlockOffset(first + n);
            // A sector outside the data gets no block and marks the file as missing sectors.
            if (offset + kTrDosSectorSize > Capacity()) {
                missing = true;
                continue;
            }
            file->SetBlock(n, first + n);
            // Once a sector is missing, later sectors add no bytes, so the content never has a
            // gap; their blocks are still set.
            if (missing) continue;
            std::int64_t end = std::min<std::int64_t>(offset + kTrDosSectorSize, present);
            if (end > offset) bytes.insert(bytes.end(), data.begin() + offset, data.begin() + end);
            // A sector cut off by the file's end keeps its bytes and stops the rest. With 100000
            // stored bytes, the sector at offset 99840 gives 160 bytes.
            missing = end < offset + kTrDosSectorSize;
        }
        if (missing) {
            // The fragment state is set before TrimContent so that it keeps what the data holds. A
            // deleted entry is not counted as damage.
            file->state = dfsFragment;
            if (!file->IsDeleted()) ++filesWithMissingSectors;
        }
        file->TrimContent(bytes);
        // Any state other than complete, including a mismatch or a missing marker, shows the slot
        // as a fragment.
        SetSlotState(slot, file->state == dfsComplete ? dssComplete : dssFragment);
        files.push_back(std::move(file));
    }
    // Slots stay one per catalogue entry, even though the listed files are joined from their
    // parts.
    JoinTrDosParts(files);
    for (auto& file : files)
        Add(std::move(file));
}

std::int64_t TTRDimage::ReservedSize(int kind) const {
    // Track 0 is 4096 bytes, so 2048 bytes remain outside the 2048-byte catalogue.
    return kind == rskOutsideDirectory ? static_cast<std::int64_t>(kTrackBytes) - DirectorySize()
                                       : static_cast<std::int64_t>(kTrackBytes);
}

std::vector<std::uint8_t> TTRDimage::GetDirectoryData() const {
    auto size = static_cast<std::size_t>(DirectorySize());
    if (data.size() < size) return {};
    return {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size)};
}

Tdisksections TTRDimage::DirectorySections() const {
    return {{0, DirectorySize(), 0, DirectorySize() / kTrDosSectorSize}};
}

Tdisksections TTRDimage::ReservedSections() const {
    int directorySectors = DirectorySize() / kTrDosSectorSize;
    // This covers the rest of track 0: 2048 bytes from offset 2048, the 8 sectors starting at
    // sector 8, which hold the system sector.
    return {{DirectorySize(), ReservedSize(rskOutsideDirectory), directorySectors,
             kTrdSectorsPerTrack - directorySectors}};
}

bool TTRDimage::GetBlock(int block, std::vector<std::uint8_t>& out) const {
    std::int64_t offset = BlockOffset(block);
    if (block < 0 || offset + kTrDosSectorSize > Capacity()) return false;
    out.assign(data.begin() + offset, data.begin() + offset + kTrDosSectorSize);
    return true;
}

TDirectoryEntryDescription TTRDimage::DescribeEntry(std::span<const std::uint8_t> directory,
                                                    int slot) const {
    TDirectoryEntryDescription description;
    // Anything other than a slot from 0 to 127 in a directory of exactly 2048 bytes gives an empty
    // description.
    if (slot < 0 || slot >= kTrdCatalogueEntries ||
        directory.size() != static_cast<std::size_t>(DirectorySize()))
        return description;
    auto entry = directory.subspan(static_cast<std::size_t>(slot) * kTrdCatalogueEntrySize,
                                   kTrdCatalogueEntrySize);
    std::string name(entry.begin(), entry.begin() + kTrDosNameSize);
    name += " (" + std::string(1, static_cast<char>(entry[troType])) + ")";
    // Bytes outside 32-126 in the name and type letter are shown as '?'.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    description.text = name;
    // After the text and a nul, each sector the entry names follows as a four-byte little-endian
    // number. For example, track 2, sector 5 with 2 sectors adds 37 and 38.
    description.text.push_back('\0');
    int first = entry[15] * kTrdSectorsPerTrack + entry[14];
    for (int n = 0; n < entry[13]; ++n) {
        auto unit = static_cast<std::uint32_t>(first + n);
        for (int b = 0; b < 4; ++b)
            description.text.push_back(static_cast<char>((unit >> (8 * b)) & 0xFF));
    }
    // A "#" part's number is its extent; any other file has extent 0.
    description.extent = entry[troType] == '#' ? entry[troParam1] : 0;
    description.live = entry[0] != kTrDosDeletedMark;
    return description;
}
