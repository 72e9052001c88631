// SPDX-License-Identifier: GPL-3.0-or-later
// SEV files: read into an image format item and its character maps, written
// from them again as version 0.8.

#include "sevformat.h"

#include "formats/codeoutcome.h"

#include "charcells.h"
#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"

#include <array>
#include <vector>

namespace {

// The header is the 4-byte signature, the major and minor version bytes and four 16-bit fields
// (layout, frame count minus one, width and height), 14 bytes in all.
constexpr std::size_t kHeaderSize = 14;
constexpr std::uint8_t kMajorVersion = 0;
constexpr std::uint8_t kFirstVersionMinor = 0;
constexpr std::uint8_t kVersion06Minor = 6;
constexpr std::uint8_t kWrittenMinor = 8;
// Layout 1 holds only colour maps; layout 2 follows each colour map with its mask map.
constexpr std::uint16_t kLayoutColour = 1;
constexpr std::uint16_t kLayoutMasked = 2;
constexpr int kMaxFrames = 32;
// Width and height are in pixels, at most a full 256x192 screen.
constexpr int kMaxWidth = 256;
constexpr int kMaxHeight = 192;

// Rounds up, so a side that is not a multiple of the cell side still gets a cell for its last
// partial column or row.
int CharsOf(int pixels) {
    return (pixels + kCellSide - 1) / kCellSide;
}

bool SizeIsValid(int width, int height) {
    return width >= 1 && width <= kMaxWidth && height >= 1 && height <= kMaxHeight;
}

// The whole value as a number, nullopt when it is none.
std::optional<std::int64_t> NumberValue(const TBlockValues& values, std::size_t index) {
    if (index >= values.size()) return std::nullopt;
    return ParseDecimal(values[index]);
}

// A gathered map: its block index and whether it is a mask map.
struct TMapBlock {
    int index;
    bool isMask;
};

} // namespace

namespace {

// Text of each result code, looked up by SevMessage; Ok has an empty message.
constexpr TCodeMessages<TSevResult> kSevMessages({
    {TSevResult::Ok, ""},
    {TSevResult::ReadError, "File read error!"},
    {TSevResult::UnexpectedEnd, "Unexpected end of file!"},
    {TSevResult::WrongVersion, "Wrong version number!"},
    {TSevResult::IllegalHeader, "Illegal header parameters!"},
    {TSevResult::MissingHeader, "Missing SEV header!"},
    {TSevResult::MissingImageFormat, "Missing image format description block!"},
    {TSevResult::DuplicateImageFormat, "Duplicate image format description block!"},
    {TSevResult::IllegalMapOrder, "Illegal character map order!"},
    {TSevResult::NoMap, "At least one character map needed!"},
    {TSevResult::ImageFormatNotFirst, "Image format description must be the first block!"},
    {TSevResult::WrongPixelSize, "Wrong pixel size; max. 256x192 pixels allowed!"},
    {TSevResult::TooManyMaps, "Too many character maps defined. Only 32 allowed!"},
    {TSevResult::UnmatchedMapCount,
     "Unmatching coloured and transparent character map count. Must be equal!"},
    {TSevResult::WriteError, "File write error!"},
    {TSevResult::InternalError, "Internal error!"},
    {TSevResult::FormatMismatch, "Image format does not match to character map!"},
});

} // namespace

std::string SevMessage(TSevResult code) {
    return std::string(kSevMessages[code]);
}

TSevResult ReadSevFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText) {
    TByteReader reader(bytes);
    // The length check comes before the signature check, so a file shorter than the header reports
    // an unexpected end. It also means the six header reads below cannot come up empty.
    if (!reader.Has(kHeaderSize)) return TSevResult::UnexpectedEnd;
    if (!StartsWithText(bytes, kSevSignature)) return TSevResult::MissingHeader;
    reader.Skip(kSevSignature.size());
    std::uint8_t major = *reader.U8();
    std::uint8_t minor = *reader.U8();
    std::uint16_t layout = *reader.U16();
    std::uint16_t frameField = *reader.U16();
    int width = *reader.U16();
    int height = *reader.U16();
    // Only versions 0.0, 0.6 and 0.8 are read. 0.0 files must use the colour layout with a single
    // frame; later ones may be masked and hold up to 32 frames.
    if (major != kMajorVersion ||
        (minor != kFirstVersionMinor && minor != kVersion06Minor && minor != kWrittenMinor))
        return TSevResult::WrongVersion;
    if (minor == kFirstVersionMinor) {
        if (layout != kLayoutColour || frameField != 0 || !SizeIsValid(width, height))
            return TSevResult::IllegalHeader;
    } else if ((layout != kLayoutColour && layout != kLayoutMasked) || frameField >= kMaxFrames ||
               !SizeIsValid(width, height)) {
        return TSevResult::IllegalHeader;
    }
    // The cell counts fix every map's size, the same for all frames.
    const int xChars = CharsOf(width);
    const int yChars = CharsOf(height);
    const std::size_t cells = static_cast<std::size_t>(xChars) * static_cast<std::size_t>(yChars);
    try {
        // The guard brackets all additions as one update of the file.
        TUpdateGuard guard(file);
        AddFileInfoItems(file, ftSev, crcText, true, static_cast<std::int64_t>(bytes.size()));
        file.AddItem(btImageFormat, false, {width, height});
        // The header stores frames minus one, so 0 means one frame; frames are numbered from 1 in
        // the map items.
        const int frames = frameField + 1;
        for (int frame = 1; frame <= frames; ++frame) {
            for (bool mask : {false, true}) {
                if (mask && layout != kLayoutMasked) continue;
                // Each colour map holds cells times the colour-cell bytes, and each mask holds
                // cells times the pixel bytes; maps follow one another with no padding.
                std::size_t size = cells * (mask ? kCellPixelBytes : kColourCellBytes);
                std::optional<std::span<const std::uint8_t>> map = reader.Bytes(size);
                // Maps already added stay in the file when a later one runs short.
                if (!map) return TSevResult::UnexpectedEnd;
                // Each map item records its frame number as text and the picture's size in cells,
                // which WriteSevFile reads back at values 1 and 2.
                file.AddDataBlockFrom(mask ? btTransparentCharMap : btColorCharMap, true, *map, -1,
                                      {DecimalText(frame), xChars, yChars});
            }
        }
    } catch (const std::exception&) {
        return TSevResult::InternalError;
    }
    return TSevResult::Ok;
}

TSevResult WriteSevFile(const TSpectrumFile& file, TByteBuffer& out, bool& notConvertible) {
    notConvertible = false;
    bool formatSeen = false;
    int width = 0;
    int height = 0;
    // Type of the block just before the current one. It is updated before any skip, so
    // file-information and unconvertible blocks also count as predecessors.
    int previousType = -1;
    std::vector<TMapBlock> maps;
    TByteBuffer frames;
    try {
        for (int i = 0; i < file.Count(); ++i) {
            const TBlockTypeId type = file.GetBlockType(i);
            const int before = previousType;
            previousType = type;
            if (FileInformationTypes().Contains(type)) continue;
            if (type == btImageFormat) {
                if (!maps.empty()) return TSevResult::ImageFormatNotFirst;
                if (formatSeen) return TSevResult::DuplicateImageFormat;
                TBlockValuesResult values = file.GetBlockValues(i);
                std::optional<std::int64_t> x = NumberValue(values.values, 0);
                std::optional<std::int64_t> y = NumberValue(values.values, 1);
                if (!values.ok || !x || !y) return TSevResult::InternalError;
                // A size of 0 would make a file no reader takes back.
                if (*x < 1 || *x > kMaxWidth || *y < 1 || *y > kMaxHeight)
                    return TSevResult::WrongPixelSize;
                width = static_cast<int>(*x);
                height = static_cast<int>(*y);
                formatSeen = true;
                continue;
            }
            // Other blocks are left out of the file but reported through notConvertible.
            if (type != btColorCharMap && type != btTransparentCharMap) {
                notConvertible = true;
                continue;
            }
            const bool isMask = type == btTransparentCharMap;
            if (!formatSeen) return TSevResult::MissingImageFormat;
            // A colour map may follow the format, a colour map or a mask; a mask may follow only
            // the format or a colour map.
            bool orderOk = before == btImageFormat || before == btColorCharMap ||
                           (!isMask && before == btTransparentCharMap);
            if (!orderOk) return TSevResult::IllegalMapOrder;
            TBlockValuesResult values = file.GetBlockValues(i);
            std::optional<std::int64_t> x = NumberValue(values.values, 1);
            std::optional<std::int64_t> y = NumberValue(values.values, 2);
            if (!values.ok || !x || !y) return TSevResult::InternalError;
            // Map sizes in cells must match the format's pixel size rounded up to cells.
            if (*x != CharsOf(width) || *y != CharsOf(height)) return TSevResult::FormatMismatch;
            std::span<const std::uint8_t> data = file.GetBlockData(i);
            if (data.empty()) return TSevResult::WriteError;
            // The header fixes every map's size: a map of another length
            // would shift every frame after it.
            std::size_t expected = static_cast<std::size_t>(*x) * static_cast<std::size_t>(*y) *
                                   (isMask ? kCellPixelBytes : kColourCellBytes);
            if (data.size() != expected) return TSevResult::FormatMismatch;
            // Map data is gathered here and only copied to out once every check has passed.
            frames.insert(frames.end(), data.begin(), data.end());
            maps.push_back({i, isMask});
        }
    } catch (const std::exception&) {
        return TSevResult::InternalError;
    }
    if (!formatSeen) return TSevResult::MissingImageFormat;
    if (maps.empty()) return TSevResult::NoMap;
    int colourMaps = 0;
    for (const TMapBlock& map : maps)
        if (!map.isMask) ++colourMaps;
    const int maskMaps = static_cast<int>(maps.size()) - colourMaps;
    // The header's frame field comes from the colour map count, capped at 32.
    if (colourMaps > kMaxFrames) return TSevResult::TooManyMaps;
    std::uint16_t layout = kLayoutColour;
    // Both branches leave colourMaps at least 1: with no masks every map is a colour map, and with
    // masks the counts must be equal.
    if (maskMaps != 0) {
        if (maskMaps != colourMaps) return TSevResult::UnmatchedMapCount;
        layout = kLayoutMasked;
        // The masked layout pairs each colour map with the mask after it.
        for (std::size_t k = 0; k < maps.size(); ++k)
            if (maps[k].isMask != (k % 2 == 1)) return TSevResult::IllegalMapOrder;
    }
    try {
        TByteBuffer bytes;
        TByteWriter writer(bytes);
        writer.Text(kSevSignature);
        writer.U8(kMajorVersion);
        writer.U8(kWrittenMinor);
        writer.U16(layout);
        // Stores the frame count minus one, so 3 colour maps give 2.
        writer.U16(static_cast<std::uint16_t>(colourMaps - 1));
        writer.U16(static_cast<std::uint16_t>(width));
        writer.U16(static_cast<std::uint16_t>(height));
        writer.Bytes(frames);
        // The file is built in a local buffer first, so a throw while writing leaves out
        // unchanged.
        out.insert(out.end(), bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return TSevResult::WriteError;
    }
    return TSevResult::Ok;
}

TFormatResult ReadSevFileRequest(TSpectrumFile& file, const TReadRequest& request) {
    return CodeOutcome(ReadSevFile(file, request.bytes, request.crcText), SevMessage);
}

TFormatResult WriteSevFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest&) {
    bool notConvertible = false;
    TSevResult code = WriteSevFile(file, out, notConvertible);
    // Skipped unconvertible blocks are passed on along with the result code.
    return CodeOutcome(code, SevMessage, notConvertible);
}
