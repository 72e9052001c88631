// SPDX-License-Identifier: GPL-3.0-or-later
// TAP files come from anywhere: reading any bytes must be safe, and whatever
// reads without error must be written back byte for byte.

#include "model/bytereader.h"
#include "formats/tape/taperecord.h"
#include "formats/tape/tapformat.h"
#include "model/spectrumfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    TSpectrumFile file;
    TTapeRecordResult code = LoadTAP(file, bytes, "", nullptr, static_cast<std::int64_t>(size));
    if (code == TTapeRecordResult::Ok) {
        TByteBuffer out;
        TTapSaveResult saved = SaveTAP(file, out, nullptr);
        if (saved.code != TTapeRecordResult::Ok || saved.unconverted) std::abort();
        if (out.size() != size || !std::equal(out.begin(), out.end(), bytes.begin())) std::abort();
    }
    // The other prefix widths over the same bytes.
    for (int width : {trwNone, trwTriple}) {
        TByteReader reader(bytes);
        while (!reader.AtEnd()) {
            TTapeRecord record = ReadTapeRecord(reader, width);
            if (!record.ok) break;
            if (record.length < 0 || record.bytes.size() > size) std::abort();
            if (width == trwNone) break;
        }
    }
    return 0;
}
