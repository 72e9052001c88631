#pragma once
// BASin's binary companions of BAS files: BSC (a CODE or SCREEN$ file) and
// BSD (an array), each a 17-byte tape header followed by exactly the data it
// describes. Also the result codes these and the BAS writer share.

#include "model/formatcontract.h"

#include <string>

enum TBasinResult : int {
    bsOk = 0,
    bsUnexpectedEnd = 1,
    bsReadError = 2,
    bsUnmatchingLength = 3,
    bsMissingArrayIndicator = 4,
    bsHeaderMismatch = 5,
    bsMissingBody = 6,
    bsWrongHeaderSize = 7,
    bsInternalError = 8,
    bsProgramTooBig = 9,
    bsBodiesWithoutHeaders = 10,
    bsByteHeaderMismatch = 11,
    bsMissingCodeBody = 12,
    bsWriteError = 13,
    bsBadCodeAddress = 14,
    bsTooManyPrograms = 15,
    bsTooManyCodeSections = 16,
};

std::string BasinMessage(int code);

inline constexpr int kBasinHeaderSize = 17;

// Headers that have a data block after them on tape (besides program headers).
bool IsTapeFileHeaderType(int type);

TFormatResult ReadBscFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadBsdFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteBscFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
