// SPDX-License-Identifier: GPL-3.0-or-later
// TZX files come from anywhere: reading any bytes must be safe, with groups
// imploded or not, and whatever reads must be writable and readable again.

#include "formats/tape/tzxreader.h"
#include "formats/tape/tzxtables.h"
#include "formats/tape/tzxwriter.h"
#include "model/spectrumfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    for (bool implode : {false, true}) {
        TSpectrumFile file;
        TTzxLoadResult loaded = LoadTZX(file, bytes, "", nullptr, implode,
                                        static_cast<std::int64_t>(size));
        if (loaded.code != TTzxResult::Ok) continue;
        TByteBuffer out;
        TTzxSaveResult saved = SaveTZX(file, out, nullptr);
        if (saved.code != TTzxResult::Ok) continue;
        if (out.size() < 10) std::abort();
        // Whatever we write we must be able to read.
        TSpectrumFile again;
        TTzxLoadResult reloaded =
            LoadTZX(again, out, "", nullptr, implode, static_cast<std::int64_t>(out.size()));
        if (reloaded.code != TTzxResult::Ok) std::abort();
    }
    return 0;
}
