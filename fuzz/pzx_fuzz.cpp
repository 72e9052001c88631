// SPDX-License-Identifier: GPL-3.0-or-later
// PZX files are untrusted: both reading modes must survive any input, and
// whatever a plain read gives must be writable without a crash.

#include "formats/tape/pzxformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    TSpectrumFile compatible;
    LoadPZX(true, compatible, bytes, nullptr, "", static_cast<std::int64_t>(size));
    TByteBuffer out;
    SavePZX(compatible, out, nullptr, false, nullptr);
    TSpectrumFile plain;
    if (LoadPZX(false, plain, bytes, nullptr, "", static_cast<std::int64_t>(size)) !=
        TPzxResult::Ok)
        return 0;
    TByteBuffer written;
    SavePZX(plain, written, nullptr, false, nullptr);
    return 0;
}
