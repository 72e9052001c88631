// SPDX-License-Identifier: GPL-3.0-or-later
// ZX snapshots (.zx): memory from 16252, then a KGB or WinSpecEm trailer.

#include "zxformat.h"

#include "model/bytereader.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

namespace {

// The address where the memory image is placed; it is also passed to AddMemoryBlock.
constexpr int kZxMemoryStart = 16252;

// The mode comes from the big-endian word at trailer offset 186.
std::string SoundModeText(unsigned mode) {
    switch (mode) {
    case 0:
        return "Simple";
    case 1:
        return "Pitch";
    case 2:
        return "ROM only";
    default:
        return DecimalText(mode); // unknown modes keep their number
    }
}

// Stored 0 means IM 1 and stored 1 means IM 2; any other value gives IM 0.
int InterruptMode(unsigned stored) {
    switch (stored) {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}

} // namespace

// The trailer's size alone decides the variant, and any other size refuses the file. The register
// words are big-endian, read at offsets within the trailer.
bool LoadZX(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
            std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftZx, crcText, false, fileSize);
    TByteReader reader(bytes);
    if (!reader.Has(kZxMemorySize)) return false;
    std::span<const std::uint8_t> memory = *reader.Bytes(kZxMemorySize);
    std::string_view variant;
    if (reader.Remaining() == kZxKgbTrailerSize)
        variant = "KGB";
    else if (reader.Remaining() == kZxWinSpecEmTrailerSize)
        variant = "WinSpecEm";
    else
        return false;
    TLayoutReader t(reader.Rest());
    // A second file information item, carrying the variant's name.
    file.AddItem(btFileInfo, false, {variant, crcText, fileSize});

    TSnapshotRegisters r;
    r.iff1 = static_cast<int>(t.Byte(142));
    r.bc = t.WordBE(150);
    r.altBC = t.WordBE(152);
    r.de = t.WordBE(154);
    r.altDE = t.WordBE(156);
    r.hl = t.WordBE(158);
    r.altHL = t.WordBE(160);
    r.ix = t.WordBE(162);
    r.iy = t.WordBE(164);
    r.i = t.Byte(166);
    r.r = t.Byte(167);
    r.altA = t.Byte(171);
    r.a = t.Byte(173);
    r.altF = t.Byte(175);
    r.f = t.Byte(177);
    r.pc = t.WordBE(180);
    r.sp = t.WordBE(184);
    r.im = InterruptMode(t.WordBE(190));
    AddRegisterBlocks(file, r);
    file.AddItem(btCaptionText110, false, {"Colour mode?", YesNoText(t.Byte(145) != 0)});
    file.AddItem(btCaptionText110, false, {"Sound mode", SoundModeText(t.WordBE(186))});
    // Halted when either byte 188 or byte 189 is nonzero.
    file.AddItem(btCaptionText110, false,
                 {"Halted?", YesNoText(t.Byte(188) != 0 || t.Byte(189) != 0)});
    AddMemoryBlock(file, memory, kZxMemoryStart);
    return true;
}

TFormatResult ReadZxFile(TSpectrumFile& file, const TReadRequest& request) {
    return SilentReadResult(LoadZX(file, request.bytes, request.crcText, request.fileSize));
}
