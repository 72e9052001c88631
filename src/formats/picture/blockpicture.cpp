// Block pictures: the block's effective bytes drawn by its type.

#include "blockpicture.h"

#include "screenkinds.h"
#include "screenrender.h"
#include "shrinkimage.h"
#include "ulapalette.h"

namespace {

TPictureDecoder& Decoder() {
    static TPictureDecoder decoder;
    return decoder;
}

std::optional<TRgbaImage> ScreenPicture(std::span<const std::uint8_t> bytes, bool isMlt) {
    std::optional<TScreenKindInfo> info = FindScreenKind(static_cast<int>(bytes.size()), isMlt);
    if (!info || !IsDrawnScreenKind(info->kind)) return std::nullopt;
    return RenderScreen(bytes, info->kind, SharedPalette().Colors());
}

std::optional<TRgbaImage> DecodedPicture(const TSpectrumFile& file, int index,
                                         std::span<const std::uint8_t> bytes) {
    TBlockValues values = file.GetBlockValues(index).values;
    std::string word = values.size() > 1 ? values[1] : std::string();
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // KOL and KOT pictures are drawn by their own readers once those exist
    // here; until then such blocks show no picture.
    if (word != "GIF" && word != "JPG" && word != "JPEG" && word != "BMP" && word != "PNG")
        return std::nullopt;
    if (!Decoder()) return std::nullopt;
    std::optional<TRgbaImage> picture = Decoder()(bytes, word);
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
    return width > 1 && height > 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

std::optional<TRgbaImage> BlockPicture(const TSpectrumFile& file, int index) {
    if (index < 0 || index >= file.Count()) return std::nullopt;
    TBlockTypeId type = file.GetBlockType(index);
    TByteBuffer bytes = ApplySkipExpand(file.GetBlockData(index), file.GetBlockSkip(index),
                                        file.GetBlockExpand(index));
    switch (type) {
    case btScreenSection:
    case btScreenWithBorder:
    case btTimexHiColourScreen:
    case btTimexHiColourScreenMlt: {
        // A following ULAplus palette colours the screen; only a whole one
        // counts. The border of a bordered screen is not drawn.
        std::span<const std::uint8_t> palette = file.GetBlockData(index + 1);
        if (file.GetBlockType(index + 1) == btUlaPlusPalette &&
            palette.size() == static_cast<std::size_t>(kUlaPlusPaletteBlockSize))
            bytes.insert(bytes.end(), palette.begin(), palette.end());
        return ScreenPicture(bytes, type == btTimexHiColourScreenMlt);
    }
    case btStandardData:
    case btCustomData:
    case btBrokenStandardData:
    case btBrokenCustomData:
    case btExtendedData:
    case btPixelsData:
        return ScreenPicture(bytes, false);
    case btPictureData:
        return DecodedPicture(file, index, bytes);
    // Character maps and tiles are drawn once their formats are read here;
    // until then they show no picture.
    default:
        return std::nullopt;
    }
}

bool RenderBlockPicture(TRgbaImage& target, const TSpectrumFile& file, int index, bool fullSize) {
    std::optional<TRgbaImage> picture = BlockPicture(file, index);
    if (!picture) return false;
    if (fullSize)
        target = std::move(*picture);
    else
        ShrinkImage(*picture, target);
    return true;
}
