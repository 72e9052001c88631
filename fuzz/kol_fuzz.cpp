// SPDX-License-Identifier: GPL-3.0-or-later
// KOL text is read from untrusted input: parsed, drawn, and a picture that
// parses is built back into text that must parse to the same picture.

#include "formats/picture/kolformat.h"
#include "formats/picture/ulapalette.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    TRgbaImage image;
    DrawKolPicture(bytes, DefaultPaletteColours(), image);
    TKolPicture picture;
    if (ParseKolText(SplitTextLines(TextOf(bytes)), picture) != TKolResult::Ok) return 0;
    std::optional<std::span<const std::uint8_t>> palette;
    if (!picture.palette.empty()) palette = std::span<const std::uint8_t>(picture.palette);
    std::string text;
    if (BuildKolText(picture.pixels, picture.attributes, picture.leftMargin, picture.rightMargin,
                     picture.topRows, picture.bottomRows, palette, true, text) != TKolResult::Ok)
        return 0;
    TKolPicture again;
    if (ParseKolText(SplitTextLines(text), again) != TKolResult::Ok) __builtin_trap();
    if (again.pixels.bits != picture.pixels.bits || again.attributes != picture.attributes ||
        again.cellHeight != picture.cellHeight)
        __builtin_trap();
    return 0;
}
