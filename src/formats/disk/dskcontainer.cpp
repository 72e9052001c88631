// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the DSK container: a 256-byte disk information block,
// then per track and side a 256-byte track information block and the data of
// its sectors. The standard variant gives every track one size; the extended
// variant has a table of track sizes (in 256-byte units) and a stored length
// per sector. Every count read is capped to what the container and the file hold.

#include "diskmessages.h"
#include "dskimage.h"

#include "model/bytereader.h"

#include <algorithm>
#include <string_view>

namespace {

// SaveImage writes one of these two texts at the start of the disk information block. It uses the
// extended one whenever the variant is not standard or the disk does not fit the standard layout.
constexpr std::string_view kStandardHeader = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
constexpr std::string_view kExtendedHeader = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
// When this text stands at offset 16 of the information block, CreatorOf returns it as the creator
// instead of reading the 14 bytes at offset 34.
constexpr std::string_view kDU54 = "Disk Image (DU54)\r\n";
// Every track block must begin with this text. LoadImage refuses a block without it, unless the
// file ends inside the signature itself.
constexpr std::string_view kTrackSignature = "Track-Info\r\n";

constexpr std::size_t kInfoBlockSize = 256;
constexpr std::size_t kCreatorOffset = 34;
constexpr std::size_t kCreatorSize = 14;
constexpr std::size_t kDU54Offset = 16;
constexpr std::size_t kTracksOffset = 48;
constexpr std::size_t kSidesOffset = 49;
constexpr std::size_t kTrackSizeOffset = 50;
constexpr std::size_t kTrackTableOffset = 52;
// The table has one byte per track and side pair. Entry t * sides + s holds that block's size in
// 256-byte units; 256 - 52 leaves room for 204 entries.
constexpr std::size_t kTrackTableSize = kInfoBlockSize - kTrackTableOffset; // 204 entries
// SaveImage refuses a disk whose tracks times sides exceeds this, because each track and side pair
// needs its own table byte.
constexpr int kMaxTracks = 204;
constexpr int kMaxSides = 2;
// 256 + 32768 = 33024. Reading caps each track block at this size, and saving refuses any track
// with more than 32768 bytes of sector data.
constexpr std::size_t kMaxTrackBlock = 33024; // information block and 32 KB of sectors
constexpr std::size_t kCylinderOffset = 16;
constexpr std::size_t kSideOffset = 17;
constexpr std::size_t kDataRateOffset = 18;
constexpr std::size_t kRecordingModeOffset = 19;
constexpr std::size_t kSizeCodeOffset = 20;
constexpr std::size_t kSectorCountOffset = 21;
constexpr std::size_t kGap3Offset = 22;
constexpr std::size_t kFillerOffset = 23;
constexpr std::size_t kSectorInfoOffset = 24;
constexpr std::size_t kSectorInfoSize = 8;
// (256 - 24) / 8 = 29 sector descriptors fit in one track information block. This is the limit
// both when reading and when writing.
constexpr int kMaxSectorsPerTrack = (kInfoBlockSize - kSectorInfoOffset) / kSectorInfoSize;
constexpr std::size_t kTrackUnit = 256;

// An offset past the end reads as 0, so a block cut short still decodes, with its missing fields
// zero.
std::uint8_t ByteAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return offset < bytes.size() ? bytes[offset] : 0;
}

// The caller passes the whole 256-byte information block, so bytes 34 to 47 are in range. Bytes
// below 32 are dropped, which keeps padding and control bytes out of the creator text.
std::string CreatorOf(std::span<const std::uint8_t> info) {
    if (StartsWithText(info.subspan(kDU54Offset), kDU54)) return std::string(kDU54);
    std::string creator;
    for (std::size_t i = kCreatorOffset; i < kCreatorOffset + kCreatorSize; ++i)
        if (info[i] > 31) creator += static_cast<char>(info[i]);
    return creator;
}

// One track from its block (information block and sector data).
TDSKTrack ReadTrack(std::span<const std::uint8_t> block, bool extended, bool& corrupt) {
    TDSKTrack track;
    track.cylinder = ByteAt(block, kCylinderOffset);
    track.side = ByteAt(block, kSideOffset);
    track.dataRate = ByteAt(block, kDataRateOffset);
    track.recordingMode = ByteAt(block, kRecordingModeOffset);
    track.sizeCode = ByteAt(block, kSizeCodeOffset);
    track.gap3 = ByteAt(block, kGap3Offset);
    track.filler = ByteAt(block, kFillerOffset);
    // A count above 29 marks the image corrupt, but the first 29 descriptors are still read.
    int count = ByteAt(block, kSectorCountOffset);
    if (count > kMaxSectorsPerTrack) {
        count = kMaxSectorsPerTrack;
        corrupt = true;
    }
    // This is the size the track's own size code gives. In the standard variant no sector can be
    // longer than this.
    int trackSize = SectorSizeOfCode(track.sizeCode);
    std::size_t dataPosition = kInfoBlockSize;
    for (int i = 0; i < count; ++i) {
        std::size_t info = kSectorInfoOffset + static_cast<std::size_t>(i) * kSectorInfoSize;
        TDSKSector sector;
        sector.position = i;
        sector.C = ByteAt(block, info);
        sector.H = ByteAt(block, info + 1);
        sector.R = ByteAt(block, info + 2);
        sector.N = ByteAt(block, info + 3);
        sector.ST1 = ByteAt(block, info + 4);
        sector.ST2 = ByteAt(block, info + 5);
        std::size_t length;
        if (extended) {
            // In the extended variant the sector's stored length sits in descriptor bytes 6 and 7,
            // low byte first.
            length = ByteAt(block, info + 6) | (ByteAt(block, info + 7) << 8);
        } else {
            // A known N gives the sector's size; any other N falls back to the track size. The
            // result is then capped by the track size, so a sector whose N is larger than the
            // track's code gets the track's smaller size.
            int size = sector.N <= kLargestSectorSizeCode ? SectorSizeOfCode(sector.N) : trackSize;
            length = static_cast<std::size_t>(std::min(size, trackSize));
        }
        // present is what the block still holds after the sectors already taken. A length beyond
        // it is cut to what is there, and the image is marked corrupt.
        std::size_t present = block.size() > dataPosition ? block.size() - dataPosition : 0;
        if (length > present) {
            length = present;
            corrupt = true;
        }
        // The min keeps the subspan's start inside the block. A sector with no bytes left
        // therefore gets empty data instead of reading past the block.
        auto data = block.subspan(std::min(dataPosition, block.size()), length);
        sector.data.assign(data.begin(), data.end());
        // Sector data follow the 256-byte information block back to back, in descriptor order.
        dataPosition += length;
        track.sectors.push_back(std::move(sector));
    }
    return track;
}

} // namespace

TDiskCode TDSKImage::LoadImage(std::span<const std::uint8_t> bytes) {
    corrupt = false;
    if (StartsWithText(bytes, kStandardDskSignature))
        variant = dvStandard;
    else if (StartsWithText(bytes, kExtendedDskSignature))
        variant = dvExtended;
    else
        return TDiskCode::UnknownFormat;
    // The signature is checked before the size. A file that has a valid signature but fewer than
    // 256 bytes therefore gives BadImageSize, not UnknownFormat.
    if (bytes.size() < kInfoBlockSize) return TDiskCode::BadImageSize;
    auto info = bytes.first(kInfoBlockSize);
    creator = CreatorOf(info);
    int tracks = info[kTracksOffset];
    int sides = info[kSidesOffset];
    // Counts out of range are flagged but still walked. Sides past the second are skipped below,
    // and extended table entries past 204 read as size 0.
    if (tracks > kMaxTracks || sides > kMaxSides) corrupt = true;
    // In the standard variant every track block has this size, stored little-endian in bytes 50
    // and 51.
    std::size_t standardSize = info[kTrackSizeOffset] | (info[kTrackSizeOffset + 1] << 8);

    // Any disk loaded before is replaced. The sides are created first so that each track can be
    // appended to its side's list.
    disk = TDSKDisk();
    for (int side = 0; side < std::min(sides, kMaxSides); ++side)
        disk.sides.push_back(TDSKSide{side, {}});
    std::size_t position = kInfoBlockSize;
    for (int t = 0; t < tracks; ++t) {
        for (int s = 0; s < sides; ++s) {
            std::size_t size = standardSize;
            if (variant == dvExtended) {
                // For example, on a two-sided disk track 3, side 1 uses entry 3 * 2 + 1 = 7. An
                // entry of 0 means the track has no block in the file and stays empty.
                auto entry = static_cast<std::size_t>(t * sides + s);
                size = entry < kTrackTableSize ? info[kTrackTableOffset + entry] * kTrackUnit : 0;
            }
            TDSKTrack track;
            track.cylinder = t;
            track.side = s;
            // Bytes left in the file from position; 0 once position has reached or passed the end.
            std::size_t present = bytes.size() - std::min(position, bytes.size());
            if (size > 0 && present == 0) {
                corrupt = true; // the file ends early: later tracks stay empty
            } else if (size > 0) {
                // taken is the declared size, capped at 33024 and at what the file holds. Any cap
                // marks the image corrupt.
                std::size_t taken = std::min({size, kMaxTrackBlock, present});
                if (taken < size) corrupt = true;
                auto block = bytes.subspan(std::min(position, bytes.size()), taken);
                // Position moves on by the declared size, as far as the file reaches. This keeps
                // the next track where the container puts it, even when this one was read only in
                // part.
                position += std::min(size, present);
                // A file cut inside a track's signature has lost that track,
                // like the ones after it; any other block must be a track.
                bool cutSignature = taken < size && block.size() < kTrackSignature.size();
                if (!cutSignature && !StartsWithText(block, kTrackSignature))
                    return TDiskCode::BadImageSize;
                // A track whose signature was cut keeps only its cylinder and side, with no
                // sectors.
                if (!cutSignature) track = ReadTrack(block, variant == dvExtended, corrupt);
            }
            // Tracks of a third or later side are read past but not kept. Logical numbers
            // interleave the sides: with two sides, track 5 side 1 becomes 5 * 2 + 1 = 11.
            if (s < kMaxSides) {
                track.logical = t * std::min(sides, kMaxSides) + s;
                disk.sides[static_cast<std::size_t>(s)].tracks.push_back(std::move(track));
            }
        }
    }
    // The directory is read only after every track is in place, because it is taken from the
    // loaded sectors.
    UpdateSpecification();
    ReadDirectory();
    // A corrupt image still counts as loaded. The caller gets CorruptImage together with whatever
    // tracks and files could be read.
    return corrupt ? TDiskCode::CorruptImage : TDiskCode::Ok;
}

namespace {

// A missing track and a track without sectors both count as empty.
bool IsEmpty(const TDSKTrack* track) {
    return !track || track->sectors.empty();
}

// Whether the standard container can hold every track as it is: all
// sectors with the length their size codes give, and a first track to size the rest.
bool FitsStandard(const TDSKDisk& disk) {
    // Each sector's data must be exactly the length the standard reader would derive from N and
    // the track size. Otherwise a standard save would change sector lengths when the image is
    // loaded back.
    for (const TDSKSide& side : disk.sides)
        for (const TDSKTrack& track : side.tracks) {
            // The track's size code is rebuilt from SectorSize() the same way TrackBlock writes
            // it, so this check matches what is saved.
            int trackSize = SectorSizeOfCode(SectorSizeCodeOf(track.SectorSize()));
            for (const TDSKSector& sector : track.sectors) {
                int size =
                    sector.N <= kLargestSectorSizeCode ? SectorSizeOfCode(sector.N) : trackSize;
                if (static_cast<int>(sector.data.size()) != std::min(size, trackSize)) return false;
            }
        }
    // The standard layout also needs at least one side and a first track with sectors.
    return !disk.sides.empty() && !disk.sides[0].tracks.empty() &&
           !IsEmpty(&disk.sides[0].tracks[0]);
}

void PutText(std::vector<std::uint8_t>& buffer, std::size_t offset, std::string_view text) {
    // The buffer is not grown, so the caller must leave room for text at offset.
    std::copy(text.begin(), text.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

// size is the block length SaveImage chose. The zero fill leaves unused descriptors and the
// padding after the sector data at 0.
std::vector<std::uint8_t> TrackBlock(const TDSKTrack& track, bool extended, std::size_t size) {
    std::vector<std::uint8_t> block(size, 0);
    PutText(block, 0, kTrackSignature);
    block[kCylinderOffset] = static_cast<std::uint8_t>(track.cylinder);
    block[kSideOffset] = static_cast<std::uint8_t>(track.side);
    block[kDataRateOffset] = track.dataRate;
    block[kRecordingModeOffset] = track.recordingMode;
    block[kSizeCodeOffset] = static_cast<std::uint8_t>(SectorSizeCodeOf(track.SectorSize()));
    block[kSectorCountOffset] = static_cast<std::uint8_t>(track.sectors.size());
    block[kGap3Offset] = track.gap3;
    block[kFillerOffset] = track.filler;
    std::size_t info = kSectorInfoOffset;
    std::size_t data = kInfoBlockSize;
    for (const TDSKSector& sector : track.sectors) {
        block[info] = sector.C;
        block[info + 1] = sector.H;
        block[info + 2] = sector.R;
        block[info + 3] = sector.N;
        block[info + 4] = sector.ST1;
        block[info + 5] = sector.ST2;
        if (extended) {
            // Only the extended variant stores each sector's length, little-endian; the standard
            // variant leaves bytes 6 and 7 at zero.
            block[info + 6] = static_cast<std::uint8_t>(sector.data.size() & 0xFF);
            block[info + 7] = static_cast<std::uint8_t>(sector.data.size() >> 8);
        }
        info += kSectorInfoSize;
        // SaveImage's checks allow at most 29 descriptors and 32768 bytes of data, and the chosen
        // size is always at least 256 plus the data, so the copy fits.
        std::copy(sector.data.begin(), sector.data.end(),
                  block.begin() + static_cast<std::ptrdiff_t>(data));
        data += sector.data.size();
    }
    return block;
}

} // namespace

TDiskCode TDSKImage::SaveImage(std::vector<std::uint8_t>& out) const {
    // An image that loaded as corrupt is never written out, so a partly read disk cannot be saved
    // as if it were whole.
    if (corrupt) return TDiskCode::CorruptImage;
    int sides = Sides();
    int tracks = TracksPerSide();
    // Every track and side pair needs one byte in the 204-entry table, and the disk must have a
    // logical image to walk.
    if (!disk.HasLogicalImage() || tracks * sides > kMaxTracks) return TDiskCode::WriteError;
    for (const TDSKSide& side : disk.sides)
        for (const TDSKTrack& track : side.tracks)
            if (track.sectors.size() > static_cast<std::size_t>(kMaxSectorsPerTrack) ||
                static_cast<std::size_t>(track.DataSize()) > kMaxTrackBlock - kInfoBlockSize)
                return TDiskCode::WriteError;
    // An empty first track would give the standard container a track size of
    // 0 and lose every track; the extended one keeps them.
    bool extended = variant != dvStandard || !FitsStandard(disk);

    std::vector<std::uint8_t> image(kInfoBlockSize, 0);
    PutText(image, 0, extended ? kExtendedHeader : kStandardHeader);
    // The creator is cut to 14 bytes so it cannot run past its field into the track count at 48.
    std::string name = creator.substr(0, kCreatorSize);
    PutText(image, kCreatorOffset, name);
    image[kTracksOffset] = static_cast<std::uint8_t>(tracks);
    image[kSidesOffset] = static_cast<std::uint8_t>(sides);
    std::size_t standardSize = 0;
    // The standard block size is the largest track's data plus its 256-byte information block, so
    // every track fits. For example, 9 sectors of 512 bytes gives 4608 + 256 = 4864, and shorter
    // tracks are padded with zeros.
    for (int t = 0; t < tracks * sides; ++t)
        standardSize =
            std::max(standardSize, static_cast<std::size_t>(disk.LogicalTrack(t)->DataSize()));
    standardSize += kInfoBlockSize;
    if (!extended) {
        image[kTrackSizeOffset] = static_cast<std::uint8_t>(standardSize & 0xFF);
        image[kTrackSizeOffset + 1] = static_cast<std::uint8_t>(standardSize >> 8);
    }
    for (int t = 0; t < tracks * sides; ++t) {
        const TDSKTrack& track = *disk.LogicalTrack(t);
        std::size_t size = standardSize;
        if (extended) {
            // An empty track keeps table entry 0 and gets no block. LoadImage reads it back as an
            // empty track.
            if (track.sectors.empty()) continue; // absent from the table and the file
            // Data are rounded up to 256-byte units, plus one unit for the information block. For
            // example, 4608 bytes give 18 units, entry 19 and a 4864-byte block; the 32 KB cap
            // keeps the entry at most 129.
            std::size_t units =
                (static_cast<std::size_t>(track.DataSize()) + kTrackUnit - 1) / kTrackUnit;
            image[kTrackTableOffset + static_cast<std::size_t>(t)] =
                static_cast<std::uint8_t>(1 + units);
            size = (1 + units) * kTrackUnit;
        }
        std::vector<std::uint8_t> block = TrackBlock(track, extended, size);
        image.insert(image.end(), block.begin(), block.end());
    }
    // out changes only on success; on every failure it is left as it was.
    out = std::move(image);
    return TDiskCode::Ok;
}
