// SPDX-License-Identifier: GPL-3.0-or-later
#include "trdwriter.h"

#include "binaryarray.h"
#include "diskmessages.h"
#include "trdimage.h"
#include "trdosheader.h"

#include <algorithm>
#include <string_view>

namespace {

// kSclSignature opens every SCL archive written here. kSclMaxEntries is the most parts the
// one-byte count after it can hold, and kBlankLabel labels blank disks that have no label of their
// own.
constexpr std::string_view kSclSignature = "SINCLAIR";
constexpr std::int64_t kArchiveJoinedLimit = 651264; // the file area of the largest disk
constexpr int kSclMaxEntries = 255;
constexpr const char* kBlankLabel = "LOOMWRKS";
constexpr int kDoubleSided80Tracks = 0x16; // the disk type byte of the system sector

// Serves as the TR-DOS side of the shared disk writer. It offers and accepts TRD geometries, makes
// blank TRD images, collects each header and body into a TTRDFile and lays the collected files out
// on the image. maxJoined_ bounds a joined "#" file while collecting.
class TTrDosWriterFormat : public TDiskWriterFormat {
  public:
    explicit TTrDosWriterFormat(std::int64_t maxJoinedLength) : maxJoined_(maxJoinedLength) {}

    // Offers one blank disk, built from the system sector's disk type byte so that its geometry is
    // the one a blank image of that type has.
    std::vector<TBlankDisk> BlankDisks() const override {
        auto image = TTRDimage::Blank(TrdKindOfType(kDoubleSided80Tracks), kBlankLabel);
        return {{GeometryOf(*image), "TR-DOS disk (640K, 80 tracks, double-sided)"}};
    }

    // A geometry is accepted only when its format text, sides and tracks name a TRD kind and its
    // sectors per track, sector size and block size are those of TR-DOS.
    bool AcceptsGeometry(const TDiskGeometry& g) const override {
        return TrdKindOfGeometry(g.formatText, g.sides, g.tracksPerSide).kind != 0 &&
               g.sectorsPerTrack == kTrdSectorsPerTrack && g.sectorSize == kTrDosSectorSize &&
               g.blockSize == kTrDosSectorSize;
    }

    bool IsOwnImage(const Tcommondiskimage& image) const override {
        return dynamic_cast<const TTRDimage*>(&image) != nullptr;
    }

    // Returns no image when the geometry names no TRD kind; the file list is not looked at.
    std::unique_ptr<Tcommondiskimage> NewBlankImage(const TDiskGeometry& g,
                                                    const TSpectrumFile&) const override {
        TTrdKind kind = TrdKindOfGeometry(g.formatText, g.sides, g.tracksPerSide);
        if (kind.kind == 0) return nullptr;
        return TTRDimage::Blank(kind, kBlankLabel);
    }

    bool IsHeaderType(int type) const override { return IsTrDosHeaderType(type); }

    // The collected file joins the list only on success; on any other code it is dropped and the
    // code passed on.
    TDiskCode CollectFile(const TSpectrumFile& file, int headerIndex, Tcollectedfilelist& files,
                          int& nextIndex) const override {
        auto collected = std::make_unique<TTRDFile>();
        TDiskCode code = CollectTrDosFile(file, headerIndex, *collected, nextIndex, maxJoined_);
        if (code == TDiskCode::Ok) files.Add(std::move(collected));
        return code;
    }

    // Assumes the file came from CollectFile, which only adds TTRDFile objects.
    std::string DiskNameOf(const Tcommondiskfile& file) const override {
        return TrDosDiskName(static_cast<const TTRDFile&>(file));
    }

    TLayoutResult LayOut(Tcommondiskimage& image, const Tcollectedfilelist& files) const override;

  private:
    std::int64_t maxJoined_;
};

// The parts of every file, refused when one needs more sectors than its
// one-byte count can say.
TDiskCode PartsOf(const Tcollectedfilelist& files, std::vector<std::vector<TTRDFile::TPart>>& parts,
                  int& entries) {
    // parts gains one list per file in list order and is not cleared first. entries counts every
    // part of every file, since each needs a catalogue entry. When a part is refused, the lists
    // gathered so far stay in parts.
    entries = 0;
    for (int i = 0; i < files.Count(); ++i) {
        parts.push_back(static_cast<const TTRDFile&>(*files.Item(i)).Parts());
        for (const auto& part : parts.back()) {
            if (TrDosSectorsFor(part.bytes.size()) > kTrDosMaxSectorCount)
                return TDiskCode::BadFileLength;
            ++entries;
        }
    }
    return TDiskCode::Ok;
}

// Rewrites the image. Each file's parts go into one run of free sectors, first fit from the disk's
// start. The catalogue and system sector are then rebuilt from the parts and their sectors, and
// the image reads its directory back.
TLayoutResult TTrDosWriterFormat::LayOut(Tcommondiskimage& base,
                                         const Tcollectedfilelist& files) const {
    auto& image = static_cast<TTRDimage&>(base);
    // A damaged image is no template: the files go on a blank disk of its
    // kind, so that a save rescues what could be read.
    if (image.Damaged()) {
        std::string label = image.Label();
        auto blank = TTRDimage::Blank(image.Kind(), label.empty() ? kBlankLabel : label);
        if (!image.SetImageData(blank->data)) return {TDiskCode::InternalError};
    }
    std::vector<std::uint8_t> data = image.GetImageData();
    int total = static_cast<int>(data.size() / kTrDosSectorSize);
    std::vector<std::vector<TTRDFile::TPart>> parts;
    int entries = 0;
    if (TDiskCode code = PartsOf(files, parts, entries); code != TDiskCode::Ok) return {code};

    // The first kTrdSectorsPerTrack sectors are reserved, so files begin on track 1; the catalogue
    // is written from the image's first byte.
    TBinaryArray used(0, total - 1);
    for (int sector = 0; sector < kTrdSectorsPerTrack; ++sector)
        used.Set(sector, true);
    std::vector<int> firstSectors;
    // end is the sector after the highest one filled. firstFree is searched from there, so a gap
    // left below it is not counted as free.
    int end = kTrdSectorsPerTrack;
    for (const auto& fileParts : parts) {
        int needed = 0;
        for (const auto& part : fileParts)
            needed += TrDosSectorsFor(part.bytes.size());
        // A file with no sectors takes end as its start and marks nothing. Otherwise it takes the
        // first run of needed free sectors. When no run is long enough, the error carries the free
        // bytes and the bytes needed.
        std::optional<int> start =
            needed == 0 ? std::optional<int>(end) : used.FindRun(false, needed, 0);
        if (!start)
            return {TDiskCode::NoFreeSpace,
                    static_cast<long long>(used.CountBits(false)) * kTrDosSectorSize,
                    static_cast<long long>(needed) * kTrDosSectorSize};
        // A file's parts lie back to back in its run. Each part's first sector is recorded in
        // catalogue order for the entries below.
        int sector = *start;
        for (const auto& part : fileParts) {
            firstSectors.push_back(sector);
            std::copy(part.bytes.begin(), part.bytes.end(),
                      data.begin() + static_cast<std::ptrdiff_t>(sector) * kTrDosSectorSize);
            int count = TrDosSectorsFor(part.bytes.size());
            for (int n = 0; n < count; ++n)
                used.Set(sector + n, true);
            sector += count;
        }
        end = std::max(end, sector);
    }
    // With nothing free at or after end, firstFree is total, giving zero free sectors.
    int firstFree = used.FindFirst(false, end).value_or(total);

    // Too many parts is found only after placing, but the image is untouched until SetImageData.
    if (entries > kTrdCatalogueEntries)
        return {TDiskCode::NoFreeSlots, kTrdCatalogueEntries, entries};
    // The whole catalogue is zeroed so entries of files no longer on the disk disappear.
    std::fill_n(data.begin(), kTrdCatalogueEntries * kTrdCatalogueEntrySize, 0);
    int slot = 0;
    int deleted = 0;
    for (const auto& fileParts : parts) {
        for (const auto& part : fileParts) {
            auto entry = data.begin() + static_cast<std::ptrdiff_t>(slot) * kTrdCatalogueEntrySize;
            std::copy(part.entry.begin(), part.entry.end(), entry);
            int first = firstSectors[static_cast<std::size_t>(slot)];
            // Byte 14 holds the first sector's low four bits and byte 15 its track; first sector
            // 37 gives 5 in byte 14.
            entry[14] = static_cast<std::uint8_t>(first & 15);
            entry[15] = static_cast<std::uint8_t>(first / kTrdSectorsPerTrack);
            if (part.entry[0] == kTrDosDeletedMark) ++deleted;
            ++slot;
        }
    }
    // The system sector gets the part count, the deleted count, and the first free sector and
    // track in the same form as the entries. It also gets the free sector count as a little-endian
    // word: 2400 free sectors give 60h then 09h.
    auto system = data.begin() + kTrdSystemSectorOffset;
    system[tsoFileCount] = static_cast<std::uint8_t>(entries);
    system[tsoDeletedCount] = static_cast<std::uint8_t>(deleted);
    system[tsoFirstFreeSector] = static_cast<std::uint8_t>(firstFree & 15);
    system[tsoFirstFreeTrack] = static_cast<std::uint8_t>(firstFree / kTrdSectorsPerTrack);
    system[tsoIdentification] = kTrDosIdentification;
    int free = total - firstFree;
    system[tsoFreeSectors] = static_cast<std::uint8_t>(free & 0xFF);
    system[tsoFreeSectors + 1] = static_cast<std::uint8_t>(free >> 8);
    if (!image.SetImageData(data)) return {TDiskCode::InternalError};
    // Refreshes the image's file list from the new bytes.
    image.ReadDirectory();
    return {};
}

// Builds a write result whose message is the disk message for code with its two numbers filled in.
TFormatResult Result(TDiskCode code, long long first = 0, long long second = 0) {
    TFormatResult result;
    result.code = code;
    result.message = DiskMessage(code, first, second);
    result.ok = code == TDiskCode::Ok;
    return result;
}

// The TR-DOS files of the list for an archive (SCL, hobeta).
TDiskCode CollectArchiveFiles(const TSpectrumFile& file, std::vector<TTRDFile::TPart>& parts,
                              bool& notConvertible, int& fileCount) {
    // Archives have no disk geometry, so joined files are bounded by kArchiveJoinedLimit. parts is
    // flattened in file order even when PartsOf refuses a part. fileCount counts files, and a file
    // may give more than one part.
    TTrDosWriterFormat format(kArchiveJoinedLimit);
    Tcollectedfilelist files;
    TDiskCode code = CollectDiskFiles(file, format, files, notConvertible);
    if (code != TDiskCode::Ok) return code;
    fileCount = files.Count();
    std::vector<std::vector<TTRDFile::TPart>> perFile;
    int entries = 0;
    code = PartsOf(files, perFile, entries);
    for (auto& fileParts : perFile)
        for (auto& part : fileParts)
            parts.push_back(std::move(part));
    return code;
}

// Rounds a body up to whole sectors with zero bytes; a body that is already sector-sized is
// unchanged.
void Pad(std::vector<std::uint8_t>& bytes) {
    bytes.resize(static_cast<std::size_t>(TrDosSectorsFor(bytes.size())) * kTrDosSectorSize, 0);
}

} // namespace

TDiskWriteOutcome WriteTrdImage(const TSpectrumFile& file, TPrompt* prompt) {
    // A joined file may be as long as the disk the blocks describe.
    std::int64_t maxJoined = kArchiveJoinedLimit;
    if (auto geometry = ReadGeometryBlocks(file)) {
        TTrdKind kind =
            TrdKindOfGeometry(geometry->formatText, geometry->sides, geometry->tracksPerSide);
        // The limit is the disk's whole size in bytes: sides × tracks × sectors per track × sector
        // size. Without a usable geometry block the archive limit is kept.
        if (kind.kind != 0)
            maxJoined = static_cast<std::int64_t>(kind.sides) * kind.tracks * kTrdSectorsPerTrack *
                        kTrDosSectorSize;
    }
    TTrDosWriterFormat format(maxJoined);
    return RunDiskWriter(file, format, prompt);
}

TFormatResult WriteTrdFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request) {
    return DiskWriteResult(WriteTrdImage(file, request.prompt), out);
}

// An SCL archive is the signature, a one-byte part count, every part's catalogue entry, then every
// padded body in the same order, and finally a 32-bit little-endian sum of all the preceding
// bytes.
TFormatResult WriteSclFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    std::vector<TTRDFile::TPart> parts;
    bool notConvertible = false;
    int fileCount = 0;
    TDiskCode code = CollectArchiveFiles(file, parts, notConvertible, fileCount);
    if (code != TDiskCode::Ok) return Result(code);
    if (parts.size() > static_cast<std::size_t>(kSclMaxEntries))
        return Result(TDiskCode::NoFreeSlots, kSclMaxEntries, static_cast<long long>(parts.size()));
    TByteBuffer bytes(kSclSignature.begin(), kSclSignature.end());
    bytes.push_back(static_cast<std::uint8_t>(parts.size()));
    for (auto& part : parts) {
        // Padding happens in this first loop so that the second loop appends whole-sector bodies.
        Pad(part.bytes);
        bytes.insert(bytes.end(), part.entry.begin(), part.entry.end());
    }
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.bytes.begin(), part.bytes.end());
    // The sum wraps modulo 2^32.
    std::uint32_t sum = 0;
    for (std::uint8_t byte : bytes)
        sum += byte;
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<std::uint8_t>(sum >> (8 * b)));
    out = std::move(bytes);
    TFormatResult result = Result(TDiskCode::Ok);
    result.notConvertible = notConvertible;
    return result;
}

TFormatResult WriteHobetaFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    std::vector<TTRDFile::TPart> parts;
    bool notConvertible = false;
    int fileCount = 0;
    TDiskCode code = CollectArchiveFiles(file, parts, notConvertible, fileCount);
    if (code != TDiskCode::Ok) return Result(code);
    // Hobeta holds exactly one file with one part, so a joined file of several parts is refused as
    // well.
    if (fileCount != 1 || parts.size() != 1) return Result(TDiskCode::TooManyFiles);
    TTRDFile::TPart& part = parts.front();
    Pad(part.bytes);
    // The header is entry bytes 0 to 12, a zero byte and entry byte 13. HobetaChecksum of those 15
    // bytes follows as a little-endian word, then the padded body.
    TByteBuffer bytes(part.entry.begin(), part.entry.begin() + 13);
    bytes.push_back(0);
    bytes.push_back(part.entry[13]);
    std::uint16_t checksum = HobetaChecksum(bytes);
    bytes.push_back(static_cast<std::uint8_t>(checksum & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(checksum >> 8));
    bytes.insert(bytes.end(), part.bytes.begin(), part.bytes.end());
    out = std::move(bytes);
    TFormatResult result = Result(TDiskCode::Ok);
    result.notConvertible = notConvertible;
    return result;
}
