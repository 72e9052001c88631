// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files as picture blocks: the bytes are stored, never decoded here.

#include "picturefile.h"

#include "model/filetypes.h"

#include <array>

namespace {

struct TPictureKind {
    TFileTypeId fileType;
    const char* word;
};

// Each file type maps to the word its picture block is named by. PictureTypeWord scans this table,
// and any type not listed gets an empty word, which ReadPictureFile treats as "not a picture".
constexpr std::array<TPictureKind, 6> kKinds = {{
    {ftBmp, "BMP"},
    {ftGif, "GIF"},
    {ftJpg, "JPG"},
    {ftPng, "PNG"},
    {ftKol, "KOL"},
    {ftKot, "KOT"},
}};

TFormatResult Failure(std::string message) {
    TFormatResult result;
    result.code = TPlainResult::Failed;
    result.message = std::move(message);
    return result;
}

} // namespace

std::string PictureTypeWord(TFileTypeId fileType) {
    for (const TPictureKind& kind : kKinds)
        if (kind.fileType == fileType) return kind.word;
    return {};
}

TFormatResult ReadPictureFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                              TFileTypeId fileType, std::string_view crcText) {
    // The type is checked before the bytes, so an unlisted type fails with "No picture format!"
    // even when the file is empty.
    std::string word = PictureTypeWord(fileType);
    if (word.empty()) return Failure("No picture format!");
    if (bytes.empty()) return Failure("File read error!");
    TUpdateGuard guard(file);
    AddFileInfoItems(file, fileType, crcText, true, static_cast<std::int64_t>(bytes.size()));
    // The whole file is copied unchanged into one block, named for its type, e.g. "PNG-picture"
    // with word "PNG"; the guard is held across both this and the file information items.
    file.AddDataBlock(btPictureData, false, TByteBuffer(bytes.begin(), bytes.end()), -1,
                      {word + "-picture", word});
    TFormatResult result;
    result.ok = true;
    return result;
}

TFormatResult ReadPictureFileRequest(TSpectrumFile& file, const TReadRequest& request) {
    return ReadPictureFile(file, request.bytes, request.fileType, request.crcText);
}
