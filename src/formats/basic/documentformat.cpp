// SPDX-License-Identifier: GPL-3.0-or-later
// Text documents kept whole as one block.

#include "documentformat.h"

#include "model/filetypes.h"

namespace {

struct TDocumentKind {
    TFileTypeId fileType;
    TBlockTypeId blockType;
    const char* name; // nullptr: the block has no values
};

constexpr TDocumentKind kKinds[] = {
    {ftText, btInstructions, nullptr},
    {ftQol, btOldQuillpadText, "QOL-document"},
    {ftQry, btOldQuillpadText, "QRY-document"},
    {ftQpd, btQuillpadText, "QPD-document"},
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
    result.code = TPlainResult::Failed;
    result.message = "Files of this type cannot be read.";
    return result;
}
