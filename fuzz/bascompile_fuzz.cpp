// SPDX-License-Identifier: GPL-3.0-or-later
// BAS, POK, BSC and BSD files are untrusted text and bytes. A BAS file read
// and written again must read back to the same program, or the writer must
// say that it cannot hold it.

#include "formats/basic/basformat.h"
#include "formats/basic/basinformat.h"
#include "formats/basic/pokformat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

TReadRequest Request(std::span<const std::uint8_t> bytes, TFileTypeId fileType) {
    TReadRequest request;
    request.bytes = bytes;
    request.fileName = "fuzz.bas";
    request.fileType = fileType;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    request.options.showMessages = false;
    return request;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    {
        TSpectrumFile pok;
        ReadPokFile(pok, Request(bytes, ftPok));
        TSpectrumFile bsc;
        ReadBscFile(bsc, Request(bytes, ftBsc));
        TSpectrumFile bsd;
        ReadBsdFile(bsd, Request(bytes, ftBsd));
    }
    TSpectrumFile file;
    if (!ReadBasFile(file, Request(bytes, ftBas)).ok) return 0;
    TByteBuffer text;
    TFormatResult written = WriteBasFile(file, text, TWriteRequest{"fuzz.bas", ftBas, nullptr});
    if (!written.ok) __builtin_trap();
    if (written.notConvertible) return 0;
    TSpectrumFile again;
    if (!ReadBasFile(again, Request(text, ftBas)).ok) __builtin_trap();
    // FILE TYPE, FILE INFO, header, data: the same header and data.
    for (int i = 2; i < 4; ++i) {
        std::span<const std::uint8_t> a = file.GetBlockData(i), b = again.GetBlockData(i);
        if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) __builtin_trap();
    }
    return 0;
}
