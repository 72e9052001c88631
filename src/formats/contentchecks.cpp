#include "contentchecks.h"

#include "disk/trdfile.h"
#include "disk/trdimage.h"
#include "model/bytereader.h"
#include "disk/dskimage.h"
#include "model/textnumbers.h"
#include "picture/chxformat.h"
#include "picture/koltext.h"
#include "picture/sevformat.h"
#include "snapshot/snaformat.h"
#include "tape/cswformat.h"
#include "tape/mdrformat.h"
#include "tape/tzxblocks.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kSpSignature = "SP";
constexpr std::size_t kSpHeaderSize = 38;
constexpr std::size_t kSna128kFileSize = 131103;
constexpr std::size_t kSna128kFullFileSize = 147487;

constexpr std::size_t kZ80HeaderSize = 30;
constexpr std::size_t kZ80ProgramCounter = 6;
constexpr std::uint16_t kZ80Version2Extension = 23;
constexpr std::uint16_t kZ80Version3Extension = 54;
constexpr std::uint16_t kZ80Version3ExtensionWith1FFD = 55;

} // namespace

bool LooksLikeTapTape(std::span<const std::uint8_t> bytes) {
    // A chain of length-prefixed records that ends exactly with the file.
    TByteReader reader(bytes);
    if (reader.AtEnd()) return false;
    while (!reader.AtEnd()) {
        auto length = reader.U16();
        if (!length || *length == 0 || !reader.Skip(*length)) return false;
    }
    return true;
}

bool LooksLikeTzxTape(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kTzxSignature) && bytes.size() > kTzxSignature.size() &&
           bytes[kTzxSignature.size()] == kTzxSignatureEnd;
}

bool LooksLikePzxTape(std::span<const std::uint8_t> bytes) { return StartsWithText(bytes, kPzxSignature); }

bool LooksLikeCswRecording(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kCswSignature) && bytes.size() > kCswSignature.size() &&
           bytes[kCswSignature.size()] == kCswSignatureEnd;
}

bool LooksLikeWarajevoTape(std::span<const std::uint8_t> bytes) {
    TByteReader reader(bytes);
    auto first = reader.I32();
    auto second = reader.I32();
    auto third = reader.I32();
    if (!first || !second || !third) return false;
    auto size = static_cast<std::int64_t>(bytes.size());
    return *third == -1 && *first >= 0 && *second >= 0 && *first < size && *second < size;
}

bool LooksLikeMicrodriveCartridge(std::span<const std::uint8_t> bytes) {
    return bytes.size() == kMdrImageSize;
}

bool LooksLikeDskImage(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kStandardDskSignature) || StartsWithText(bytes, kExtendedDskSignature);
}

bool LooksLikeTrdImage(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kTrdMinimumSize &&
           bytes[kTrdSystemSectorOffset + tsoIdentification] == kTrDosIdentification &&
           TrdKindOfType(bytes[kTrdSystemSectorOffset + tsoDiskType]).kind != 0;
}

bool LooksLikeSclArchive(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, "SINCLAIR");
}

namespace {

bool LooksLikeHobeta(std::span<const std::uint8_t> bytes, char letter) {
    constexpr std::size_t kHeaderSize = 17;
    if (bytes.size() < kHeaderSize || bytes[troType] != letter || bytes[13] != 0) return false;
    auto stored = static_cast<std::uint16_t>(bytes[15] | (bytes[16] << 8));
    return HobetaChecksum(bytes.first(15)) == stored &&
           bytes.size() == kHeaderSize + static_cast<std::size_t>(bytes[14]) * kTrDosSectorSize;
}

} // namespace

bool LooksLikeHobetaBasic(std::span<const std::uint8_t> bytes) { return LooksLikeHobeta(bytes, 'B'); }
bool LooksLikeHobetaCode(std::span<const std::uint8_t> bytes) { return LooksLikeHobeta(bytes, 'C'); }
bool LooksLikeHobetaData(std::span<const std::uint8_t> bytes) { return LooksLikeHobeta(bytes, 'D'); }

bool LooksLikeMetaFile(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kMetaFileSignature);
}

bool LooksLikeSnaSnapshot(std::span<const std::uint8_t> bytes) {
    return bytes.size() == kSna48kFileSize || bytes.size() == kSna128kFileSize ||
           bytes.size() == kSna128kFullFileSize;
}

bool LooksLikeZ80Snapshot(std::span<const std::uint8_t> bytes) {
    TByteReader reader(bytes);
    if (!reader.Seek(kZ80ProgramCounter)) return false;
    auto programCounter = reader.U16();
    if (!programCounter || *programCounter != 0 || !reader.Seek(kZ80HeaderSize)) return false;
    auto extension = reader.U16();
    if (!extension) return false;
    bool known = *extension == kZ80Version2Extension || *extension == kZ80Version3Extension ||
                 *extension == kZ80Version3ExtensionWith1FFD;
    return known && reader.Has(*extension);
}

bool LooksLikeSzxSnapshot(std::span<const std::uint8_t> bytes) { return StartsWithText(bytes, kSzxSignature); }

bool LooksLikeSemSnapshot(std::span<const std::uint8_t> bytes) { return StartsWithText(bytes, kSemSignature); }

bool LooksLikeSpSnapshot(std::span<const std::uint8_t> bytes) {
    return StartsWithText(bytes, kSpSignature) && bytes.size() >= kSpHeaderSize;
}

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

} // namespace

bool LooksLikeBmpPicture(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kBmpHeaders = 26; // file header and the smallest info header
    return bytes.size() >= kBmpHeaders && StartsWith(bytes, {'B', 'M'});
}

bool LooksLikeGifPicture(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
           StartsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'});
}

bool LooksLikeJpegPicture(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, {0xFF, 0xD8, 0xFF});
}

bool LooksLikePngPicture(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
}

bool LooksLikeSevPicture(std::span<const std::uint8_t> bytes) { return StartsWithText(bytes, kSevSignature); }

bool LooksLikeChxCharacters(std::span<const std::uint8_t> bytes) { return StartsWithText(bytes, kChxSignature); }

namespace {

// The first non-empty line of a text, looked for only near its start.
std::string_view FirstTextLine(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kLookedAt = 256;
    std::string_view text = TextOf(bytes.first(std::min(bytes.size(), kLookedAt)));
    for (std::string_view line : SplitTextLines(text))
        if (!line.empty()) return line;
    return {};
}

} // namespace

bool LooksLikeKolPicture(std::span<const std::uint8_t> bytes) {
    std::string_view line = FirstTextLine(bytes);
    return line == kKolIdentifier || line == kKolExtendedIdentifier;
}

bool LooksLikeKotMap(std::span<const std::uint8_t> bytes) {
    return AsciiUpperCase(FirstTextLine(bytes)) == "[BASE KOL PICTURE]";
}
