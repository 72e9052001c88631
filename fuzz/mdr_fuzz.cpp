// SPDX-License-Identifier: GPL-3.0-or-later
// Microdrive images are untrusted. An input of a cartridge's size is read as
// it is; any other input is laid over an empty full cartridge, so that every
// input reaches the sector scan.

#include "formats/tape/mdrformat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TByteBuffer image;
    if (MdrSectorCount(size) != 0) {
        image.assign(data, data + size);
    } else {
        image.assign(kMdrImageSize, 0);
        std::copy_n(data, std::min(size, image.size()), image.begin());
    }
    TSpectrumFile file;
    if (!LoadMDR(file, image, "", nullptr, static_cast<std::int64_t>(image.size())))
        __builtin_trap();
    return 0;
}
