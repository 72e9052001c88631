// SPDX-License-Identifier: GPL-3.0-or-later
// Warajevo tapes are untrusted: block chains may loop or point anywhere and
// compressed blocks may lie about their lengths.

#include "formats/tape/warajevoformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    for (bool compatibility : {false, true}) {
        TSpectrumFile file;
        LoadWarajevoTAP(compatibility, file, bytes, nullptr, static_cast<std::int64_t>(size), "");
    }
    // The unpacker on its own, with lengths taken from the first bytes.
    if (size >= 4) {
        int control = data[0], unpacked = data[1] | (data[2] << 8);
        UnpackWarajevo(bytes.subspan(3), control, unpacked);
    }
    return 0;
}
