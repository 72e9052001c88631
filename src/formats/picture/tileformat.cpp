// SPDX-License-Identifier: GPL-3.0-or-later
// Tile files: cut into blocks of the tile size.

#include "tileformat.h"

#include "model/codemessages.h"
#include "model/filetypes.h"

namespace {

// File type recorded for each tile kind; a value outside the three kinds falls back to the ctile
// type.
TFileTypeId FileTypeOf(TTileKind kind) {
    switch (kind) {
    case TTileKind::Ctile:
        return ftCtile;
    case TTileKind::Btile:
        return ftBtile;
    case TTileKind::Wtile:
        return ftWtile;
    }
    return ftCtile;
}

// The result holds the code, is ok only for Ok, and gets a message only on failure.
TFormatResult ReadAs(TSpectrumFile& file, const TReadRequest& request, TTileKind kind) {
    TFormatResult result;
    TTileResult code = ReadTileFile(file, request.bytes, kind, request.crcText);
    result.code = code;
    result.ok = code == TTileResult::Ok;
    if (!result.ok) result.message = TileMessage(code);
    return result;
}

} // namespace

namespace {

constexpr TCodeMessages<TTileResult> kTileMessages({
    {TTileResult::Ok, ""},
    {TTileResult::ReadError, "File read error!"},
});

} // namespace

std::string TileMessage(TTileResult code) {
    return std::string(kTileMessages[code]);
}

TTileResult ReadTileFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes, TTileKind kind,
                         std::string_view crcText) {
    // Tile size of the kind; every block added below is exactly this long.
    const std::size_t size = static_cast<std::size_t>(TileSize(kind));
    try {
        TUpdateGuard guard(file);
        AddFileInfoItems(file, FileTypeOf(kind), crcText, true,
                         static_cast<std::int64_t>(bytes.size()));
        // Only whole tiles are added: 130 bytes of 64-byte ctiles give two blocks and drop the
        // last 2 bytes. The test subtracts offset, which never passes bytes.size(), so it cannot
        // wrap.
        for (std::size_t offset = 0; bytes.size() - offset >= size; offset += size)
            file.AddDataBlockFrom(TileBlockType(kind), false, bytes.subspan(offset, size), -1);
    } catch (const std::exception&) {
        // Any exception while adding blocks turns into ReadError.
        return TTileResult::ReadError;
    }
    return TTileResult::Ok;
}

TFormatResult ReadCtileFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadAs(file, request, TTileKind::Ctile);
}

TFormatResult ReadBtileFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadAs(file, request, TTileKind::Btile);
}

TFormatResult ReadWtileFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadAs(file, request, TTileKind::Wtile);
}
