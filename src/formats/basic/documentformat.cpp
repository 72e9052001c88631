// Text documents kept whole as one block.

#include "documentformat.h"

#include "model/filetypes.h"

namespace {

constexpr int kInstructionsType = 62;
constexpr int kOldQuillpadType = 63;
constexpr int kQuillpadType = 251;

struct TDocumentKind {
    int fileType;
    int blockType;
    const char* name; // nullptr: the block has no values
};

constexpr TDocumentKind kKinds[] = {
    {15, kInstructionsType, nullptr},
    {54, kOldQuillpadType, "QOL-document"},
    {55, kOldQuillpadType, "QRY-document"},
    {57, kQuillpadType, "QPD-document"},
};

} // namespace

TFormatResult ReadDocumentFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    for (const TDocumentKind& kind : kKinds) {
        if (kind.fileType != request.fileType) continue;
        TUpdateGuard guard(file);
        AddFileInfoItems(file, kind.fileType, request.crcText, true, request.fileSize);
        TBlockArgs args;
        if (kind.name) args.emplace_back(kind.name);
        // The bytes stay as they are, line ends included: the document is only carried.
        file.AddDataBlock(kind.blockType, false,
                          TByteBuffer(request.bytes.begin(), request.bytes.end()), -1, args);
        result.ok = true;
        return result;
    }
    result.code = 1;
    result.message = "Files of this type cannot be read.";
    return result;
}
