// SPDX-License-Identifier: GPL-3.0-or-later
// Hobeta files are untrusted: whatever loads is also written back, so that the
// TR-DOS writers see hostile files too.

#include "formats/disk/trdformat.h"
#include "formats/disk/trdwriter.h"
#include "model/filetypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSpectrumFile file;
    TReadRequest request;
    request.bytes = {data, size};
    request.fileType = ftHobetaCode;
    request.fileSize = static_cast<std::int64_t>(size);
    request.options.showMessages = false;
    TFormatResult result = ReadHobetaFile(file, request);
    if (!result.ok) {
        if (result.message.empty() || file.DiskImage()) __builtin_trap();
        return 0;
    }
    TByteBuffer out;
    WriteHobetaFile(file, out, {});
    return 0;
}
