// SPDX-License-Identifier: GPL-3.0-or-later
#include "mgtimage.h"

#include "diskmessages.h"

#include <algorithm>
#include <set>

namespace {

// Cap on the sectors one chain walk takes, checked in both ReadChain and DescribeEntry alongside
// their own loop checks.
constexpr int kMaxChainSectors = 1606;
// A sub-directory nested deeper than this is still read as a file, but its content is not parsed
// as a directory.
constexpr int kMaxSubdirectoryDepth = 8;
constexpr int kMaxFilesRead = 4096; // over all sub-directories: nested directories cannot explode
// Bit 7 of a track byte selects the second side, and the low seven bits give the track number.
constexpr std::uint8_t kSideBit = 0x80;
// Offsets into a directory entry. Some are read straight from the entry bytes and others through
// TMGTFile::Info and InfoWord.
constexpr std::size_t kFirstTrackOffset = 13;
constexpr std::size_t kFirstSectorOffset = 14;
// The nine-byte copy of the tape header at this offset is compared with the first nine bytes of
// the content in CutContent.
constexpr std::size_t kTapeHeaderOffset = 211;
constexpr std::size_t kTapeHeaderSize = 9;
constexpr std::size_t kCapacityOffset = 213;
constexpr std::size_t kLengthOffset = 212;
// The byte here counts 65536-byte blocks. CutContent adds it to the length word at kLengthOffset.
constexpr std::size_t kOpentypeBlocksOffset = 210;
// The pages byte is multiplied by 16384 and added to the word at kSamOffsetOffset to give a SAM
// file's length.
constexpr std::size_t kSamPagesOffset = 239;
constexpr std::size_t kSamOffsetOffset = 240;
constexpr std::size_t kSnapshot48kSize = 49152;
constexpr std::size_t kSnapshot128kSize = 131073;
constexpr std::size_t kExecuteSize = 510;

// Marks a sector no file has taken. Owner ids start at 0, so -1 cannot clash with one.
constexpr int kNoOwner = -1;
// Further left-out sub-directories are only counted in leftOutCount, and ReadDirectory sums them
// up in one line.
constexpr std::size_t kNamedLeftOut = 10; // sub-directories the message names one by one

// What one directory read may still take. Every sector goes into one file
// at most, so that entries repeating each other (or a sub-directory holding
// itself) cannot multiply the image, and the zeros that stand for the
// missing sectors of broken chains are limited to one image's worth.
struct TReadBudget {
    // Spent by each non-erased entry over the whole tree. Once it is used up, every level of
    // ReadEntries stops.
    int filesLeft = kMaxFilesRead;
    // Zero padding still allowed for short chains. It is shared by all files, so the total padding
    // never exceeds one image.
    std::size_t paddingLeft = kMgtImageSize;
    // Each file read takes the next id, in read order. A file takes an id even when its chain
    // yields nothing.
    int nextOwner = 0;
    // Indexed by logical sector. Each element holds the id of the file that took that sector, or
    // kNoOwner.
    std::vector<int> owners = std::vector<int>(kMgtTotalSectors, kNoOwner);
    std::vector<int> enclosing; // the owners of the sub-directories being read
    // Holds at most kNamedLeftOut messages, while leftOutCount counts every sub-directory left
    // out.
    std::vector<std::string> leftOut;
    std::size_t leftOutCount = 0;
};

// The owner of the sector a chain starts at; none for an address no disk has.
int FirstSectorOwner(std::span<const std::uint8_t> entry, const TReadBudget& budget) {
    std::optional<int> logical =
        MgtLogicalSector(entry[kFirstTrackOffset], entry[kFirstSectorOffset]);
    return logical ? budget.owners[static_cast<std::size_t>(*logical)] : kNoOwner;
}

void NoteLeftOut(TReadBudget& budget, const std::string& path, bool intoItself) {
    // The post-increment counts every call, even past the limit, so ReadDirectory can report how
    // many were not named.
    if (budget.leftOutCount++ >= kNamedLeftOut) return;
    budget.leftOut.push_back("The sub-directory \"" + path + "\" " +
                             (intoItself ? "leads back into itself" : "repeats an entry read before") +
                             " and was left out.");
}

// Follows the chain of a file from its first sector, taking only sectors no
// file took before.
void ReadChain(const TMGTimage& image, std::span<const std::uint8_t> entry, TMGTFile& file,
               bool subdirectory, int owner, TReadBudget& budget) {
    // A sub-directory's length comes from its capacity byte, counted in 256-byte units and rounded
    // up to whole sectors. Any other file uses the sector count from its entry.
    int wanted = subdirectory ? (entry[kCapacityOffset] * 256 + kMgtSectorSize - 1) / kMgtSectorSize
                              : file.sectorCount;
    wanted = std::min(wanted, kMgtTotalSectors);
    // A regular file keeps only the bytes before its two link bytes. A sub-directory keeps whole
    // sectors, because its sectors follow each other in logical order.
    int perSector = subdirectory ? kMgtSectorSize : kMgtSectorData;
    std::optional<int> logical =
        MgtLogicalSector(entry[kFirstTrackOffset], entry[kFirstSectorOffset]);
    int read = 0;
    while (read < wanted && read < kMaxChainSectors) {
        // An invalid address, or one inside the directory area, ends the chain.
        if (!logical || *logical < kMgtDirectorySectors) break;
        int& sectorOwner = budget.owners[static_cast<std::size_t>(*logical)];
        // A sector any file already took ends the chain, and this includes the current file. This
        // breaks loops and keeps two entries from sharing data.
        if (sectorOwner != kNoOwner) break;
        // The sector is claimed before the capacity check, so a sector lying beyond the image data
        // still counts as taken.
        sectorOwner = owner;
        int unit = image.UnitOfLogical(*logical);
        std::int64_t offset = image.BlockOffset(unit);
        if (offset + kMgtSectorSize > image.Capacity()) break;
        auto sector = std::span<const std::uint8_t>(image.data)
                          .subspan(static_cast<std::size_t>(offset), kMgtSectorSize);
        // Records which image unit holds the read-th sector of the file.
        file.SetBlock(read, unit);
        file.content.insert(file.content.end(), sector.begin(), sector.begin() + perSector);
        ++read;
        std::uint8_t nextTrack = sector[kMgtSectorData];
        std::uint8_t nextSector = sector[kMgtSectorData + 1];
        if (subdirectory) {
            // In a sub-directory, an 0xFF,0xFF link ends the chain; otherwise the next logical
            // sector follows. A regular file follows its link until it reaches 0,0.
            if (nextTrack == 0xFF && nextSector == 0xFF) break;
            logical =
                *logical + 1 < kMgtTotalSectors ? std::optional<int>(*logical + 1) : std::nullopt;
        } else {
            if (nextTrack == 0 && nextSector == 0) break;
            logical = MgtLogicalSector(nextTrack, nextSector);
        }
    }
    // A short chain marks the file as a fragment and pads it with zeros. For example, with 10
    // sectors wanted and 4 read, it pads 6*perSector bytes, limited by the padding still allowed.
    if (read < wanted) {
        file.state = dfsFragment;
        std::size_t missing = static_cast<std::size_t>(wanted - read) * static_cast<std::size_t>(perSector);
        missing = std::min(missing, budget.paddingLeft);
        budget.paddingLeft -= missing;
        file.content.resize(file.content.size() + missing, 0);
    }
}

// Trims the chain's bytes to the file's real length, chosen by file type. Content shorter than
// that length is kept as it is, and the file is marked dfsFragment.
void CutContent(TMGTFile& file) {
    std::size_t length = 0;
    int type = file.FileType();
    auto& content = file.content;
    auto cutTo = [&](std::size_t size) {
        if (content.size() < size)
            file.state = dfsFragment;
        else
            content.resize(size);
    };
    switch (type) {
    case mftBasic:
    case mftNumberArray:
    case mftCharArray:
    case mftCode:
    case mftScreen: {
        // These types begin with a copy of the entry's tape header. It is stripped only when all
        // nine bytes match.
        bool same = content.size() >= kTapeHeaderSize;
        for (std::size_t i = 0; same && i < kTapeHeaderSize; ++i)
            same = content[i] == file.Info(kTapeHeaderOffset + i);
        if (!same) {
            // Only a complete file is downgraded, so a fragment keeps its fragment state.
            if (file.state == dfsComplete) file.state = mfsBadTapeHeader;
            return;
        }
        content.erase(content.begin(), content.begin() + kTapeHeaderSize);
        cutTo(static_cast<std::size_t>(file.InfoWord(kLengthOffset)));
        return;
    }
    case mftSnapshot48k:
        return cutTo(kSnapshot48kSize);
    case mftSnapshot128k:
        return cutTo(kSnapshot128kSize);
    case mftOpentype:
        // For example, a blocks byte of 2 and a length word of 4096 give 2*65536+4096 = 135168
        // bytes.
        length = static_cast<std::size_t>(file.Info(kOpentypeBlocksOffset)) * 65536 +
                 static_cast<std::size_t>(file.InfoWord(kLengthOffset));
        return cutTo(length);
    case mftExecute:
        return cutTo(kExecuteSize);
    case mftSubdirectory:
        return cutTo(static_cast<std::size_t>(file.Info(kCapacityOffset)) * 256);
    case mftCreate:
        return cutTo(static_cast<std::size_t>(file.InfoWord(kLengthOffset)));
    default:
        // SAM types also drop their first nine bytes, but without comparing them. For example, 3
        // pages with an offset of 100 give 3*16384+100 = 49252 bytes.
        if (type >= mftFirstSam && type <= mftLastSam) {
            if (content.size() < kTapeHeaderSize) {
                file.state = dfsFragment;
                return;
            }
            content.erase(content.begin(), content.begin() + kTapeHeaderSize);
            length = static_cast<std::size_t>(file.Info(kSamPagesOffset)) * 16384 +
                     static_cast<std::size_t>(file.InfoWord(kSamOffsetOffset));
            cutTo(length);
        }
    }
}

void ReadEntries(const TMGTimage& image, std::span<const std::uint8_t> directory,
                 Tcommondiskdirectory& into, const std::string& prefix, int depth,
                 TReadBudget& budget) {
    int entries = static_cast<int>(directory.size() / kMgtEntrySize);
    // Every slot starts free, and each entry read then sets its slot. Erased entries stay free,
    // and so do entries skipped once the file budget is spent.
    into.SetSlotCount(entries, dssFree);
    for (int slot = 0; slot < entries; ++slot) {
        auto entry =
            directory.subspan(static_cast<std::size_t>(slot) * kMgtEntrySize, kMgtEntrySize);
        // The low five bits of the first byte hold the file type.
        if ((entry[0] & 0x1F) == mftErased) continue;
        // The post-decrement lets exactly kMaxFilesRead entries through. After that, this level
        // and every level around it return.
        if (budget.filesLeft-- <= 0) return;
        auto file = std::make_unique<TMGTFile>();
        file->SetFromEntry(entry);
        file->pathPrefix = prefix;
        bool subdirectory = file->FileType() == mftSubdirectory;
        std::string path = prefix.empty() ? file->DisplayName() : prefix + "/" + file->DisplayName();
        if (subdirectory) {
            // Its sectors are those of a directory around it, or of an entry read before.
            int taken = FirstSectorOwner(entry, budget);
            // An owned first sector means a loop or a repeat. If the owner is one of the enclosing
            // directories, the entry leads back into itself.
            if (taken != kNoOwner) {
                bool intoItself = std::find(budget.enclosing.begin(), budget.enclosing.end(), taken) !=
                                  budget.enclosing.end();
                NoteLeftOut(budget, path, intoItself);
                into.SetSlotState(slot, dssFragment);
                continue;
            }
        }
        int owner = budget.nextOwner++;
        ReadChain(image, entry, *file, subdirectory, owner, budget);
        // Cutting comes before the recursion, so a sub-directory's entries are parsed from at most
        // capacity*256 bytes.
        CutContent(*file);
        file->content.shrink_to_fit();
        if (subdirectory && depth < kMaxSubdirectoryDepth) {
            file->subdirectory = std::make_unique<TMGTdirectory>();
            // The stack is pushed and popped around the recursion, so it holds exactly the
            // sub-directories on the current path.
            budget.enclosing.push_back(owner);
            ReadEntries(image, file->content, *file->subdirectory, path, depth + 1, budget);
            budget.enclosing.pop_back();
        }
        // The slot's state reflects only this file's own read. Problems inside a nested
        // sub-directory leave it unchanged.
        into.SetSlotState(slot, file->state == dfsComplete ? dssComplete : dssFragment);
        into.Add(std::move(file));
    }
}

// Counts whole sectors for each file and recurses into sub-directories, so nested files add to the
// total.
void SumFiles(const Tcommondiskfiles& files, std::int64_t& total) {
    for (int i = 0; i < files.Count(); ++i) {
        const auto& file = static_cast<const TMGTFile&>(*files.Item(i));
        total += static_cast<std::int64_t>(file.BlockCount()) * kMgtSectorSize;
        if (file.subdirectory) SumFiles(*file.subdirectory, total);
    }
}

} // namespace

std::string MgtFormatText(int layout) {
    switch (layout) {
    case mlMgt:
        return "MGT (double-sided, 80 tracks)";
    case mlImg:
        return "DSK/IMG (double-sided, 80 tracks)";
    default:
        return "Unknown";
    }
}

// The inverse of MgtFormatText: it matches the exact text and returns mlUnknown for anything else.
int MgtLayoutOfText(const std::string& formatText) {
    if (formatText == MgtFormatText(mlMgt)) return mlMgt;
    if (formatText == MgtFormatText(mlImg)) return mlImg;
    return mlUnknown;
}

// Sectors are numbered from 1. For example, track byte 0x83 and sector 5 give side 1 and track 3,
// which is kMgtTracks*kMgtSectors + 3*kMgtSectors + 4.
std::optional<int> MgtLogicalSector(std::uint8_t trackByte, std::uint8_t sector) {
    int track = trackByte & 0x7F;
    int side = (trackByte & kSideBit) ? 1 : 0;
    if (track >= kMgtTracks || sector < 1 || sector > kMgtSectors) return std::nullopt;
    return side * kMgtTracks * kMgtSectors + track * kMgtSectors + sector - 1;
}

// The inverse of MgtLogicalSector for logical numbers in range. It sets the side bit when the
// number lies in the second half.
std::pair<std::uint8_t, std::uint8_t> MgtSectorAddress(int logical) {
    int side = logical / (kMgtTracks * kMgtSectors);
    int track = (logical % (kMgtTracks * kMgtSectors)) / kMgtSectors;
    int sector = logical % kMgtSectors + 1;
    return {static_cast<std::uint8_t>(track | (side ? kSideBit : 0)),
            static_cast<std::uint8_t>(sector)};
}

// IMG keeps logical order, with side 0's tracks first. MGT alternates sides per track, so track t,
// side s, sector n maps to (t*kMgtSides+s)*kMgtSectors+n.
int TMGTimage::UnitOfLogical(int logical) const {
    if (layout == mlImg) return logical;
    int side = logical / (kMgtTracks * kMgtSectors);
    int track = (logical % (kMgtTracks * kMgtSectors)) / kMgtSectors;
    int sector = logical % kMgtSectors;
    return track * kMgtSides * kMgtSectors + side * kMgtSectors + sector;
}

TDiskCode TMGTimage::LoadImage(std::span<const std::uint8_t> bytes) {
    // Longer input is accepted and cut to the image size; shorter input is rejected.
    if (bytes.size() < kMgtImageSize) return TDiskCode::BadImageSize;
    data.assign(bytes.begin(), bytes.begin() + kMgtImageSize);
    // The file list is rebuilt from the new data.
    ReadDirectory();
    return TDiskCode::Ok;
}

TDiskCode TMGTimage::SaveImage(std::vector<std::uint8_t>& out) const {
    if (data.empty()) return TDiskCode::BadImageSize;
    out = data;
    return TDiskCode::Ok;
}

bool TMGTimage::SetImageData(std::span<const std::uint8_t> bytes) {
    // Unlike LoadImage, this needs the exact size and leaves the file list as it is.
    if (bytes.size() != kMgtImageSize) return false;
    data.assign(bytes.begin(), bytes.end());
    return true;
}

std::vector<std::uint8_t> TMGTimage::DirectoryBytes() const {
    std::vector<std::uint8_t> directory;
    if (data.size() < kMgtImageSize) return directory;
    // The directory is the first kMgtDirectorySectors logical sectors, gathered in logical order
    // whatever the layout.
    for (int logical = 0; logical < kMgtDirectorySectors; ++logical) {
        auto offset = static_cast<std::size_t>(BlockOffset(UnitOfLogical(logical)));
        directory.insert(directory.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                         data.begin() + static_cast<std::ptrdiff_t>(offset + kMgtSectorSize));
    }
    return directory;
}

bool TMGTimage::PutDirectoryBytes(std::span<const std::uint8_t> directory) {
    if (directory.size() != static_cast<std::size_t>(kMgtDirectorySize) ||
        data.size() < kMgtImageSize)
        return false;
    // Writes back in the same logical-to-unit order that DirectoryBytes reads, without re-reading
    // files.
    for (int logical = 0; logical < kMgtDirectorySectors; ++logical) {
        auto offset = static_cast<std::size_t>(BlockOffset(UnitOfLogical(logical)));
        std::copy_n(directory.begin() + logical * kMgtSectorSize, kMgtSectorSize,
                    data.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    return true;
}

void TMGTimage::ReadDirectory() {
    ClearFiles();
    std::vector<std::uint8_t> directory = DirectoryBytes();
    // Each read starts with a fresh budget, so no ownership is carried over between reads.
    TReadBudget budget;
    ReadEntries(*this, directory, *this, "", 0, budget);
    readMessage.clear();
    for (const std::string& line : budget.leftOut)
        readMessage += (readMessage.empty() ? "" : "\r\n") + line;
    if (budget.leftOutCount > budget.leftOut.size())
        readMessage += "\r\n... and " + std::to_string(budget.leftOutCount - budget.leftOut.size()) +
                       " more sub-directories left out.";
}

std::int64_t TMGTimage::FilesSize(int) const {
    std::int64_t total = 0;
    SumFiles(*this, total);
    return total;
}

std::vector<std::uint8_t> TMGTimage::GetDirectoryData() const {
    return DirectoryBytes();
}

Tdisksections TMGTimage::DirectorySections() const {
    Tdisksections sections;
    for (int logical = 0; logical < kMgtDirectorySectors; ++logical) {
        // One section for each directory sector, in logical order, each covering one unit.
        int unit = UnitOfLogical(logical);
        sections.push_back({BlockOffset(unit), kMgtSectorSize, unit, 1});
    }
    return sections;
}

bool TMGTimage::GetBlock(int block, std::vector<std::uint8_t>& out) const {
    std::int64_t offset = BlockOffset(block);
    // Rejects a negative block or one whose sector would run past the image capacity.
    if (block < 0 || offset + kMgtSectorSize > Capacity()) return false;
    out.assign(data.begin() + offset, data.begin() + offset + kMgtSectorSize);
    return true;
}

TDirectoryEntryDescription TMGTimage::DescribeEntry(std::span<const std::uint8_t> directory,
                                                    int slot) const {
    TDirectoryEntryDescription description;
    if (slot < 0 || slot >= kMgtDirectoryEntries ||
        directory.size() != static_cast<std::size_t>(kMgtDirectorySize))
        return description;
    auto entry = directory.subspan(static_cast<std::size_t>(slot) * kMgtEntrySize, kMgtEntrySize);
    TMGTFile file;
    file.SetFromEntry(entry);
    std::string name = file.DisplayName() + " (" + MgtFileTypeName(file.FileType()) + ")";
    // Any byte outside printable ASCII becomes '?'.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    std::vector<int> units;
    bool intact = true;
    bool subdirectory = file.FileType() == mftSubdirectory;
    std::set<int> visited;
    std::optional<int> logical =
        MgtLogicalSector(entry[kFirstTrackOffset], entry[kFirstSectorOffset]);
    // Walks the chain like ReadChain, but uses its own visited set and claims nothing. Any stop
    // other than an end link marks it not intact; reaching sectorCount without one does not.
    for (int step = 0; step < file.sectorCount; ++step) {
        if (!logical || *logical < kMgtDirectorySectors || !visited.insert(*logical).second ||
            step >= kMaxChainSectors) {
            intact = false;
            break;
        }
        int unit = UnitOfLogical(*logical);
        std::vector<std::uint8_t> sector;
        if (!GetBlock(unit, sector)) {
            intact = false;
            break;
        }
        units.push_back(unit);
        std::uint8_t track = sector[kMgtSectorData];
        std::uint8_t next = sector[kMgtSectorData + 1];
        if (subdirectory) {
            if (track == 0xFF && next == 0xFF) break;
            logical =
                *logical + 1 < kMgtTotalSectors ? std::optional<int>(*logical + 1) : std::nullopt;
        } else {
            if (track == 0 && next == 0) break;
            logical = MgtLogicalSector(track, next);
        }
    }
    // Sectors the map marks that the chain did not reach.
    std::set<int> listed(units.begin(), units.end());
    // Bit k of the sector map, lowest bit first, stands for logical sector kMgtDirectorySectors+k.
    // Mapped units the chain did not reach are appended after the chain's units.
    for (std::size_t k = 0; k < kMgtSectorMapSize * 8; ++k) {
        if (!(entry[kMgtSectorMapOffset + k / 8] & (1u << (k % 8)))) continue;
        int unit = UnitOfLogical(kMgtDirectorySectors + static_cast<int>(k));
        if (listed.insert(unit).second) units.push_back(unit);
    }
    description.text = name;
    // The text holds the name, then a NUL, then each unit as four little-endian bytes. For
    // example, unit 300 becomes 2C 01 00 00.
    description.text.push_back('\0');
    for (int unit : units)
        for (int b = 0; b < 4; ++b)
            description.text.push_back(
                static_cast<char>((static_cast<std::uint32_t>(unit) >> (8 * b)) & 0xFF));
    // Only a non-erased entry whose walk met no broken link counts as live.
    description.live = file.FileType() != mftErased && intact;
    return description;
}
