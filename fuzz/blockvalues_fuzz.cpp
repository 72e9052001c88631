// SPDX-License-Identifier: GPL-3.0-or-later
// Block value texts come from files and other programs: parsing any text
// against any type's format, and formatting the result again, must be safe.

#include "model/blocktypes.h"
#include "model/blockvalues.h"
#include "model/spectrumfile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // A few numbers past the table too: the type's own checks must hold for them.
    auto type = static_cast<TBlockTypeId>((data[0] | (data[1] << 8)) % (kBlockTypeCount + 6));
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string format = BlockTypeFormat(type);

    TParsedValues parsed = ParseBlockValues(format, text);
    TFormattedValues formatted = FormatBlockValues(parsed.values, format);
    if (formatted.ok) ParseBlockValues(format, formatted.text);
    // The text as a record and as a format in its own right.
    GetRecordValues(text);
    ParseBlockValues(text, format);
    FormatDisplayText(text, {1, "x", -5});

    TSpectrumFile file;
    file.AddItem(type, false, {text, 1, text});
    file.InsertBlockRecord(0, text, true, {});
    file.GetBlockValues(0);
    file.GetBlockValues(1);
    file.GetBlockAddress(1, true);
    return 0;
}
