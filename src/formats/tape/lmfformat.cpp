// LMF meta files (.lmf): the block list's own serialized form
// (model/blocklisttext.h) kept as a file of its own.

#include "lmfformat.h"

TFormatResult ReadLmfFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    result.code = TResultCode::OfNumber(
        LoadLMF(file, request.bytes, request.crcText, request.progress, true, request.fileSize));
    result.ok = result.code == lmfOk;
    result.message = LmfMessage(result.code.Number());
    return result;
}

TFormatResult WriteLmfFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest& request) {
    TFormatResult result;
    result.code = TResultCode::OfNumber(SaveLMF(file, out, false, request.progress));
    result.ok = result.code == lmfOk;
    result.message = LmfMessage(result.code.Number());
    return result;
}
