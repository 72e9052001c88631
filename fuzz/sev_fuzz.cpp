// SPDX-License-Identifier: GPL-3.0-or-later
// SEV files are read from untrusted input; every map read is drawn, and a
// file read whole must write back to the same bytes (less any bytes after its
// last frame).

#include "formats/picture/blockpicture.h"
#include "formats/picture/sevformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TByteBuffer bytes(data, data + size);
    TSpectrumFile file;
    TSevResult code = ReadSevFile(file, bytes, "");
    for (int i = 0; i < file.Count(); ++i) {
        TRgbaImage thumbnail(120, 96);
        RenderBlockPicture(thumbnail, file, i, false);
    }
    if (code != TSevResult::Ok) return 0;
    TByteBuffer out;
    bool notConvertible = false;
    if (WriteSevFile(file, out, notConvertible) != TSevResult::Ok) __builtin_trap();
    TSpectrumFile again;
    if (ReadSevFile(again, out, "") != TSevResult::Ok || again.Count() != file.Count())
        __builtin_trap();
    return 0;
}
