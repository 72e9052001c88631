// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// BASin's binary companions of BAS files: BSC (a CODE or SCREEN$ file) and
// BSD (an array), each a 17-byte tape header followed by exactly the data it
// describes. Also the result codes these and the BAS writer share.

#include "model/formatcontract.h"

#include <string>

enum class TBasinResult : int {
    Ok = 0,
    UnexpectedEnd = 1,
    ReadError = 2,
    UnmatchingLength = 3,
    MissingArrayIndicator = 4,
    HeaderMismatch = 5,
    MissingBody = 6,
    WrongHeaderSize = 7,
    InternalError = 8,
    ProgramTooBig = 9,
    BodiesWithoutHeaders = 10,
    ByteHeaderMismatch = 11,
    MissingCodeBody = 12,
    WriteError = 13,
    BadCodeAddress = 14,
    TooManyPrograms = 15,
    TooManyCodeSections = 16,
    Count,
};

std::string BasinMessage(TBasinResult code);

inline constexpr int kBasinHeaderSize = 17;

// Headers that have a data block after them on tape (besides program headers).
bool IsTapeFileHeaderType(int type);

TFormatResult ReadBscFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadBsdFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteBscFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
