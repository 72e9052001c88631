// SPDX-License-Identifier: GPL-3.0-or-later
#include "mgtwriter.h"

#include "binaryarray.h"
#include "diskmessages.h"
#include "mgtheader.h"
#include "mgtimage.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Files whose type HasTapeHeader accepts get the nine bytes that Info returns from index 211
// onward written in front of their content. Those bytes then fill the start of the first sector.
constexpr std::size_t kTapeHeaderOffset = 211;
constexpr std::size_t kTapeHeaderSize = 9;
// Entry byte 0 holds the file type in its low five bits. Bit 6 is set when record[11] is non-zero,
// and bit 7 when record[12] is.
constexpr std::uint8_t kAttribute6 = 0x40;
constexpr std::uint8_t kAttribute7 = 0x80;

bool HasTapeHeader(int type) {
    return type == mftBasic || type == mftNumberArray || type == mftCharArray || type == mftCode ||
           type == mftScreen;
}

// Lowercases byte by byte through unsigned char, so that bytes above 127 reach std::tolower as
// valid values.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives the path as prefix "/" name, or just the name at top level. Lowered, it serves both as the
// disk name and as the key that links files to their sub-directories, so names that differ only in
// case are the same.
std::string FullPath(const TMGTFile& f) {
    return f.pathPrefix.empty() ? f.DisplayName() : f.pathPrefix + "/" + f.DisplayName();
}

class TMgtWriterFormat : public TDiskWriterFormat {
  public:
    explicit TMgtWriterFormat(int layout) : layout_(layout) {}

    // Offers a single blank disk whose geometry is read from a zeroed 819200-byte image of this
    // writer's track order.
    std::vector<TBlankDisk> BlankDisks() const override {
        TMGTimage image;
        image.layout = layout_;
        image.data.assign(kMgtImageSize, 0);
        return {{GeometryOf(image), "+D/DISCiPLE disk (800K)"}};
    }

    bool AcceptsGeometry(const TDiskGeometry& g) const override {
        // Either track order: the order written follows the file type.
        return MgtLayoutOfText(g.formatText) != mlUnknown && g.sides == kMgtSides &&
               g.tracksPerSide == kMgtTracks && g.sectorsPerTrack == kMgtSectors &&
               g.sectorSize == kMgtSectorSize && g.blockSize == kMgtSectorSize;
    }

    bool IsOwnImage(const Tcommondiskimage& image) const override {
        return dynamic_cast<const TMGTimage*>(&image) != nullptr;
    }

    // The geometry and the file are not used; every new image is a zeroed disk in this writer's
    // track order. ReadDirectory runs so the empty disk's slot states are known before LayOut asks
    // for them.
    std::unique_ptr<Tcommondiskimage> NewBlankImage(const TDiskGeometry&,
                                                    const TSpectrumFile&) const override {
        auto image = std::make_unique<TMGTimage>();
        image->layout = layout_;
        image->data.assign(kMgtImageSize, 0);
        image->ReadDirectory();
        return image;
    }

    bool IsHeaderType(int type) const override { return IsMgtHeaderType(type); }

    TDiskCode CollectFile(const TSpectrumFile& file, int headerIndex, Tcollectedfilelist& files,
                          int& nextIndex) const override {
        // The collected file joins the list only when CollectMgtFile returns Ok; otherwise it is
        // dropped and the code goes back to the caller.
        auto collected = std::make_unique<TMGTFile>();
        TDiskCode code = CollectMgtFile(file, headerIndex, *collected, nextIndex);
        if (code == TDiskCode::Ok) files.Add(std::move(collected));
        return code;
    }

    std::string DiskNameOf(const Tcommondiskfile& file) const override {
        return Lower(FullPath(static_cast<const TMGTFile&>(file)));
    }

    TLayoutResult LayOut(Tcommondiskimage& image, const Tcollectedfilelist& files) const override;

  private:
    int layout_;
};

// One file as laid out. logical lists its sectors in chain order, children holds indexes into the
// placed list of the files inside a sub-directory, and depth is the number of '/' in the path
// prefix plus one, or 0 at top level.
struct TPlaced {
    TMGTFile file;
    std::vector<int> logical; // its sectors
    std::vector<std::size_t> children;
    int depth = 0;
};

// The sector map has one bit per sector, counted from logical sector 40, the first after the
// directory: bit k goes in byte 15 + k/8 at bit k%8. For example, logical 57 gives k = 17, so byte
// 17, bit 1. Recursing into the children makes a sub-directory's entry also mark the sectors of
// everything beneath it.
void SetMapBits(std::span<std::uint8_t> entry, const std::vector<TPlaced>& placed,
                std::size_t index) {
    for (int logical : placed[index].logical) {
        int k = logical - kMgtDirectorySectors;
        if (k >= 0 && static_cast<std::size_t>(k) < kMgtSectorMapSize * 8)
            entry[kMgtSectorMapOffset + static_cast<std::size_t>(k) / 8] |=
                static_cast<std::uint8_t>(1u << (k % 8));
    }
    for (std::size_t child : placed[index].children)
        SetMapBits(entry, placed, child);
}

// Needs at least one sector in p.logical because front() is read; LayOut always places a file in
// one or more sectors. Bytes 11 and 12 hold the sector count high byte first, so 300 sectors are
// written as 0x01, 0x2C. Bytes 13 and 14 hold the first sector's chain address.
void BuildEntry(std::span<std::uint8_t> entry, const std::vector<TPlaced>& placed,
                std::size_t index) {
    const TPlaced& p = placed[index];
    const TMGTFile& f = p.file;
    std::fill(entry.begin(), entry.end(), 0);
    entry[0] = static_cast<std::uint8_t>((f.FileType() & 0x1F) | (f.record[11] ? kAttribute6 : 0) |
                                         (f.record[12] ? kAttribute7 : 0));
    std::copy_n(f.record.begin(), kMgtNameSize, entry.begin() + 1);
    auto count = p.logical.size();
    entry[11] = static_cast<std::uint8_t>(count >> 8);
    entry[12] = static_cast<std::uint8_t>(count & 0xFF);
    auto [track, sector] = MgtSectorAddress(p.logical.front());
    entry[13] = track;
    entry[14] = sector;
    SetMapBits(entry, placed, index);
    std::copy_n(f.record.begin() + kMgtRecordInfo, kMgtInfoSize, entry.begin() + kMgtInfoOffset);
    entry[254] = f.record[57];
    entry[255] = f.record[58];
}

// Writes bytes into the file's sectors, each ending with its link.
void WriteSectors(std::vector<std::uint8_t>& data, const TMGTimage& image,
                  std::span<const std::uint8_t> bytes, const std::vector<int>& logical,
                  bool subdirectory) {
    // A file sector carries kMgtSectorData bytes of content before its two link bytes. A
    // sub-directory's content is copied in full 512-byte steps, and the two bytes at
    // kMgtSectorData are then set to 0xFF 0xFF in the last sector and to 0 in the others.
    std::size_t per = subdirectory ? kMgtSectorSize : kMgtSectorData;
    for (std::size_t n = 0; n < logical.size(); ++n) {
        // UnitOfLogical maps the logical sector to its place in the image, so the same chain is
        // written in MGT or IMG order depending on the image's layout.
        auto offset = static_cast<std::size_t>(image.BlockOffset(image.UnitOfLogical(logical[n])));
        auto sector = std::span<std::uint8_t>(data).subspan(offset, kMgtSectorSize);
        std::fill(sector.begin(), sector.end(), 0);
        std::size_t from = n * per;
        if (from < bytes.size())
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                        std::min(per, bytes.size() - from), sector.begin());
        bool last = n + 1 == logical.size();
        if (subdirectory) {
            sector[kMgtSectorData] = last ? 0xFF : 0;
            sector[kMgtSectorData + 1] = last ? 0xFF : 0;
        } else if (last) {
            sector[kMgtSectorData] = 0;
            sector[kMgtSectorData + 1] = 0;
        } else {
            auto [track, next] = MgtSectorAddress(logical[n + 1]);
            sector[kMgtSectorData] = track;
            sector[kMgtSectorData + 1] = next;
        }
    }
}

TLayoutResult TMgtWriterFormat::LayOut(Tcommondiskimage& base,
                                       const Tcollectedfilelist& files) const {
    auto& image = static_cast<TMGTimage&>(base);
    if (image.data.size() != kMgtImageSize) return {TDiskCode::BadImageSize};
    // The scratch target is used only to find where each logical sector lives in the new track
    // order. Every one of the 1600 sectors is copied from its old position to that new one.
    if (image.layout != layout_) {
        // A kept disk of the other track order: the same sectors, moved.
        std::vector<std::uint8_t> moved(kMgtImageSize, 0);
        TMGTimage target;
        target.layout = layout_;
        for (int logical = 0; logical < kMgtTotalSectors; ++logical)
            std::copy_n(image.data.begin() + image.BlockOffset(image.UnitOfLogical(logical)),
                        kMgtSectorSize,
                        moved.begin() + target.BlockOffset(target.UnitOfLogical(logical)));
        image.data = std::move(moved);
        image.layout = layout_;
    }
    // Sectors are written into this copy. The image receives them only at the end, so an error
    // return leaves the image data as it was after any track-order conversion.
    std::vector<std::uint8_t> data = image.GetImageData();

    std::vector<TPlaced> placed;
    // One bit per logical sector. Only the 40 directory sectors are marked at the start.
    TBinaryArray used(0, kMgtTotalSectors - 1);
    for (int s = 0; s < kMgtDirectorySectors; ++s)
        used.Set(s, true);
    // A file that does not fit is recorded here and the loop goes on. The last such failure, with
    // the free bytes and the bytes needed, is returned once every file has been tried.
    TLayoutResult noSpace;
    for (int i = 0; i < files.Count(); ++i) {
        TPlaced p;
        p.file = static_cast<const TMGTFile&>(*files.Item(i));
        // The parsed sub-directory tree is dropped. The sub-directory's content is rebuilt below
        // from the files placed under it.
        p.file.subdirectory.reset();
        bool subdirectory = p.file.FileType() == mftSubdirectory;
        std::vector<std::uint8_t> bytes;
        if (HasTapeHeader(p.file.FileType()))
            for (std::size_t b = 0; b < kTapeHeaderSize; ++b)
                bytes.push_back(p.file.Info(kTapeHeaderOffset + b));
        bytes.insert(bytes.end(), p.file.content.begin(), p.file.content.end());
        std::size_t per = subdirectory ? kMgtSectorSize : kMgtSectorData;
        // Rounds up and never goes below one sector. A 2560-byte sub-directory at 512 bytes per
        // sector needs 5 sectors; empty content still takes 1.
        int needed = std::max(1, static_cast<int>((bytes.size() + per - 1) / per));
        // First fit: each file gets the lowest run of consecutive free sectors, so its chain is
        // contiguous.
        std::optional<int> start = used.FindRun(false, needed, 0);
        if (!start) {
            noSpace = {TDiskCode::NoFreeSpace,
                       static_cast<long long>(used.CountBits(false)) * kMgtSectorSize,
                       static_cast<long long>(needed) * kMgtSectorSize};
            continue;
        }
        for (int n = 0; n < needed; ++n) {
            used.Set(*start + n, true);
            p.logical.push_back(*start + n);
            p.file.SetBlock(n, image.UnitOfLogical(*start + n));
        }
        WriteSectors(data, image, bytes, p.logical, subdirectory);
        placed.push_back(std::move(p));
    }
    if (noSpace.code != TDiskCode::Ok) return noSpace;

    // Files join the sub-directories their path names.
    std::map<std::string, std::size_t> directories;
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (placed[i].file.FileType() == mftSubdirectory)
            directories[Lower(FullPath(placed[i].file))] = i;
    // Files with an empty prefix go into the main directory. Any other file joins the
    // sub-directory whose lowered full path equals its lowered prefix, and a prefix with no such
    // sub-directory fails the whole layout. The prefix "a/b" gives a depth of 2.
    std::vector<std::size_t> top;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const std::string& prefix = placed[i].file.pathPrefix;
        if (prefix.empty()) {
            top.push_back(i);
            continue;
        }
        auto found = directories.find(Lower(prefix));
        if (found == directories.end()) return {TDiskCode::MissingSubdirectory};
        placed[found->second].children.push_back(i);
        placed[i].depth = static_cast<int>(std::count(prefix.begin(), prefix.end(), '/')) + 1;
    }

    // Sub-directories, the innermost first, get directories of their files.
    std::vector<std::size_t> order;
    for (const auto& [path, index] : directories)
        order.push_back(index);
    // Sorted from deepest to shallowest. Sub-directories of equal depth have no fixed order, since
    // std::sort is not stable.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return placed[a].depth > placed[b].depth; });
    for (std::size_t index : order) {
        TPlaced& dir = placed[index];
        std::size_t size = dir.file.content.size();
        // Each 256-byte entry is one slot, so a 2560-byte sub-directory holds 10 files and an
        // eleventh child gives NoFreeSlots.
        std::size_t slots = size / kMgtEntrySize;
        if (dir.children.size() > slots)
            return {TDiskCode::NoFreeSlots, static_cast<long long>(slots),
                    static_cast<long long>(dir.children.size())};
        std::vector<std::uint8_t> directory(size, 0);
        for (std::size_t c = 0; c < dir.children.size(); ++c)
            BuildEntry(std::span(directory).subspan(c * kMgtEntrySize, kMgtEntrySize), placed,
                       dir.children[c]);
        std::size_t sectors = (size + kMgtSectorSize - 1) / kMgtSectorSize;
        // The rebuilt directory must fill exactly the sectors already placed for it. Empty content
        // gives 0 sectors against the 1 that was placed, so it fails here.
        if (size % kMgtEntrySize != 0 || sectors != std::max<std::size_t>(1, dir.logical.size()) ||
            dir.logical.size() != sectors)
            return {TDiskCode::BadSubdirectorySize};
        // The new entries go back over the same sectors the sub-directory was given in the placing
        // loop.
        dir.file.content = directory;
        WriteSectors(data, image, directory, dir.logical, true);
    }

    // The main directory: live slots are erased, then refilled in list order.
    std::vector<std::uint8_t> directory = image.DirectoryBytes();
    // Slots whose state lies from dssComplete through dssFree can be reused. There must be at
    // least as many of them as top-level files.
    int available = 0;
    for (int slot = 0; slot < kMgtDirectoryEntries; ++slot)
        if (image.SlotState(slot) >= dssComplete && image.SlotState(slot) <= dssFree) ++available;
    if (available < static_cast<int>(top.size()))
        return {TDiskCode::NoFreeSlots, available, static_cast<long long>(top.size())};
    std::vector<bool> freeSlot(kMgtDirectoryEntries, false);
    for (int slot = 0; slot < kMgtDirectoryEntries; ++slot) {
        std::uint8_t state = image.SlotState(slot);
        // Live entries are cleared by zeroing their type byte. Slots in the other states keep
        // their bytes.
        if (state == dssComplete || state == dssFragment)
            directory[static_cast<std::size_t>(slot) * kMgtEntrySize] = 0;
        freeSlot[static_cast<std::size_t>(slot)] = state >= dssComplete && state <= dssFree;
    }
    std::size_t next = 0;
    // Top-level files fill the reusable slots in slot order, following the order of the file list.
    for (std::size_t index : top) {
        while (next < freeSlot.size() && !freeSlot[next])
            ++next;
        // available counted the same slots as freeSlot, so this return only guards against the two
        // counts disagreeing.
        if (next >= freeSlot.size()) return {TDiskCode::InternalError};
        BuildEntry(std::span(directory).subspan(next * kMgtEntrySize, kMgtEntrySize), placed,
                   index);
        ++next;
    }
    // The data copy still holds the old directory sectors, so it must go in first.
    // PutDirectoryBytes then writes the new directory over them; in the other order the new
    // directory would be lost.
    if (!image.SetImageData(data) || !image.PutDirectoryBytes(directory))
        return {TDiskCode::BadDirectorySize};
    // Rereads the directory so the image's file list matches what was written.
    image.ReadDirectory();
    return {};
}

} // namespace

// Runs the shared disk writer with MGT handlers that write the given track order.
TDiskWriteOutcome WriteMgtImage(const TSpectrumFile& file, int layout, TPrompt* prompt) {
    TMgtWriterFormat format(layout);
    return RunDiskWriter(file, format, prompt);
}

// MGT files keep the tracks of both sides in turn.
TFormatResult WriteMgtFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request) {
    return DiskWriteResult(WriteMgtImage(file, mlMgt, request.prompt), out);
}

// IMG files keep all of side 0 first.
TFormatResult WriteImgFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request) {
    return DiskWriteResult(WriteMgtImage(file, mlImg, request.prompt), out);
}
