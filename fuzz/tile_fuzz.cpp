// SPDX-License-Identifier: GPL-3.0-or-later
// Tile files are read from untrusted input, as each of the three kinds (the
// first byte picks it), and every tile is drawn.

#include "formats/picture/blockpicture.h"
#include "formats/picture/tileformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const TTileKind kinds[] = {TTileKind::Ctile, TTileKind::Btile, TTileKind::Wtile};
    TTileKind kind = kinds[data[0] % 3];
    TByteBuffer bytes(data + 1, data + size);
    TSpectrumFile file;
    if (ReadTileFile(file, bytes, kind, "") != TTileResult::Ok) __builtin_trap();
    for (int i = 0; i < file.Count(); ++i) {
        TRgbaImage thumbnail(120, 96);
        RenderBlockPicture(thumbnail, file, i, i % 2 == 0);
    }
    return 0;
}
