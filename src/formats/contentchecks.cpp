// SPDX-License-Identifier: GPL-3.0-or-later
#include "contentchecks.h"

#include "disk/dskimage.h"
#include "disk/trdfile.h"
#include "disk/trdimage.h"
#include "model/bytereader.h"
#include "model/textnumbers.h"
#include "picture/chxformat.h"
#include "picture/koltext.h"
#include "picture/sevformat.h"
#include "snapshot/snaformat.h"
#include "snapshot/spformat.h"
#include "snapshot/z80format.h"
#include "tape/cswformat.h"
#include "tape/mdrformat.h"
#include "tape/tzxblocks.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// Two letters only; LooksLikeSpSnapshot also needs the file to be at least a whole header long.
constexpr std::string_view kSpSignature = "SP";

} // namespace

bool LooksLikeTapTape(std::span<const std::uint8_t> bytes) {
    // A chain of length-prefixed records that ends exactly with the file.
    TByteReader reader(bytes);
    // An empty file is no tape.
    if (reader.AtEnd()) return false;
    while (!reader.AtEnd()) {
        auto length = reader.U16();
        // A zero length, a length with fewer than two bytes left, or a record running past the end
        // rejects the file, so the chain must end exactly at the last byte. Example: one 19-byte
        // record makes a 21-byte file.
        if (!length || *length == 0 || !reader.Skip(*length)) return false;
    }
    return true;
}

bool LooksLikeTzxTape(std::span<const std::uint8_t> bytes) {
    // The size test keeps the index of the byte after the signature inside the file.
    return StartsWithText(bytes, kTzxSignature) && bytes.size() > kTzxSignature.size() &&
           bytes[kTzxSignature.size()] == kTzxSignatureEnd;
}

bool LooksLikePzxTape(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kPzxSignature);
}

bool LooksLikeCswRecording(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kCswSignature) && bytes.size() > kCswSignature.size() &&
           bytes[kCswSignature.size()] == kCswSignatureEnd;
}

bool LooksLikeWarajevoTape(std::span<const std::uint8_t> bytes) {
    TByteReader reader(bytes);
    // A file shorter than 12 bytes fails one of the three reads.
    auto first = reader.I32();
    auto second = reader.I32();
    auto third = reader.I32();
    if (!first || !second || !third) return false;
    auto size = static_cast<std::int64_t>(bytes.size());
    // Both offsets must lie strictly inside the file and the third word must be -1.
    return *third == -1 && *first >= 0 && *second >= 0 && *first < size && *second < size;
}

bool LooksLikeMicrodriveCartridge(std::span<const std::uint8_t> bytes) {
    // A count of 0 means the size is not one a cartridge can have.
    int sectors = MdrSectorCount(bytes.size());
    if (sectors == 0) return false;
    // A file of exactly the full image size is accepted without checking any checksum.
    if (bytes.size() == kMdrImageSize) return true;
    // Shorter sizes fit too many other files: every sector's header and
    // record descriptor must carry its checksum, as on a formatted (or a
    // blank) cartridge.
    constexpr std::size_t kHeaderLength = 14;
    // Header bytes 0..13 have their checksum at 14; descriptor bytes 15..28 have theirs at 29.
    constexpr std::size_t kDescriptorStart = 15;
    constexpr std::size_t kDescriptorLength = 14;
    for (int i = 0; i < sectors; ++i) {
        auto sector = bytes.subspan(static_cast<std::size_t>(i) * kMdrSectorSize, kMdrSectorSize);
        if (MdrChecksum(sector.first(kHeaderLength)) != sector[kHeaderLength] ||
            MdrChecksum(sector.subspan(kDescriptorStart, kDescriptorLength)) !=
                sector[kDescriptorStart + kDescriptorLength])
            return false;
    }
    return true;
}

bool LooksLikeDskImage(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kStandardDskSignature) ||
           StartsWithText(bytes, kExtendedDskSignature);
}

bool LooksLikeTrdImage(std::span<const std::uint8_t> bytes) {
    // The size test comes first so both system-sector bytes lie inside the file; a kind of 0 from
    // TrdKindOfType rejects the disk-type byte.
    return bytes.size() >= kTrdMinimumSize &&
           bytes[kTrdSystemSectorOffset + tsoIdentification] == kTrDosIdentification &&
           TrdKindOfType(bytes[kTrdSystemSectorOffset + tsoDiskType]).kind != 0;
}

bool LooksLikeSclArchive(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kSclSignature);
}

namespace {

constexpr std::size_t kHobetaHeaderSize = 17;
constexpr std::size_t kHobetaZeroOffset = 13;
constexpr std::size_t kHobetaSectorsOffset = 14;
constexpr std::size_t kHobetaChecksumOffset = 15;

// The header's checksum holds, its byte 13 is 0 and the file is exactly the
// header and the sectors it announces; the type letter is what a hobeta
// name's "$" is followed by, so it is a printable character.
std::optional<char> HobetaTypeLetter(std::span<const std::uint8_t> bytes) {
    // The size test guards every fixed offset read below it.
    if (bytes.size() < kHobetaHeaderSize || bytes[kHobetaZeroOffset] != 0) return std::nullopt;
    // The checksum is stored low byte first at offsets 15 and 16 and covers the 15 bytes before
    // it.
    auto stored = static_cast<std::uint16_t>(bytes[kHobetaChecksumOffset] |
                                             (bytes[kHobetaChecksumOffset + 1] << 8));
    std::size_t sectors = bytes[kHobetaSectorsOffset];
    // With 3 sectors announced the file must be exactly 17 + 3 * kTrDosSectorSize bytes, no more
    // and no less.
    if (HobetaChecksum(bytes.first(kHobetaChecksumOffset)) != stored ||
        bytes.size() != kHobetaHeaderSize + sectors * kTrDosSectorSize)
        return std::nullopt;
    auto letter = static_cast<char>(bytes[troType]);
    // Space, control characters and bytes above '~' give no type letter.
    if (letter <= ' ' || letter > '~') return std::nullopt;
    return letter;
}

} // namespace

bool LooksLikeHobetaBasic(std::span<const std::uint8_t> bytes) {
    return HobetaTypeLetter(bytes) == 'B';
}
bool LooksLikeHobetaCode(std::span<const std::uint8_t> bytes) {
    std::optional<char> letter = HobetaTypeLetter(bytes);
    // Any printable letter other than B and D counts as code.
    return letter && *letter != 'B' && *letter != 'D';
}
bool LooksLikeHobetaData(std::span<const std::uint8_t> bytes) {
    return HobetaTypeLetter(bytes) == 'D';
}

bool LooksLikeMetaFile(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kMetaFileSignature);
}

bool LooksLikeSnaSnapshot(std::span<const std::uint8_t> bytes) {
    // Only these three exact sizes count; no signature is checked.
    return bytes.size() == kSna48kFileSize || bytes.size() == kSna128kFileSize ||
           bytes.size() == kSna128kFullFileSize;
}

bool LooksLikeZ80Snapshot(std::span<const std::uint8_t> bytes) {
    TByteReader reader(bytes);
    if (!reader.Seek(kZ80ProgramCounterOffset)) return false;
    auto programCounter = reader.U16();
    // The program counter in the first header must be 0, and a 16-bit extension length must follow
    // that header.
    if (!programCounter || *programCounter != 0 || !reader.Seek(kZ80HeaderSize)) return false;
    auto extension = reader.U16();
    if (!extension) return false;
    bool known = *extension == kZ80Version2Extension || *extension == kZ80Version3Extension ||
                 *extension == kZ80Version3ExtensionWith1FFD;
    // The length must be one of the known ones, and the file must hold at least that many bytes
    // after it.
    return known && reader.Has(*extension);
}

bool LooksLikeSzxSnapshot(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kSzxSignature);
}

bool LooksLikeSemSnapshot(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kSemSignature);
}

bool LooksLikeSpSnapshot(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kSpSignature) && bytes.size() >= kSpHeaderSize;
}

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes,
                std::initializer_list<std::uint8_t> signature) {
    // The size test comes first, so std::equal never reads past the bytes.
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

} // namespace

bool LooksLikeBmpPicture(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kBmpHeaders = 26; // file header and the smallest info header
    return bytes.size() >= kBmpHeaders && StartsWith(bytes, {'B', 'M'});
}

bool LooksLikeGifPicture(std::span<const std::uint8_t> bytes) {
    // Both the 87a and the 89a form of the signature are accepted.
    return StartsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
           StartsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'});
}

bool LooksLikeJpegPicture(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, {0xFF, 0xD8, 0xFF});
}

bool LooksLikePngPicture(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
}

bool LooksLikeSevPicture(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kSevSignature);
}

bool LooksLikeChxCharacters(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kChxSignature);
}

namespace {

// The first non-empty line of a text, looked for only near its start.
std::string_view FirstTextLine(std::span<const std::uint8_t> bytes) {
    // Only the first 256 bytes are split into lines, so a large binary file is not scanned, and a
    // first line that starts later is not found.
    constexpr std::size_t kLookedAt = 256;
    std::string_view text = TextOf(bytes.first(std::min(bytes.size(), kLookedAt)));
    // Leading empty lines are skipped; a text with only empty lines gives an empty view.
    for (std::string_view line : SplitTextLines(text))
        if (!line.empty()) return line;
    return {};
}

} // namespace

bool LooksLikeKolPicture(std::span<const std::uint8_t> bytes) {
    std::string_view line = FirstTextLine(bytes);
    // The line must equal one of the two identifiers exactly, letter case included.
    return line == kKolIdentifier || line == kKolExtendedIdentifier;
}

bool LooksLikeKotMap(std::span<const std::uint8_t> bytes) {
    // Unlike a KOL picture's identifier, this section header matches in any letter case.
    return AsciiUpperCase(FirstTextLine(bytes)) == "[BASE KOL PICTURE]";
}
