// SPDX-License-Identifier: GPL-3.0-or-later
// Palette loader tapes come from anywhere: any bytes under a tape name or
// another name must give a palette or one of the reader's messages.

#include "formats/picture/ulapalettefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    for (const char* name : {"palette.tap", "palette.tzx"}) {
        TUlaPaletteFileResult result = ReadUlaPaletteFile(bytes, name);
        if (result.ok != result.message.empty()) std::abort();
    }
    return 0;
}
