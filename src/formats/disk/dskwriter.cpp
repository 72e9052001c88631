// SPDX-License-Identifier: GPL-3.0-or-later
#include "dskwriter.h"

#include "binaryarray.h"
#include "diskgeometry.h"
#include "diskmessages.h"
#include "dskdirectory.h"
#include "dskfile.h"
#include "dskimage.h"
#include "plus3dosheader.h"

#include <algorithm>
#include <set>

namespace {

constexpr int kMaxTrackTable = 204;
constexpr int kMaxSectorsPerTrack = 29;
constexpr int kMaxDirectoryBlocks = 16; // the allocation bits of the directory
// What a blank disk may be formatted with: the sizes a +3 format record can state.
constexpr int kMinSectorSize = 128;
constexpr int kMaxSectorSize = 512;
constexpr int kMinBlockSize = 1024;
constexpr int kMaxBlockSize = 2048;
constexpr int kSectorIdLimit = 256; // sector IDs are single bytes

int VariantOfBlocks(const TSpectrumFile& file) {
    int variant = dvExtended;
    for (int i = 0; i < file.Count(); ++i) {
        if (file.GetBlockType(i) != btFileType) continue;
        TBlockValuesResult values = file.GetBlockValues(i);
        if (!values.ok || values.values.empty()) continue;
        if (values.values[0] == DSKVariantText(dvStandard)) variant = dvStandard;
        if (values.values[0] == DSKVariantText(dvExtended)) variant = dvExtended;
    }
    return variant;
}

bool IsPowerOfTwoIn(int value, int low, int high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

std::size_t BlocksFor(std::size_t length, int blockSize) {
    return (length + static_cast<std::size_t>(blockSize) - 1) / static_cast<std::size_t>(blockSize);
}

// A file on the image whose units can hold the collected file unchanged:
// the same bytes in the same records and the same number of units.
bool CanTakeOver(const Tcommondiskfile& onDisk, const Tcommondiskfile& collected, int blockSize) {
    const TDiskBytes& kept = onDisk.content;
    const TDiskBytes& wanted = collected.content;
    return onDisk.state == dfsComplete && wanted.size() <= kept.size() &&
           kept.size() - wanted.size() < static_cast<std::size_t>(kRecordBytes) &&
           std::equal(wanted.begin(), wanted.end(), kept.begin()) &&
           static_cast<std::size_t>(onDisk.BlockCount()) == BlocksFor(wanted.size(), blockSize);
}

// A blank disk of a geometry in a container variant; nullptr when the
// geometry is none a +3 format record can state.
std::unique_ptr<TDSKImage> BlankImage(const TDiskGeometry& g, int variant) {
    TDSKFormatSpecification format = FormatSpecificationFor(FormatTypeOfText(g.formatText));
    if (g.sides < 1 || g.sides > 2 || g.tracksPerSide < 1 ||
        g.tracksPerSide > kMaxTrackTable / g.sides || g.sectorsPerTrack < 1 ||
        g.sectorsPerTrack > kMaxSectorsPerTrack ||
        !IsPowerOfTwoIn(g.sectorSize, kMinSectorSize, kMaxSectorSize) ||
        !IsPowerOfTwoIn(g.blockSize, kMinBlockSize, kMaxBlockSize) ||
        g.directorySize % g.blockSize != 0 || g.directorySize / g.blockSize > kMaxDirectoryBlocks ||
        g.reservedTracks >= g.tracksPerSide * g.sides ||
        format.firstSectorId + g.sectorsPerTrack > kSectorIdLimit)
        return nullptr;
    format.sidedness = g.sides == 2 ? dsdAlternate : dsdSingle;
    format.tracksPerSide = g.tracksPerSide;
    format.sectorsPerTrack = g.sectorsPerTrack;
    format.sectorSize = g.sectorSize;
    format.blockSize = g.blockSize;
    format.reservedTracks = g.reservedTracks;
    format.directoryBlocks = g.directorySize / g.blockSize;
    auto image = std::make_unique<TDSKImage>();
    image->disk = FormatDisk(format);
    image->specification = SpecificationOf(format);
    image->variant = variant;
    image->changed = true;
    image->ReadDirectory();
    return image;
}

// Whether an entry may stay as it is: the file kept its units, name,
// user area and attributes.
bool SameEntryOwner(const TDSKFile& onDisk, const TDSKFile& collected) {
    return onDisk.user == collected.user && onDisk.name == collected.name &&
           onDisk.readOnly == collected.readOnly && onDisk.system == collected.system &&
           onDisk.archive == collected.archive && !onDisk.slots.empty();
}

TDiskGeometry BlankGeometryOf(int formatType) {
    TDSKFormatSpecification format = FormatSpecificationFor(formatType);
    TDiskGeometry g;
    g.formatText = FormatTypeText(formatType);
    g.sides = format.Sides();
    g.tracksPerSide = format.tracksPerSide;
    g.sectorsPerTrack = format.sectorsPerTrack;
    g.sectorSize = format.sectorSize;
    g.blockSize = format.blockSize;
    g.reservedTracks = format.reservedTracks;
    g.directorySize = format.directoryBlocks * format.blockSize;
    return g;
}

class TDSKWriterFormat : public TDiskWriterFormat {
  public:
    explicit TDSKWriterFormat(int variant) : variant_(variant) {}

    std::vector<TBlankDisk> BlankDisks() const override {
        return {{BlankGeometryOf(dftPlus3Single), "+3 disk (180K, single-sided)"},
                {BlankGeometryOf(dftPlus3Double), "+3 disk (720K, double-sided)"}};
    }

    bool AcceptsGeometry(const TDiskGeometry& g) const override {
        int type = FormatTypeOfText(g.formatText);
        return type >= dftPlus3Single && type <= dftPlus3Assumed && g.directorySize % 32 == 0 &&
               g.reservedSize >= 0 && g.reservedTracks >= 0;
    }

    bool IsOwnImage(const Tcommondiskimage& image) const override {
        return dynamic_cast<const TDSKImage*>(&image) != nullptr;
    }

    std::unique_ptr<Tcommondiskimage> NewBlankImage(const TDiskGeometry& g,
                                                    const TSpectrumFile&) const override {
        return BlankImage(g, variant_);
    }

    bool IsHeaderType(int type) const override { return IsPlus3dosHeaderType(type); }

    TDiskCode CollectFile(const TSpectrumFile& file, int headerIndex, Tcollectedfilelist& files,
                          int& nextIndex) const override {
        auto collected = std::make_unique<TDSKFile>();
        TDiskCode code = CollectPlus3dosFile(file, headerIndex, *collected, nextIndex);
        if (code == TDiskCode::Ok) files.Add(std::move(collected));
        return code;
    }

    std::string DiskNameOf(const Tcommondiskfile& file) const override {
        const auto& dskFile = static_cast<const TDSKFile&>(file);
        return std::to_string(dskFile.user) + ":" + dskFile.name;
    }

    TLayoutResult LayOut(Tcommondiskimage& image, const Tcollectedfilelist& files) const override;

  private:
    int variant_;
};

// A damaged image is no template: the files go on a blank disk of its shape,
// so that a save rescues what could be read instead of refusing the image.
bool ReplaceDamagedImage(TDSKImage& image, int variant) {
    if (!image.Damaged()) return true;
    std::unique_ptr<TDSKImage> blank = BlankImage(GeometryOf(image), variant);
    // No blank disk has that shape: a container that holds together is
    // still written, around the files that lost units.
    if (!blank) return !image.corrupt;
    image.disk = std::move(blank->disk);
    image.specification = blank->specification;
    image.creator = blank->creator;
    image.corrupt = false;
    image.changed = true;
    image.ReadDirectory();
    return true;
}

TLayoutResult TDSKWriterFormat::LayOut(Tcommondiskimage& base,
                                       const Tcollectedfilelist& files) const {
    auto& image = static_cast<TDSKImage&>(base);
    if (!ReplaceDamagedImage(image, variant_)) return {TDiskCode::CorruptImage};
    image.variant = variant_;
    TDSKDirectoryLayout layout = image.DirectoryLayout();
    std::vector<std::uint8_t> data = image.GetImageData();
    auto dataStart = static_cast<std::size_t>(image.ReservedSize(rskShown));
    auto blockSize = static_cast<std::size_t>(layout.blockSize);
    if (layout.dataBlocks <= layout.directoryBlocks) return {TDiskCode::InternalError};
    std::span<std::uint8_t> directory =
        std::span(data).subspan(dataStart, static_cast<std::size_t>(image.DirectorySize()));
    int slots = static_cast<int>(directory.size() / kDirectoryEntrySize);
    auto entryAt = [&](int slot) {
        return directory.subspan(static_cast<std::size_t>(slot) * kDirectoryEntrySize,
                                 kDirectoryEntrySize);
    };

    TBinaryArray used(0, layout.dataBlocks - 1);
    for (int block = 0; block < layout.directoryBlocks; ++block)
        used.Set(block, true);
    // Entries this writer leaves in place keep their units.
    constexpr std::uint8_t kLastUserLike = 0x1F;
    for (int slot = 0; slot < slots; ++slot) {
        auto entry = entryAt(slot);
        if (image.SlotState(slot) != dssNotUsed || IsSpecificationSlot(directory, slot) ||
            entry[0] > kLastUserLike)
            continue;
        for (int block : DecodeEntry(entry, layout).blocks)
            used.Set(block, true);
    }

    // Unchanged files first, each file on the image taken over at most once,
    // so that new files never land in their units. One that also kept its
    // name, user area and attributes keeps its directory entries as they are.
    std::vector<std::vector<int>> placement(static_cast<std::size_t>(files.Count()));
    std::vector<bool> placed(placement.size(), false);
    // The slots of the file on the image whose entries a file keeps, if any.
    std::vector<const std::vector<int>*> keptSlots(placement.size(), nullptr);
    std::vector<bool> taken(static_cast<std::size_t>(image.Count()), false);
    for (int i = 0; i < files.Count(); ++i) {
        const auto& collected = static_cast<const TDSKFile&>(*files.Item(i));
        for (int j = 0; j < image.Count(); ++j) {
            const auto& onDisk = static_cast<const TDSKFile&>(*image.Item(j));
            if (taken[static_cast<std::size_t>(j)] ||
                !CanTakeOver(onDisk, collected, layout.blockSize))
                continue;
            const std::vector<int>& blocks = onDisk.Blocks();
            bool free = std::all_of(blocks.begin(), blocks.end(), [&](int block) {
                return used.Contains(block) && !used.Test(block);
            });
            if (!free || std::set<int>(blocks.begin(), blocks.end()).size() != blocks.size())
                continue;
            for (int block : blocks)
                used.Set(block, true);
            taken[static_cast<std::size_t>(j)] = true;
            placed[static_cast<std::size_t>(i)] = true;
            placement[static_cast<std::size_t>(i)] = blocks;
            bool keep = SameEntryOwner(onDisk, collected) &&
                        std::all_of(onDisk.slots.begin(), onDisk.slots.end(),
                                    [&](int slot) { return slot >= 0 && slot < slots; });
            if (keep) keptSlots[static_cast<std::size_t>(i)] = &onDisk.slots;
            break;
        }
    }
    for (int i = 0; i < files.Count(); ++i) {
        if (placed[static_cast<std::size_t>(i)]) continue;
        const TDiskBytes& content = files.Item(i)->content;
        std::size_t needed = BlocksFor(content.size(), layout.blockSize);
        auto freeBlocks = static_cast<std::size_t>(used.CountBits(false));
        if (freeBlocks < needed)
            return {TDiskCode::NoFreeSpace, static_cast<long long>(freeBlocks * blockSize),
                    static_cast<long long>(needed * blockSize)};
        std::vector<int>& blocks = placement[static_cast<std::size_t>(i)];
        for (std::size_t n = 0; n < needed; ++n) {
            int block = *used.FindFirst(false);
            used.Set(block, true);
            blocks.push_back(block);
            std::size_t from = n * blockSize;
            std::size_t count = std::min(blockSize, content.size() - from);
            std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(from), count,
                        data.begin() +
                            static_cast<std::ptrdiff_t>(
                                dataStart + static_cast<std::size_t>(block) * blockSize));
        }
    }

    // Every file's entries: those read, byte for byte, for a file that kept
    // them; new ones for the others.
    const std::vector<std::uint8_t> original(directory.begin(), directory.end());
    std::vector<std::vector<TDirectoryEntry>> entries(placement.size());
    for (std::size_t i = 0; i < placement.size(); ++i) {
        const auto& file = static_cast<const TDSKFile&>(*files.Item(static_cast<int>(i)));
        if (keptSlots[i]) {
            for (int at : *keptSlots[i]) {
                TDirectoryEntry entry;
                std::copy_n(original.begin() + static_cast<std::ptrdiff_t>(at) *
                                                   static_cast<std::ptrdiff_t>(kDirectoryEntrySize),
                            kDirectoryEntrySize, entry.begin());
                entries[i].push_back(entry);
            }
        } else {
            entries[i] = EncodeFileEntries(file, placement[i], file.content.size(),
                                           !Plus3dosHeaderGivesLength(file.content), layout);
        }
    }

    int available = 0;
    for (int slot = 0; slot < slots; ++slot)
        if (image.SlotState(slot) != dssNotUsed) ++available;
    int needed = 0;
    for (const auto& fileEntries : entries)
        needed += static_cast<int>(fileEntries.size());
    if (available < needed) return {TDiskCode::NoFreeSlots, available, needed};

    // The entries go into the slots in list order, so that the disk lists
    // the files as the list does. A file that kept its entries keeps their
    // slots too where that order allows, so that a disk saved unchanged has
    // the directory it had; when that leaves too few slots, all are packed.
    auto place = [&](bool inPlace) {
        std::vector<bool> filled(static_cast<std::size_t>(slots), false);
        for (int slot = 0; slot < slots; ++slot)
            if (image.SlotState(slot) == dssComplete || image.SlotState(slot) == dssFragment)
                entryAt(slot)[0] = kFreeUser;
        auto open = [&](int slot) {
            return image.SlotState(slot) != dssNotUsed && !filled[static_cast<std::size_t>(slot)];
        };
        int cursor = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::vector<int>* own = keptSlots[i];
            bool stays = inPlace && own && std::all_of(own->begin(), own->end(), [&](int at) {
                             return at >= cursor && open(at);
                         });
            for (std::size_t e = 0; e < entries[i].size(); ++e) {
                int at = stays ? (*own)[e] : cursor;
                while (!stays && at < slots && !open(at))
                    ++at;
                if (at >= slots) return false;
                std::copy(entries[i][e].begin(), entries[i][e].end(), entryAt(at).begin());
                filled[static_cast<std::size_t>(at)] = true;
                cursor = std::max(cursor, at + 1);
            }
        }
        return true;
    };
    if (!place(true) && !place(false)) return {TDiskCode::InternalError};
    if (!image.SetImageData(data)) return {TDiskCode::InternalError};
    image.ReadDirectory();
    return {};
}

} // namespace

TDiskWriteOutcome WriteDskImage(const TSpectrumFile& file, TPrompt* prompt) {
    TDSKWriterFormat format(VariantOfBlocks(file));
    return RunDiskWriter(file, format, prompt);
}

TDiskWriteOutcome SaveDskImage(TSpectrumFile& file, TPrompt* prompt) {
    TDiskWriteOutcome outcome = WriteDskImage(file, prompt);
    if (outcome.code == TDiskCode::Ok && outcome.image) file.SetDiskImage(outcome.image->Clone());
    return outcome;
}

TFormatResult WriteDskFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request) {
    return DiskWriteResult(WriteDskImage(file, request.prompt), out);
}
