// SPDX-License-Identifier: GPL-3.0-or-later
// KOL files: kept as picture blocks when read; a screen of the list becomes
// KOL text with its attributes in line order when there is no KOL block.

#include "kolformat.h"

#include "formats/codeoutcome.h"

#include "model/filetypes.h"
#include "model/spectrummemory.h"
#include "model/textnumbers.h"
#include "screenfile.h"
#include "screenkinds.h"
#include "screenrender.h"

namespace {

// The name and the word are the two values ReadKolFile stores with each block, and
// IsKolPictureBlock recognises a KOL block by them.
constexpr std::string_view kKolWord = "KOL";
constexpr std::string_view kKolName = "KOL-picture";
// One attribute byte per 8 pixels across a line.
constexpr int kScreenColumns = kScreenWidth / 8;

// The comparison ignores case, so a block whose first two values differ from these only in case
// still counts as a KOL picture.
bool IsKolPictureBlock(const TSpectrumFile& file, int index) {
    TBlockValues values = file.GetBlockValues(index).values;
    return values.size() > 1 && AsciiUpperCase(values[0]) == AsciiUpperCase(kKolName) &&
           AsciiUpperCase(values[1]) == kKolWord;
}

} // namespace

// The screen size and isMlt select the kind. The pixel bytes are unpacked into a plain bit image,
// and the colour bytes KOL keeps for that kind are gathered in line order. Both, with any appended
// palette, are passed to BuildKolText.
TKolResult ScreenKolText(std::span<const std::uint8_t> screen, bool isMlt, std::string& text) {
    std::optional<TScreenKindInfo> info = FindScreenKind(static_cast<int>(screen.size()), isMlt);
    // An unrecognised screen size gives BadContent before anything is built.
    if (!info) return TKolResult::BadContent;
    TBitImage pixels{kScreenWidth, kScreenHeight, {}};
    pixels.bits.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, false);
    // Bit 7 of each pixel byte is the leftmost of its eight pixels.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            pixels.Set(x, y,
                       (screen[static_cast<std::size_t>(ScreenPixelOffset(y, x / 8))] &
                        (0x80 >> (x % 8))) != 0);
    TByteBuffer attributes;
    std::optional<std::span<const std::uint8_t>> palette;
    const auto colours = screen.subspan(kScreenPixelsSize);
    switch (info->kind) {
    case skStandard:
    case skStandardPalette:
        // Standard screens keep their attribute area in its stored order.
        attributes.assign(colours.begin(), colours.begin() + kScreenAttributesSize);
        break;
    case skTimexHiColour:
    case skTimexHiColourPalette:
        // Colour bytes lie in the pixel layout; KOL keeps one row per line.
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenColumns; ++x)
                attributes.push_back(colours[static_cast<std::size_t>(ScreenPixelOffset(y, x))]);
        break;
    case skMlt:
    case skMltPalette:
        // MLT colour bytes are taken as they are, one for each pixel byte.
        attributes.assign(colours.begin(), colours.begin() + kScreenPixelsSize);
        break;
    // A screen without colours leaves attributes empty.
    case skPixelsOnly:
        break;
    case skTimexHiRes:
    case skTimexHiResPalette:
        return TKolResult::UnsupportedScreen;
    default:
        return TKolResult::BadContent;
    }
    // An appended palette is the last kPaletteSize bytes of the screen.
    if (info->paletteAppended)
        palette = screen.subspan(screen.size() - static_cast<std::size_t>(kPaletteSize));
    return BuildKolText(pixels, attributes, 0, 0, 0, 0, palette, true, text);
}

TKolResult ReadKolFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText) {
    // Empty input counts as a read error.
    if (bytes.empty()) return TKolResult::ReadError;
    try {
        // The text is kept unparsed, as one picture block tagged with the KOL name and word; it is
        // parsed only when drawn.
        TUpdateGuard guard(file);
        AddFileInfoItems(file, ftKol, crcText, true, static_cast<std::int64_t>(bytes.size()));
        file.AddDataBlockFrom(btPictureData, false, bytes, -1,
                              {std::string(kKolName), std::string(kKolWord)});
    } catch (const std::exception&) {
        return TKolResult::ReadError;
    }
    return TKolResult::Ok;
}

TKolResult KolOutput(const TSpectrumFile& file, int startIndex, std::string& text, int& usedIndex,
                     bool& notConvertible) {
    notConvertible = false;
    usedIndex = -1;
    text.clear();
    try {
        // Only the first picture block at or after startIndex is checked. If it is not a KOL
        // block, the output is built from a written screen instead.
        int picture = file.FindBlockOfType(std::max(startIndex, 0), btPictureData);
        if (picture >= 0 && IsKolPictureBlock(file, picture)) {
            std::span<const std::uint8_t> bytes = file.GetBlockData(picture);
            // An empty KOL block gives BadContent rather than an empty file.
            if (bytes.empty()) return TKolResult::BadContent;
            usedIndex = picture;
            text.assign(TextOf(bytes));
            return TKolResult::Ok;
        }
        // An MLT screen block anywhere in the list selects the MLT layout for the screen that is
        // written.
        const bool isMlt = file.FindBlockOfType(0, btTimexHiColourScreenMlt) >= 0;
        TByteBuffer screen;
        if (WriteScreenFile(file, screen, isMlt, notConvertible) != TScreenFileResult::Ok)
            return TKolResult::BadContent;
        return ScreenKolText(screen, isMlt, text);
    } catch (const std::exception&) {
        return TKolResult::WriteError;
    }
}

TKolResult WriteKolFile(const TSpectrumFile& file, int startIndex, TByteBuffer& out, int& usedIndex,
                        bool& notConvertible) {
    std::string text;
    TKolResult code = KolOutput(file, startIndex, text, usedIndex, notConvertible);
    if (code != TKolResult::Ok) return code;
    // usedIndex is set only when a stored KOL block was copied. For text built from a screen it
    // stays at -1, and notConvertible keeps the value WriteScreenFile gave it.
    if (usedIndex >= 0) {
        // A KOL file holds one picture: every other block is left behind.
        for (int i = 0; i < file.Count(); ++i)
            if (i != usedIndex && !FileInformationTypes().Contains(file.GetBlockType(i)))
                notConvertible = true;
    }
    try {
        // Nothing is appended to out when an earlier step failed.
        out.insert(out.end(), text.begin(), text.end());
    } catch (const std::exception&) {
        return TKolResult::WriteError;
    }
    return TKolResult::Ok;
}

TKolResult DrawKolPicture(std::span<const std::uint8_t> kolBytes, const TPaletteColours& shared,
                          TRgbaImage& image) {
    TKolPicture picture;
    TKolResult code = ParseKolText(SplitTextLines(TextOf(kolBytes)), picture);
    if (code != TKolResult::Ok) return code;
    // A picture that is not opaque returns Transparent without painting anything.
    if (!picture.Opaque()) return TKolResult::Transparent;
    TPaletteColours colours = shared;
    // A palette in the KOL text replaces the shared colours; without one, the shared colours are
    // used.
    if (!picture.palette.empty())
        colours = PaletteFromUlaPlusBytes(
            std::span<const std::uint8_t, kPaletteSize>(picture.palette.data(), kPaletteSize));
    std::optional<TRgbaImage> painted =
        PaintAttributedPicture(picture.pixels, picture.attributes, picture.cellHeight, colours);
    if (!painted) return TKolResult::BadContent;
    image = std::move(*painted);
    return TKolResult::Ok;
}

TFormatResult ReadKolFileRequest(TSpectrumFile& file, const TReadRequest& request) {
    return CodeOutcome(ReadKolFile(file, request.bytes, request.crcText), KolMessage);
}

TFormatResult WriteKolFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest&) {
    int usedIndex = -1;
    bool notConvertible = false;
    // The output always starts the search at the first block; the request's settings are not used.
    TKolResult code = WriteKolFile(file, 0, out, usedIndex, notConvertible);
    return CodeOutcome(code, KolMessage, notConvertible);
}
