// SPDX-License-Identifier: GPL-3.0-or-later
// Screen files are read from untrusted input; every block read is drawn and
// the list is written back, which must read again to the same bytes. The
// first byte picks the input's shape, so that short inputs reach every kind:
//   low 4 bits 0: the rest is the file; 1-10: the rest zero-filled or cut to
//   that kind's size; bit 4: read as MLT.

#include "formats/picture/blockpicture.h"
#include "formats/picture/screenfile.h"
#include "formats/picture/screenkinds.h"
#include "model/filetypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::array<int, 11> kSizes = {0,     6912,  6976,  12288, 12352, 12289,
                                        12353, 12288, 12352, 6144,  9216};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::uint8_t mode = data[0];
    bool isMlt = (mode & 0x10) != 0;
    TByteBuffer bytes(data + 1, data + size);
    std::size_t shape = (mode & 0x0F) % kSizes.size();
    if (shape != 0) bytes.resize(static_cast<std::size_t>(kSizes[shape]), 0);

    TSpectrumFile file;
    if (ReadScreenFile(file, bytes, isMlt, true, isMlt ? ftMlt : ftScr, "") !=
        TScreenFileResult::Ok)
        return 0;
    for (int i = 0; i < file.Count(); ++i) {
        TRgbaImage thumbnail(120, 96);
        RenderBlockPicture(thumbnail, file, i, false);
    }
    TByteBuffer out;
    bool notConvertible = false;
    if (WriteScreenFile(file, out, isMlt, notConvertible) == TScreenFileResult::Ok) {
        // Hi-res screens are kept as blocks an SCR file does not write back.
        if (out != bytes) __builtin_trap();
    }
    return 0;
}
