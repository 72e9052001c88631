// SPDX-License-Identifier: GPL-3.0-or-later
// CSW files come from anywhere: reading any bytes must be safe and bounded,
// and whatever reads and saves must read back with the same pulses.

#include "formats/tape/cswformat.h"
#include "formats/tape/cswpulses.h"
#include "model/crc32.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    TCswLoadResult loaded =
        LoadCSW(nullptr, bytes, "", false, nullptr, static_cast<std::int64_t>(size));

    TSpectrumFile file;
    TCswLoadResult listed =
        LoadCSW(&file, bytes, "", false, nullptr, static_cast<std::int64_t>(size));
    if (listed.code != loaded.code) std::abort();
    if (listed.code == TCswResult::Ok) {
        TByteBuffer out;
        TCswSaveResult saved = SaveCSW(file, out);
        if (saved.code == TCswResult::Ok) {
            TCswLoadResult again = LoadCSW(nullptr, out, "", false, nullptr, 0);
            if (again.code != TCswResult::Ok || again.rle != loaded.rle ||
                again.pulses != loaded.pulses || again.samplingRate != loaded.samplingRate ||
                again.levelHigh != loaded.levelHigh)
                std::abort();
        }
    }

    // The raw bytes as pulse data of either kind, with and without a stated count.
    CountCSWPulses(bytes);
    for (int compression : {cswRle, cswZRle}) {
        TByteReader reader(bytes);
        TCswUnpacked unpacked = UnpackCSW(reader, static_cast<std::int64_t>(size), compression,
                                          size > 0 ? data[0] * 16 : -1);
        if (unpacked.code == TCswResult::Ok) {
            // Pulses counted while inflating are those of the bytes made later.
            TByteBuffer made = unpacked.rle.Copy();
            if (made.size() != unpacked.rle.Size() || Crc32(made) != unpacked.rle.Crc32() ||
                CountCSWPulses(made).count != unpacked.pulses)
                std::abort();
        }
        if (unpacked.code == TCswResult::Ok && unpacked.pulses > 0) {
            TCswPacked packed = PackCSW(unpacked.rle);
            if (packed.code != TCswResult::Ok || packed.pulses != unpacked.pulses) std::abort();
        }
    }
    return 0;
}
