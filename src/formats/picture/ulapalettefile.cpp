// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the palette out of a ULAplus palette loader tape.

#include "formats/picture/ulapalettefile.h"

#include "formats/loadsave.h"
#include "model/explode.h"
#include "model/spectrumfile.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kEndOfLine = 13;

} // namespace

const std::array<std::uint8_t, kUlaPaletteLoaderLength> kUlaPaletteLoader = {
    // Line 0, 147 bytes long.
    0x00, 0x00, 0x93, 0x00,
    // RANDOMIZE USR ((PEEK VAL "23635"+VAL "256"*PEEK VAL "23636")+VAL "48"):LOAD "":REM
    0xF9, 0xC0, 0x28, 0x28, 0xBE, 0xB0, 0x22, 0x32, 0x33, 0x36, 0x33, 0x35, 0x22, 0x2B, 0xB0, 0x22,
    0x32, 0x35, 0x36, 0x22, 0x2A, 0xBE, 0xB0, 0x22, 0x32, 0x33, 0x36, 0x33, 0x36, 0x22, 0x29, 0x2B,
    0xB0, 0x22, 0x34, 0x38, 0x22, 0x29, 0x3A, 0xEF, 0x22, 0x22, 0x3A, 0xEA,
    // di; ld hl,38; add hl,bc (the colours behind the routine); ld bc,0BF3Bh;
    // ld a,64; out (c),a (mode group); ld a,1; ld b,0FFh; out (c),a (ULAplus on);
    // xor a; loop: ld b,0BFh; out (c),a; ex af,af'; ld a,(hl); ld b,0FFh;
    // out (c),a; ex af,af'; inc hl; inc a; cp 64; jr nz,loop; ei; ret
    0xF3, 0x21, 0x26, 0x00, 0x09, 0x01, 0x3B, 0xBF, 0x3E, 0x40, 0xED, 0x79, 0x3E, 0x01, 0x06, 0xFF,
    0xED, 0x79, 0xAF, 0x06, 0xBF, 0xED, 0x79, 0x08, 0x7E, 0x06, 0xFF, 0xED, 0x79, 0x08, 0x23, 0x3C,
    0xFE, 0x40, 0x20, 0xEF, 0xFB, 0xC9};

TUlaPaletteFileResult ReadUlaPaletteFile(std::span<const std::uint8_t> fileBytes,
                                         std::string_view fileName) {
    TUlaPaletteFileResult result;
    TSpectrumFile file;
    TLoadOptions options;
    options.showMessages = false;
    TLoadOutcome loaded = LoadFile(file, fileBytes, fileName, options, nullptr, false, nullptr);
    if (loaded.type == ftNone) {
        result.message = kUlaPaletteNotATapeMessage;
        return result;
    }
    ExplodeAll(file, true);

    int program = -1;
    for (int index = 0; index < file.Count() && program < 0; ++index)
        if (file.GetBlockType(index) == btProgramSection) program = index;
    if (program < 0) {
        result.message = kUlaPaletteNoProgramMessage;
        return result;
    }
    std::span<const std::uint8_t> data = file.GetBlockData(program);
    if (data.size() != static_cast<std::size_t>(std::max(file.GetBlockLength(program), 0))) {
        result.message = kUlaPaletteUnreadableMessage;
        return result;
    }
    if (data.size() != kUlaPaletteProgramLength) {
        result.message = kUlaPaletteWrongLengthMessage;
        return result;
    }
    if (!std::equal(kUlaPaletteLoader.begin(), kUlaPaletteLoader.end(), data.begin()) ||
        data.back() != kEndOfLine) {
        result.message = kUlaPaletteNoLoaderMessage;
        return result;
    }
    std::span<const std::uint8_t> palette =
        data.subspan(kUlaPaletteLoaderLength, data.size() - kUlaPaletteLoaderLength - 1);
    if (palette.size() != result.palette.size()) {
        result.message = kUlaPaletteInternalErrorMessage;
        return result;
    }
    std::copy(palette.begin(), palette.end(), result.palette.begin());
    result.ok = true;
    return result;
}

std::array<std::uint8_t, kUlaPaletteProgramLength>
UlaPaletteLoaderProgram(std::span<const std::uint8_t, kPaletteSize> palette) {
    std::array<std::uint8_t, kUlaPaletteProgramLength> program{};
    auto end = std::copy(kUlaPaletteLoader.begin(), kUlaPaletteLoader.end(), program.begin());
    end = std::copy(palette.begin(), palette.end(), end);
    *end = kEndOfLine;
    return program;
}
