// SPDX-License-Identifier: GPL-3.0-or-later
// LMF files and META BLOCK contents are read from untrusted input.

#include "formats/tape/lmfformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSpectrumFile file;
    std::span<const std::uint8_t> bytes(data, size);
    LoadLMF(file, bytes, "", nullptr, true, static_cast<std::int64_t>(size));
    // Whatever was read must write out and read back again.
    TByteBuffer out;
    if (SaveLMF(file, out, true, nullptr) == TLmfResult::Ok) {
        TSpectrumFile again;
        LoadLMF(again, out, "", nullptr, false, 0);
    }
    return 0;
}
