// SPDX-License-Identifier: GPL-3.0-or-later
// Block pictures: the block's effective bytes drawn by its type.

#include "blockpicture.h"

#include "charcells.h"
#include "kolformat.h"
#include "kottext.h"
#include "model/textnumbers.h"
#include "screenkinds.h"
#include "screenrender.h"
#include "shrinkimage.h"
#include "ulapalette.h"

#include <algorithm>

namespace {

// Longer than any screen kind.
constexpr std::int64_t kMaxScreenLength = 1 << 16;

// The length ApplySkipExpand gives the data, without copying it.
std::int64_t EffectiveDataLength(std::size_t size, int skip, int expand) {
    // Empty data has length 0 whatever skip and expand say, so filler alone never makes a screen.
    if (size == 0) return 0;
    // A negative skip asks for that many filler bytes before the data, but never more than
    // kMaxViewFiller.
    skip = std::max(skip, -kMaxViewFiller);
    std::int64_t length = static_cast<std::int64_t>(size);
    // A positive skip drops leading bytes: 100 bytes with skip 10 leave 90, and a skip beyond the
    // size leaves 0.
    if (skip > 0) length -= std::min<std::int64_t>(skip, length);
    const std::int64_t filler = skip < 0 ? -static_cast<std::int64_t>(skip) : 0;
    // An expand of -1 means no expand: 100 bytes with skip -5 give 5 filler plus 100, so 105.
    if (expand == -1) return filler + length;
    const std::int64_t limit =
        std::min<std::int64_t>(expand, static_cast<std::int64_t>(size) + kMaxViewFiller);
    // Otherwise expand sets the length, cut or padded, but never below the filler: 100 bytes, skip
    // -5, expand 50 give 50 as long as 50 is under size plus kMaxViewFiller.
    return filler + length > limit ? std::max(filler, limit) : limit;
}

// The function-local static exists on first use, so SetPictureDecoder and DecodedPicture share one
// decoder without depending on static initialisation order.
TPictureDecoder& Decoder() {
    static TPictureDecoder decoder;
    return decoder;
}

std::optional<TRgbaImage> ScreenPicture(std::span<const std::uint8_t> bytes, bool isMlt) {
    // The kind of screen is found from the byte count alone; with isMlt, lengths are read as MLT
    // kinds.
    std::optional<TScreenKindInfo> info = FindScreenKind(static_cast<int>(bytes.size()), isMlt);
    if (!info || !IsDrawnScreenKind(info->kind)) return std::nullopt;
    return RenderScreen(bytes, info->kind, SharedPalette().Colors());
}

std::optional<TRgbaImage> DecodedPicture(const TSpectrumFile& file, int index,
                                         std::span<const std::uint8_t> bytes) {
    TBlockValues values = file.GetBlockValues(index).values;
    // The second block value is the file's type word; only ASCII letters are upper-cased, so "png"
    // and "Png" both match "PNG".
    std::string word = values.size() > 1 ? values[1] : std::string();
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (word == "KOL" || word == "KOT") {
        TRgbaImage picture;
        bool drawn = word == "KOL" ? DrawKolPicture(bytes, SharedPalette().Colors(), picture) ==
                                         TKolResult::Ok
                                   : DrawKotPicture(bytes, SharedPalette().Colors(), picture) ==
                                         TKotResult::Ok;
        // KOL and KOT pictures are drawn here, not by the decoder, but they must still pass the
        // size cap.
        if (!drawn || !IsDrawablePictureSize(picture.width, picture.height)) return std::nullopt;
        return picture;
    }
    if (word != "GIF" && word != "JPG" && word != "JPEG" && word != "BMP" && word != "PNG")
        return std::nullopt;
    // Without a registered decoder, every picture type other than KOL and KOT gives nullopt.
    if (!Decoder()) return std::nullopt;
    std::optional<TRgbaImage> picture = Decoder()(bytes, word);
    // The decoder's result is checked like any input: its sides must pass the cap and its pixel
    // vector must hold exactly width times height entries.
    if (!picture || !IsDrawablePictureSize(picture->width, picture->height) ||
        picture->pixels.size() !=
            static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height))
        return std::nullopt;
    return picture;
}

} // namespace

void SetPictureDecoder(TPictureDecoder decoder) {
    Decoder() = std::move(decoder);
}
bool HasPictureDecoder() {
    return static_cast<bool>(Decoder());
}

bool IsDrawablePictureSize(std::int64_t width, std::int64_t height) {
    // Sides are at most 8192, so the product fits in 64 bits; 8192 by 2048 is exactly
    // kMaxPicturePixels and passes, 8192 by 2049 does not.
    return width > 1 && height > 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

bool IsPictureBlockType(TBlockTypeId type) {
    // The cases are those that BlockScreen and BlockPicture accept, and the three lists must
    // change together.
    switch (type) {
    case btScreenSection:
    case btScreenWithBorder:
    case btTimexHiColourScreen:
    case btTimexHiColourScreenMlt:
    case btStandardData:
    case btCustomData:
    case btBrokenStandardData:
    case btBrokenCustomData:
    case btExtendedData:
    case btPixelsData:
    case btPictureData:
    case btColorCharMap:
    case btTransparentCharMap:
    case btBifrostCtile:
    case btNirvanaBtile:
        return true;
    default:
        return false;
    }
}

std::optional<TBlockScreen> BlockScreen(const TSpectrumFile& file, int index) {
    if (index < 0 || index >= file.Count()) return std::nullopt;
    const TBlockTypeId type = file.GetBlockType(index);
    bool takesPalette = false;
    // Only the four screen types take a palette; the data types become screens only when their
    // effective length matches a drawn kind.
    switch (type) {
    case btScreenSection:
    case btScreenWithBorder:
    case btTimexHiColourScreen:
    case btTimexHiColourScreenMlt:
        takesPalette = true;
        break;
    case btStandardData:
    case btCustomData:
    case btBrokenStandardData:
    case btBrokenCustomData:
    case btExtendedData:
    case btPixelsData:
        break;
    default:
        return std::nullopt;
    }
    // A following ULAplus palette colours the screen; only a whole one
    // counts. The border of a bordered screen is not drawn.
    std::span<const std::uint8_t> palette;
    if (takesPalette && file.GetBlockType(index + 1) == btUlaPlusPalette &&
        file.GetBlockData(index + 1).size() == static_cast<std::size_t>(kUlaPlusPaletteBlockSize))
        palette = file.GetBlockData(index + 1);
    const bool isMlt = type == btTimexHiColourScreenMlt;
    // The length is known before anything is copied: most blocks are no screen.
    const std::span<const std::uint8_t> data = file.GetBlockData(index);
    // The appended palette counts toward the length, so a screen and its ULAplus palette together
    // can match a kind that the screen alone would not.
    const std::int64_t length =
        EffectiveDataLength(data.size(), file.GetBlockSkip(index), file.GetBlockExpand(index)) +
        static_cast<std::int64_t>(palette.size());
    // The cap keeps the length within int before FindScreenKind gets it.
    if (length > kMaxScreenLength) return std::nullopt;
    std::optional<TScreenKindInfo> info = FindScreenKind(static_cast<int>(length), isMlt);
    if (!info || !IsDrawnScreenKind(info->kind)) return std::nullopt;
    TBlockScreen screen;
    // Bytes are copied only after the kind has matched.
    screen.bytes = ApplySkipExpand(data, file.GetBlockSkip(index), file.GetBlockExpand(index));
    screen.bytes.insert(screen.bytes.end(), palette.begin(), palette.end());
    screen.isMlt = isMlt;
    return screen;
}

std::optional<TRgbaImage> BlockPicture(const TSpectrumFile& file, int index) {
    if (index < 0 || index >= file.Count()) return std::nullopt;
    // Screens are tried first, so a data block whose effective length matches a screen kind is
    // drawn as a screen.
    if (std::optional<TBlockScreen> screen = BlockScreen(file, index))
        return ScreenPicture(screen->bytes, screen->isMlt);
    const TBlockTypeId type = file.GetBlockType(index);
    if (type != btPictureData && type != btColorCharMap && type != btTransparentCharMap &&
        type != btBifrostCtile && type != btNirvanaBtile)
        return std::nullopt;
    TByteBuffer bytes = ApplySkipExpand(file.GetBlockData(index), file.GetBlockSkip(index),
                                        file.GetBlockExpand(index));
    switch (type) {
    case btPictureData:
        return DecodedPicture(file, index, bytes);
    case btColorCharMap:
    case btTransparentCharMap: {
        // Character map values are the ID text, then the width and the height in cells; all three
        // must be there.
        TBlockValues values = file.GetBlockValues(index).values;
        std::optional<std::int64_t> xChars =
            values.size() > 2 ? ParseDecimal(values[1]) : std::nullopt;
        std::optional<std::int64_t> yChars =
            values.size() > 2 ? ParseDecimal(values[2]) : std::nullopt;
        // Only the upper bound is tested here; DrawCharMap refuses zero and negative counts.
        if (!xChars || !yChars || *xChars > kMaxPictureSide || *yChars > kMaxPictureSide)
            return std::nullopt;
        return DrawCharMap(bytes, static_cast<int>(*xChars), static_cast<int>(*yChars),
                           type == btTransparentCharMap, SharedPalette().Colors());
    }
    case btBifrostCtile:
        return DrawTile(bytes, TTileKind::Ctile, SharedPalette().Colors());
    // Only btNirvanaBtile reaches here, since the type test above lets just five types through.
    default: // btNirvanaBtile
        return DrawTile(bytes, TTileKind::Btile, SharedPalette().Colors());
    }
}

bool RenderBlockPicture(TRgbaImage& target, const TSpectrumFile& file, int index, bool fullSize) {
    std::optional<TRgbaImage> picture = BlockPicture(file, index);
    if (!picture) return false;
    // The picture is moved when it is kept whole; otherwise ShrinkImage fits it into the target's
    // existing size.
    if (fullSize)
        target = std::move(*picture);
    else
        ShrinkImage(*picture, target);
    return true;
}
