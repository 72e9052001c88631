// SPDX-License-Identifier: GPL-3.0-or-later
// KOT text is read from untrusted input: drawn as a picture and read into
// blocks; a map read whole must write out and read back to as many blocks.

#include "formats/picture/kotformat.h"
#include "formats/picture/ulapalette.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    TRgbaImage image;
    DrawKotPicture(bytes, DefaultPaletteColours(), image);
    TSpectrumFile file;
    if (ReadKotFile(file, bytes, "") != TKotResult::Ok) return 0;
    TByteBuffer out;
    bool notConvertible = false;
    if (WriteKotFile(file, out, notConvertible) != TKotResult::Ok) __builtin_trap();
    TSpectrumFile again;
    if (ReadKotFile(again, out, "") != TKotResult::Ok || again.Count() != file.Count())
        __builtin_trap();
    return 0;
}
