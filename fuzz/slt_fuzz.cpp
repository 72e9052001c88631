// SPDX-License-Identifier: GPL-3.0-or-later
// SLT files are read from untrusted input: any bytes must read to a result
// code without a crash, a hang or an allocation beyond what the input can fill.

#include "formats/snapshot/sltformat.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSpectrumFile file;
    std::span<const std::uint8_t> bytes(data, size);
    LoadSLT(file, bytes, "", static_cast<std::int64_t>(size));
    return 0;
}
