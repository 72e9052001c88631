// SPDX-License-Identifier: GPL-3.0-or-later
// CHX files are read from untrusted input; every character read is drawn,
// and a file read whole must write out and read back to as many characters.

#include "formats/picture/blockpicture.h"
#include "formats/picture/chxformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TByteBuffer bytes(data, data + size);
    TSpectrumFile file;
    TChxResult code = ReadChxFile(file, bytes, "");
    for (int i = 0; i < file.Count(); ++i) {
        TRgbaImage thumbnail(120, 96);
        RenderBlockPicture(thumbnail, file, i, false);
    }
    if (code != TChxResult::Ok) return 0;
    TByteBuffer out;
    bool notConvertible = false;
    if (WriteChxFile(file, out, notConvertible) != TChxResult::Ok) __builtin_trap();
    TSpectrumFile again;
    if (ReadChxFile(again, out, "") != TChxResult::Ok || again.Count() != file.Count())
        __builtin_trap();
    return 0;
}
