// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportrules.h"

#include "formats/picture/blockpicture.h"
#include "formats/picture/bmpwriter.h"
#include "formats/picture/gifwriter.h"
#include "formats/picture/jpegwriter.h"
#include "formats/picture/kolformat.h"
#include "formats/picture/picturefile.h"
#include "formats/picture/pngwriter.h"
#include "model/filetypes.h"
#include "model/spectrummemory.h"
#include "model/textnumbers.h"

namespace {

// The picture kinds a drawn screen is written as; KOT maps are made of KOL
// pictures placed by hand, so a screen does not become one.
bool IsDrawnPictureType(TFileTypeId fileType) {
    // KOL counts as a drawn picture here but has no case in Encoded; ExportBlockBytes sends it to
    // ScreenKolText before any encoder is reached.
    return fileType == ftPng || fileType == ftGif || fileType == ftBmp || fileType == ftJpg ||
           fileType == ftKol;
}

// Only PNG, GIF, BMP and JPG have an encoder; any other type, KOL included, falls to default and
// comes back as nullopt.
std::optional<TByteBuffer> Encoded(const TRgbaImage& picture, TFileTypeId fileType) {
    std::optional<std::vector<std::uint8_t>> encoded;
    switch (fileType) {
    case ftPng:
        encoded = EncodePng(picture);
        break;
    case ftGif:
        encoded = EncodeGif(picture);
        break;
    case ftBmp:
        encoded = EncodeBmp(picture);
        break;
    case ftJpg:
        encoded = EncodeJpeg(picture);
        break;
    default:
        break;
    }
    // Reached both by a failing encoder and by an unhandled type, so the caller cannot tell the
    // two apart.
    if (!encoded) return std::nullopt;
    return TByteBuffer(encoded->begin(), encoded->end());
}

} // namespace

const std::vector<TExportKind>& ExportKinds() {
    // Built once on first call, so the pointers that ExportKindOfFileType hands out stay valid for
    // the rest of the program.
    static const std::vector<TExportKind> kinds = {
        {"ExportAsBinAction", ftBin}, {"ExportAsScrAction", ftScr}, {"ExportAsJPGAction", ftJpg},
        {"ExportAsGIFAction", ftGif}, {"ExportAsPNGAction", ftPng}, {"ExportAsBMPAction", ftBmp},
        {"ExportAsKOLAction", ftKol}, {"ExportAsKOTAction", ftKot},
    };
    return kinds;
}

std::string BlockPictureWord(const TSpectrumFile& file, int row) {
    if (file.GetBlockType(row) != btPictureData) return {};
    TBlockValues values = file.GetBlockValues(row).values;
    // The type word is the second value; a picture block with fewer than two values gives an empty
    // word, which CanExportBlockAs never matches.
    return AsciiUpperCase(values.size() > 1 ? values[1] : std::string());
}

bool ExportsDrawnScreen(const TSpectrumFile& file, int row, TFileTypeId fileType) {
    // The row is checked before BlockScreen, which is only ever called on an existing row.
    if (row < 0 || row >= file.Count() || !IsDrawnPictureType(fileType)) return false;
    return BlockScreen(file, row).has_value();
}

bool CanExportBlockAs(const TSpectrumFile& file, int row, TFileTypeId fileType) {
    if (row < 0 || row >= file.Count() || !file.HasBlockData(row)) return false;
    if (fileType == ftBin) return true;
    if (fileType == ftScr) return file.GetBlockLength(row) == kScreenSize;
    std::string word = PictureTypeWord(fileType);
    if (word.empty()) return false;
    // A picture block is offered only as its own kind: a block whose word is "PNG" gives false for
    // ftGif here and never reaches the drawn-screen test.
    if (file.GetBlockType(row) == btPictureData) return BlockPictureWord(file, row) == word;
    return ExportsDrawnScreen(file, row, fileType);
}

const TExportKind* ExportKindOfFileType(TFileTypeId fileType) {
    for (const TExportKind& kind : ExportKinds())
        if (kind.fileType == fileType) return &kind;
    return nullptr;
}

TExportOutput ExportBlockBytes(const TSpectrumFile& file, int row, TFileTypeId fileType) {
    TExportOutput output;
    if (!CanExportBlockAs(file, row, fileType)) {
        output.message = "This block cannot be exported as this kind of file!";
        return output;
    }
    // SCR and BIN are never drawn types, so a 6912-byte screen exported as SCR takes this path and
    // is written byte for byte.
    if (!ExportsDrawnScreen(file, row, fileType)) {
        // Exactly the stored bytes: no skip, expand or conversion.
        output.bytes = file.GetBlockDataCopy(row);
        return output;
    }
    std::optional<TBlockScreen> screen = BlockScreen(file, row);
    if (fileType == ftKol) {
        std::string text;
        TKolResult code =
            screen ? ScreenKolText(screen->bytes, screen->isMlt, text) : TKolResult::BadContent;
        if (code != TKolResult::Ok) {
            output.message = KolMessage(code);
            return output;
        }
        output.bytes = TByteBuffer(text.begin(), text.end());
        return output;
    }
    // The same drawing as the preview and the command line's render.
    std::optional<TRgbaImage> picture = BlockPicture(file, row);
    if (picture) output.bytes = Encoded(*picture, fileType);
    // Covers both a block that gives no picture and an encoder that fails on it.
    if (!output.bytes) output.message = "The picture could not be made!";
    return output;
}
