// SPDX-License-Identifier: GPL-3.0-or-later
// Screen files: read into screen, palette and port blocks by the file's
// size; written from the list's first screen block and an optional palette.

#include "screenfile.h"

#include "formats/codeoutcome.h"

#include "model/blocktypes.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/spectrummemory.h"
#include "screenkinds.h"
#include "ulapalette.h"

#include <array>

namespace {

// Copies bytes [from, from + count); the caller must keep this inside the span, which the read
// path does by first matching the exact file size in FindScreenKind.
TByteBuffer Slice(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t count) {
    return TByteBuffer(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

void AddPalette(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::size_t from) {
    file.AddDataBlock(btUlaPlusPalette, false, Slice(bytes, from, kUlaPlusPaletteBlockSize), -1);
}

// The block types that can supply a screen's bytes. The Timex hi-colour type counts only for an
// SCR write and its MLT variant only for an MLT write.
bool IsScreenBlockType(int type, bool isMlt) {
    switch (type) {
    case btScreenSection:
    case btStandardData:
    case btCustomData:
    case btBrokenStandardData:
    case btBrokenCustomData:
    case btFragmentData:
    case btExtendedData:
    case btExtendedFragmentData:
    case btScreenWithBorder:
    case btPixelsData:
        return true;
    case btTimexHiColourScreen:
        return !isMlt;
    case btTimexHiColourScreenMlt:
        return isMlt;
    default:
        return false;
    }
}

// Blocks a screen file leaves out without losing anything.
bool IsIgnoredBlockType(TBlockTypeId type) {
    return type == btUlaPlusPalette || FileInformationTypes().Contains(type);
}

// File information items are always added when a file is read through the format table;
// CodeOutcome pairs the code with its message.
TFormatResult ReadAs(TSpectrumFile& file, const TReadRequest& request, bool isMlt) {
    TScreenFileResult code =
        ReadScreenFile(file, request.bytes, isMlt, true, request.fileType, request.crcText);
    return CodeOutcome(code, ScreenFileMessage);
}

} // namespace

namespace {

constexpr TCodeMessages<TScreenFileResult> kScreenFileMessages({
    {TScreenFileResult::Ok, ""},
    {TScreenFileResult::InternalError, "Internal error!"},
    {TScreenFileResult::MissingScreen, "Missing compatible screen block!"},
    {TScreenFileResult::WriteError, "File write error!"},
    {TScreenFileResult::ReadError, "File read error!"},
    {TScreenFileResult::OnlyOneScreen, "Only one screen block expected!"},
    {TScreenFileResult::UnknownSize, "Unknown screen size!"},
    {TScreenFileResult::PaletteExpected, "Palette block expected!"},
});

} // namespace

std::string ScreenFileMessage(TScreenFileResult code) {
    return std::string(kScreenFileMessages[code]);
}

TScreenFileResult ReadScreenFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                                 bool isMlt, bool addFileInfo, TFileTypeId fileType,
                                 std::string_view crcText) {
    // The exact size and the MLT flag pick the kind; an unknown size is rejected before any block
    // or item is added.
    std::optional<TScreenKindInfo> info = FindScreenKind(static_cast<int>(bytes.size()), isMlt);
    if (!info) return TScreenFileResult::UnknownSize;
    try {
        TUpdateGuard guard(file);
        if (addFileInfo)
            AddFileInfoItems(file, fileType, crcText, true,
                             static_cast<std::int64_t>(bytes.size()));
        // For the Timex kinds the hi-colour screen size is the split point: the screen ends here,
        // and a palette or the port byte follows.
        const std::size_t hiColour = kTimexHiColourScreenSize;
        switch (info->kind) {
        case skStandard:
            file.AddDataBlock(btScreenSection, false, Slice(bytes, 0, kScreenSize), -1);
            break;
        case skStandardPalette:
            file.AddDataBlock(btScreenSection, false, Slice(bytes, 0, kScreenSize), -1);
            AddPalette(file, bytes, kScreenSize);
            break;
        case skTimexHiColour:
        case skTimexHiColourPalette:
        case skMlt:
        case skMltPalette: {
            TBlockTypeId type = info->mlt ? btTimexHiColourScreenMlt : btTimexHiColourScreen;
            file.AddDataBlock(type, false, Slice(bytes, 0, hiColour), -1);
            if (info->paletteAppended) AddPalette(file, bytes, hiColour);
            break;
        }
        // The block keeps every byte, and the byte at offset hiColour is also stored as the port
        // FF item.
        case skTimexHiRes:
            file.AddDataBlock(btTimexHiResScreen, false, Slice(bytes, 0, bytes.size()), -1);
            file.AddItem(btPortFF, false, {bytes[hiColour]});
            break;
        // Here the screen block stops before the port byte, and the palette starts one byte later,
        // just after that byte.
        case skTimexHiResPalette:
            file.AddDataBlock(btTimexHiResScreen, false, Slice(bytes, 0, hiColour), -1);
            AddPalette(file, bytes, hiColour + 1);
            file.AddItem(btPortFF, false, {bytes[hiColour]});
            break;
        case skPixelsOnly:
            file.AddDataBlock(btPixelsData, false, Slice(bytes, 0, kScreenPixelsSize), -1);
            break;
        case skIfli:
            file.AddDataBlock(btIfliScreen, false, Slice(bytes, 0, kIfliScreenSize), -1);
            break;
        }
    } catch (const std::exception&) {
        return TScreenFileResult::InternalError;
    }
    return TScreenFileResult::Ok;
}

TScreenFileResult WriteScreenFile(const TSpectrumFile& file, TByteBuffer& out, bool isMlt,
                                  bool& notConvertible) {
    notConvertible = false;
    int screen = -1;
    // The first screen-type block is the one written. Blocks that are neither screens nor ignored
    // types set notConvertible; a second screen block does not, but the layout check below then
    // fails.
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (IsScreenBlockType(type, isMlt)) {
            if (screen < 0) screen = i;
        } else if (!IsIgnoredBlockType(type)) {
            notConvertible = true;
        }
    }
    if (screen < 0) return TScreenFileResult::MissingScreen;

    int firstPalette = file.FindBlockOfType(0, btUlaPlusPalette);
    // Two layouts are accepted: the screen is the last block with no palette anywhere, or exactly
    // one palette block comes right after it as the last block. With screen 0 and blocks 1 and 2
    // after it, palette is 1 but the last index is 2, so the result is OnlyOneScreen. A palette
    // before the screen also fails, since firstPalette differs from screen + 1.
    bool alone = screen == file.Count() - 1 && firstPalette < 0;
    int palette = screen + 1;
    if (!alone) {
        if (palette != file.Count() - 1 || (firstPalette >= 0 && firstPalette != palette))
            return TScreenFileResult::OnlyOneScreen;
        if (file.GetBlockType(palette) != btUlaPlusPalette ||
            file.GetBlockDataSize(palette) != static_cast<std::size_t>(kUlaPlusPaletteBlockSize))
            return TScreenFileResult::PaletteExpected;
    }
    // Skip and expand are applied first, and the resulting size must be a known kind for this MLT
    // flag; otherwise the result is MissingScreen.
    TByteBuffer bytes = ApplySkipExpand(file.GetBlockData(screen), file.GetBlockSkip(screen),
                                        file.GetBlockExpand(screen));
    if (!FindScreenKind(static_cast<int>(bytes.size()), isMlt))
        return TScreenFileResult::MissingScreen;
    try {
        // The bytes are appended to whatever out already holds.
        out.insert(out.end(), bytes.begin(), bytes.end());
        if (!alone) {
            std::span<const std::uint8_t> colours = file.GetBlockData(palette);
            out.insert(out.end(), colours.begin(), colours.end());
        }
    } catch (const std::exception&) {
        return TScreenFileResult::WriteError;
    }
    return TScreenFileResult::Ok;
}

TFormatResult ReadScrFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadAs(file, request, false);
}

TFormatResult ReadMltFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadAs(file, request, true);
}

// Reads exactly as SCR; the file size alone tells FindScreenKind that it is an IFLI screen.
TFormatResult ReadIfliFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadAs(file, request, false);
}

TFormatResult WriteScrFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    bool notConvertible = false;
    TScreenFileResult code = WriteScreenFile(file, out, false, notConvertible);
    return CodeOutcome(code, ScreenFileMessage, notConvertible);
}

TFormatResult WriteMltFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    bool notConvertible = false;
    TScreenFileResult code = WriteScreenFile(file, out, true, notConvertible);
    return CodeOutcome(code, ScreenFileMessage, notConvertible);
}
