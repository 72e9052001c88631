// SPDX-License-Identifier: GPL-3.0-or-later
// LMF meta files (.lmf): the block list's own serialized form
// (model/blocklisttext.h) kept as a file of its own.

#include "lmfformat.h"

TFormatResult ReadLmfFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    TLmfResult code =
        LoadLMF(file, request.bytes, request.crcText, request.progress, true, request.fileSize);
    result.code = code;
    result.ok = code == TLmfResult::Ok;
    result.message = LmfMessage(code);
    return result;
}

TFormatResult WriteLmfFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request) {
    TFormatResult result;
    TLmfResult code = SaveLMF(file, out, false, request.progress);
    result.code = code;
    result.ok = code == TLmfResult::Ok;
    result.message = LmfMessage(code);
    return result;
}
