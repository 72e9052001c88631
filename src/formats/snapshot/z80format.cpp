// SPDX-License-Identifier: GPL-3.0-or-later
// Z80 snapshots (.z80), versions 1, 2 and 3.

#include "z80format.h"

#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "simplesnapshot.h"
#include "snapshotops.h"
#include "z80pages.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <vector>

namespace {

// A page's length word with this value means the page is stored unpacked: ReadPage then takes
// kRamPageSize raw bytes instead of a packed stream.
constexpr unsigned kStoredPage = 0xFFFF;
// ModelOf gives this model for hardware mode 2 in every column; SeenAllPages, CombinesThreePages
// and AddCommonBlocks treat it apart from the other models.
constexpr int kSamRamModel = 22;

// Indexed by bits 4 and 5 of the second flags byte; values 0 and 2 both read "Normal".
constexpr std::array<const char*, 4> kVideoSync = {"Normal", "High", "Normal", "Low"};
// Indexed by bits 6 and 7 of the second flags byte; the version 3 table differs only at index 2.
constexpr std::array<const char*, 4> kJoystickV12 = {"Cursor/Protek/AGF", "Kempston",
                                                     "Sinclair 2 left", "Sinclair 2 right"};
constexpr std::array<const char*, 4> kJoystickV3 = {"Cursor/Protek/AGF", "Kempston",
                                                    "User defined", "Sinclair 2 right"};

// Model by hardware mode 0..15: version 2, version 2 modified, version 3,
// version 3 modified.
constexpr std::array<std::array<int, 4>, 16> kModelOfMode = {{
    {2, 1, 2, 1},
    {10, 9, 10, 9},
    {22, 22, 22, 22},
    {3, 4, 16, 15},
    {11, 12, 3, 4},
    {11, 12, 11, 12},
    {17, 18, 17, 18},
    {6, 5, 6, 5},
    {6, 5, 6, 5},
    {7, 7, 7, 7},
    {8, 8, 8, 8},
    {21, 21, 21, 21},
    {4, 4, 4, 4},
    {5, 5, 5, 5},
    {23, 23, 23, 23},
    {24, 24, 24, 24},
}};

// Keeps both flag bytes after parsing because later steps still read bits from them (packing,
// SamRom, Issue 2, video sync, joystick).
struct TZ80Header {
    TSnapshotRegisters registers;
    int border = 0;
    unsigned flags1 = 0;
    unsigned flags2 = 0;
};

// Reads fixed offsets, so bytes must hold at least kZ80HeaderSize bytes; every caller checks Has
// first. In the first flags byte, bit 0 gives R's top bit and bits 1..3 the border: 0Bh gives
// border 5 and sets R's bit 7.
TZ80Header ParseHeader(std::span<const std::uint8_t> bytes) {
    TLayoutReader h(bytes);
    TZ80Header header;
    // 255 in the flags byte stands for 1 (files of an old writer).
    header.flags1 = h.Byte(12) == 255 ? 1 : h.Byte(12);
    header.flags2 = h.Byte(29);
    header.border = static_cast<int>((header.flags1 >> 1) & 7);
    TSnapshotRegisters& r = header.registers;
    r.a = h.Byte(0);
    r.f = h.Byte(1);
    r.bc = h.Word(2);
    r.hl = h.Word(4);
    r.pc = h.Word(6);
    r.sp = h.Word(8);
    r.i = h.Byte(10);
    // R's low seven bits come from byte 11 and bit 7 from the first flags byte: 85h with flag bit
    // 0 set gives 05h + 128 = 133.
    r.r = (h.Byte(11) & 0x7F) + 128 * (header.flags1 & 1);
    r.de = h.Word(13);
    r.altBC = h.Word(15);
    r.altDE = h.Word(17);
    r.altHL = h.Word(19);
    r.altA = h.Byte(21);
    r.altF = h.Byte(22);
    r.iy = h.Word(23);
    r.ix = h.Word(25);
    // Any nonzero stored byte counts as enabled.
    r.iff1 = h.Byte(27) != 0 ? 1 : 0;
    r.iff2 = h.Byte(28) != 0 ? 1 : 0;
    // The interrupt mode is the low two bits of the second flags byte, so it ranges 0..3.
    r.im = static_cast<int>(header.flags2 & 3);
    return header;
}

void AddYesNo(TSpectrumFile& file, std::string_view caption, bool yes) {
    file.AddItem(btCaptionYesNo, false, {caption, YesNoText(yes)});
}

// The items both version 1 and the later versions show after the registers.
void AddKeyboardAndVideo(TSpectrumFile& file, const TZ80Header& header) {
    // Bit 2 of the second flags byte is Issue 2 and bit 3 the doubled interrupt rate.
    AddYesNo(file, "Issue2 on?", (header.flags2 & 4) != 0);
    AddYesNo(file, "Double int. freq?", (header.flags2 & 8) != 0);
    file.AddItem(btVideoSynchronisation, false, {kVideoSync[(header.flags2 >> 4) & 3]});
}

// Mode 128 gives model 25 whatever the version, and any other mode past 15 gives 0. Otherwise the
// column is 2 for version 3 plus 1 when modified: mode 3 gives 3 in version 2, 16 in version 3,
// and 15 in version 3 when modified.
int ModelOf(unsigned mode, bool version3, bool modified) {
    if (mode == 128) return 25;
    if (mode >= kModelOfMode.size()) return 0;
    return kModelOfMode[mode][(version3 ? 2 : 0) + (modified ? 1 : 0)];
}

// The pages after which an SLT file's own data begin, by model.
bool SeenAllPages(int model, const std::bitset<256>& seen) {
    // Builds the set of pages first..last inclusive.
    auto range = [](int first, int last) {
        std::bitset<256> pages;
        for (int page = first; page <= last; ++page)
            pages.set(static_cast<std::size_t>(page));
        return pages;
    };
    switch (model) {
    case 1: case 2: case 9: case 10: case 15: case 16: case 23: case 24: case 25:
        // Needs pages 4, 5 and 8 exactly. Any extra or missing page keeps the loop reading to the
        // end of the data.
        return seen == range(4, 5).set(8);
    case 3: case 4: case 5: case 6: case 7: case 11: case 12: case 13: case 14:
    case 17: case 18: case 19: case 20:
        // Accepts either numbering, from 3 (3..10) or from 0 (0..7); ReadPages later finds the
        // shift from the lowest number.
        return seen == range(3, 10) || seen == range(0, 7);
    case kSamRamModel:
        return seen == range(4, 8);
    case 8:
        return seen == range(3, 18) || seen == range(0, 15);
    default:
        return false;
    }
}

// Models whose pages are joined into one memory block by CombineThreePages rather than through
// ResolvePaging.
bool CombinesThreePages(int model) {
    switch (model) {
    case 1: case 2: case 9: case 10: case 15: case 16: case 22: case 23: case 24: case 25:
        return true;
    default:
        return false;
    }
}

// number is the page number as stored in the file, before ReadPages shifts it.
struct TPage {
    int number;
    TByteBuffer data;
};

// A short three-byte header gives UnexpectedEnd, a short body ReadError, and a packed body that
// does not decode to exactly one page UnpackError. A repeated page number is pushed again while
// its bit in seen is set only once.
TZ80Result ReadPage(TByteReader& reader, std::vector<TPage>& pages, std::bitset<256>& seen) {
    if (!reader.Has(3)) return TZ80Result::UnexpectedEnd;
    unsigned length = *reader.U16();
    int number = *reader.U8();
    TByteBuffer data;
    if (length == kStoredPage) {
        auto stored = reader.Bytes(kRamPageSize);
        if (!stored) return TZ80Result::ReadError;
        data.assign(stored->begin(), stored->end());
    } else {
        auto packed = reader.Bytes(length);
        if (!packed) return TZ80Result::ReadError;
        // The end marker is allowed, and the limit of one page stops a stream from producing more
        // than the page can hold.
        auto decoded = DecodeZ80Block(*packed, true, kRamPageSize);
        if (!decoded || decoded->size() != kRamPageSize) return TZ80Result::UnpackError;
        data = std::move(*decoded);
    }
    seen.set(static_cast<std::size_t>(number));
    pages.push_back({number, std::move(data)});
    return TZ80Result::Ok;
}

// Collects every page before adding any, because the shift depends on the lowest number among all
// of them. On failure nothing from the pages is added.
TZ80Result ReadPages(TSpectrumFile& file, TByteReader& reader, int model, int port7FFD,
                     int port1FFD, bool earlyStop) {
    std::vector<TPage> pages;
    std::bitset<256> seen;
    while (!reader.AtEnd()) {
        if (TZ80Result code = ReadPage(reader, pages, seen); code != TZ80Result::Ok) return code;
        // Stops after the page that completes the model's set, leaving the reader on the data that
        // follow.
        if (earlyStop && SeenAllPages(model, seen)) break;
    }
    // Files number their pages from 3 (3..10 are RAM pages 0..7) unless a
    // page below 3 shows they number them from 0.
    int lowest = 256;
    for (const TPage& page : pages)
        lowest = std::min(lowest, page.number);
    // With no pages, lowest stays 256 and the shift is 0. Pages 4, 5 and 8 give lowest 4 and shift
    // 3, so they become RAM pages 1, 2 and 5. A shift of 3 only happens when every number is at
    // least 3, so no page number goes negative.
    int shift = lowest >= 3 && lowest < 256 ? 3 : 0;
    TUpdateGuard guard(file);
    for (TPage& page : pages)
        AddRamPage(file, page.number - shift, std::move(page.data));
    // When ResolvePaging gives nothing, only the separate RAM pages are added.
    if (CombinesThreePages(model)) {
        CombineThreePages(file, 5, 1, 2, true);
    } else if (auto slots = ResolvePaging(MachineModel(model).memoryClass, port7FFD, port1FFD)) {
        AddPagedMemory(file, *slots);
    }
    return TZ80Result::Ok;
}

// The fields of the extension, at their offsets from the start of the file.
class TExtension {
  public:
    // The buffer starts with two filler bytes for the length word at offsets 30 and 31, so
    // x.Word(32) reads the first byte after the length word.
    explicit TExtension(std::span<const std::uint8_t> extension) : fields_(extension) {}
    unsigned Byte(std::size_t offset) const { return fields_.Byte(offset - kZ80HeaderSize); }
    unsigned Word(std::size_t offset) const { return fields_.Word(offset - kZ80HeaderSize); }

  private:
    TLayoutReader fields_;
};

// header is taken by value, so replacing PC leaves the caller's copy alone; a later version's
// header has PC 0 and keeps the real PC at offset 32.
void AddCommonBlocks(TSpectrumFile& file, TZ80Header header, const TExtension& x, int model,
                     bool version3) {
    header.registers.pc = x.Word(32);
    AddRegisterBlocks(file, header.registers);
    file.AddItem(btBorderColour, false, {header.border});
    AddKeyboardAndVideo(file, header);
    const auto& joysticks = version3 ? kJoystickV3 : kJoystickV12;
    file.AddItem(btJoystickType, false, {joysticks[(header.flags2 >> 6) & 3]});
    file.AddItem(btHardwareType, false, {MachineModel(model).text});
    // Bytes 35 and 36 mean different things by model: latch and Interface 1 for model 22, Timex
    // registers for models 23 and up, and 7FFDh and Interface 1 for the rest.
    if (model == kSamRamModel) {
        file.AddItem(btLatch74LS259State, false, {x.Byte(35)});
        AddYesNo(file, "Interface 1 ROM paged?", x.Byte(36) == 255);
    } else if (model >= 23) {
        file.AddItem(btTimexRegisters, false, {x.Byte(35), x.Byte(36)});
    } else {
        file.AddItem(btPort7FFD, false, {x.Byte(35)});
        AddYesNo(file, "Interface 1 ROM paged?", x.Byte(36) == 255);
    }
    // Bit 0 is R emulation, bit 1 LDIR emulation and bit 2 AY; bit 7 marks a modified machine
    // (read in ReadLaterVersion).
    unsigned emulation = x.Byte(37);
    file.AddItem(btPortFFFD, false, {x.Byte(38)});
    file.AddItem(btRRegisterEmulation, false, {YesNoText((emulation & 1) != 0)});
    file.AddItem(btLdirEmulation, false, {YesNoText((emulation & 2) != 0)});
    AddYesNo(file, "AY sound in use", (emulation & 4) != 0);
    // Needs both bits 2 and 6: 46h gives yes, 40h gives no.
    AddYesNo(file, "Fuller audio box", (emulation & 0x44) == 0x44);
    TBlockArgs ay;
    // Sixteen AY registers, offsets 39..54.
    for (std::size_t reg = 0; reg < 16; ++reg)
        ay.push_back(x.Byte(39 + reg));
    file.AddItem(btAyRegisters, false, ay);
}

void AddVersion3Blocks(TSpectrumFile& file, const TExtension& x, bool has1FFD) {
    // A 24-bit count: high byte at 57, low word at 55. Byte 1 with word 0203h gives 65536 + 515 =
    // 66051.
    unsigned tstates = x.Byte(57) * 65536u + x.Word(55);
    file.AddItem(btCaptionYesNo, false, {"Time state", DecimalText(tstates)});
    AddYesNo(file, "M.G.T. ROM paged?", x.Byte(59) == 255);
    AddYesNo(file, "Multiface ROM paged?", x.Byte(60) == 255);
    AddYesNo(file, "is 0000..1FFF ROM?", x.Byte(61) == 255);
    AddYesNo(file, "is 2000..3FFF ROM?", x.Byte(62) == 255);
    // Two groups of five words, at offsets 63..72 and 73..82.
    for (auto [caption, offset] : {std::pair<const char*, std::size_t>{"Joystick mappings", 63},
                                   std::pair<const char*, std::size_t>{"Joystick keys", 73}}) {
        TBlockArgs words = {caption};
        for (std::size_t word = 0; word < 5; ++word)
            words.push_back(x.Word(offset + 2 * word));
        file.AddItem(btCaptionWords, false, words);
    }
    // Only 0, 1 and 16 add an item; any other value adds none.
    switch (x.Byte(83)) {
    case 0:
        file.AddItem(btCaptionYesNo, false, {"M.G.T. type", "Disciple + Epson"});
        break;
    case 1:
        file.AddItem(btCaptionYesNo, false, {"M.G.T. type", "Disciple + HP"});
        break;
    case 16:
        file.AddItem(btCaptionYesNo, false, {"M.G.T. type", "Plus D"});
        break;
    default:
        break;
    }
    AddYesNo(file, "Disciple inhibitor in?", x.Byte(84) == 255);
    // Unlike the neighbouring flags, here 0 means yes.
    AddYesNo(file, "Disciple pageable?", x.Byte(85) == 0);
    if (has1FFD) file.AddItem(btPort1FFD, false, {x.Byte(86)});
}

// Rejects a header whose PC is not 0, and an extension length that does not belong to the version:
// version 3 takes 54 or 55, version 2 only 23. Both checks come before any item is appended, so
// ReadZ80Snapshot can try the next version on a clean file.
TZ80Result ReadLaterVersion(TSpectrumFile& file, TByteReader& reader, bool version3,
                            bool earlyStop) {
    if (!reader.Has(kZ80HeaderSize)) return TZ80Result::UnexpectedEnd;
    TZ80Header header = ParseHeader(*reader.Bytes(kZ80HeaderSize));
    if (header.registers.pc != 0) return TZ80Result::DecodeError;
    if (!reader.Has(2)) return TZ80Result::UnexpectedEnd;
    std::size_t length = *reader.U16();
    bool fits = version3 ? length == kZ80Version3Extension ||
                               length == kZ80Version3ExtensionWith1FFD
                         : length == kZ80Version2Extension;
    if (!fits) return TZ80Result::DecodeError;
    // The 1FFDh byte is read apart: a file cut just before it is short, not broken.
    std::size_t fixed = std::min(length, kZ80Version3Extension);
    if (!reader.Has(fixed)) return TZ80Result::UnexpectedEnd;
    TByteBuffer extension(2, 0); // the length word, so offsets count from the file start
    auto fixedBytes = *reader.Bytes(fixed);
    extension.insert(extension.end(), fixedBytes.begin(), fixedBytes.end());
    bool has1FFD = length == kZ80Version3ExtensionWith1FFD;
    if (has1FFD) {
        auto port = reader.U8();
        if (!port) return TZ80Result::UnexpectedEnd;
        extension.push_back(*port);
    }
    TExtension x(extension);
    // Bit 7 of byte 37 selects the modified column in ModelOf.
    bool modified = (x.Byte(37) & 0x80) != 0;
    int model = ModelOf(x.Byte(34), version3, modified);
    int port1FFD = has1FFD ? static_cast<int>(x.Byte(86)) : 0;

    TUpdateGuard guard(file);
    file.AddItem(btVersionInfo, false, {version3 ? "3" : "2"});
    AddCommonBlocks(file, header, x, model, version3);
    if (version3) AddVersion3Blocks(file, x, has1FFD);
    // Byte 35 is passed as the 7FFDh value whatever the model.
    return ReadPages(file, reader, model, static_cast<int>(x.Byte(35)), port1FFD, earlyStop);
}

} // namespace

TZ80Result ReadZ80Version3(TSpectrumFile& file, TByteReader& reader, bool earlyStop) {
    return ReadLaterVersion(file, reader, true, earlyStop);
}

TZ80Result ReadZ80Version2(TSpectrumFile& file, TByteReader& reader, bool earlyStop) {
    return ReadLaterVersion(file, reader, false, earlyStop);
}

// A nonzero PC marks version 1. The memory must decode or read to exactly 48 KB before anything
// past the version item is appended.
TZ80Result ReadZ80Version1(TSpectrumFile& file, TByteReader& reader) {
    if (!reader.Has(kZ80HeaderSize)) return TZ80Result::UnexpectedEnd;
    TZ80Header header = ParseHeader(*reader.Bytes(kZ80HeaderSize));
    if (header.registers.pc == 0) return TZ80Result::DecodeError;
    TUpdateGuard guard(file);
    file.AddItem(btVersionInfo, false, {"1"});
    bool packed = (header.flags1 & 0x20) != 0;
    TByteBuffer memory;
    if (packed) {
        // A packed body needs at least one byte.
        if (reader.AtEnd()) return TZ80Result::UnexpectedEnd;
        auto decoded = DecodeZ80Block(reader.Rest(), true, k48kMemorySize);
        if (!decoded || decoded->size() != k48kMemorySize) return TZ80Result::UnpackError;
        memory = std::move(*decoded);
        // The decoder took a view of the rest, so the reader is moved to the end by hand.
        reader.Skip(reader.Remaining());
    } else {
        // Unpacked memory must fill the rest of the file exactly; trailing or missing bytes are
        // refused.
        if (reader.Remaining() != k48kMemorySize) return TZ80Result::ReadError;
        auto stored = *reader.Bytes(k48kMemorySize);
        memory.assign(stored.begin(), stored.end());
    }
    AddRegisterBlocks(file, header.registers);
    file.AddItem(btBorderColour, false, {header.border});
    AddYesNo(file, "SamRom on?", (header.flags1 & 0x10) != 0);
    AddYesNo(file, "48k block compressed?", packed);
    AddKeyboardAndVideo(file, header);
    file.AddItem(btJoystickType, false, {kJoystickV12[(header.flags2 >> 6) & 3]});
    AddMemoryBlock(file, memory, static_cast<int>(kRamStart));
    return TZ80Result::Ok;
}

TZ80Result ReadZ80Snapshot(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                           std::string_view crcText, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftZ80, crcText, true, fileSize);
    TByteReader reader(bytes);
    // Each attempt moves the reader, so it is put back to 0 before the next one. Each version
    // refuses the others' headers before appending items.
    if (ReadZ80Version3(file, reader, false) == TZ80Result::Ok) return TZ80Result::Ok;
    reader.Seek(0);
    if (ReadZ80Version2(file, reader, false) == TZ80Result::Ok) return TZ80Result::Ok;
    reader.Seek(0);
    return ReadZ80Version1(file, reader);
}

namespace {

// Ok maps to an empty message.
constexpr TCodeMessages<TZ80Result> kZ80Messages({
    {TZ80Result::Ok, ""},
    {TZ80Result::ReadError, "File read error!"},
    {TZ80Result::UnexpectedEnd, "Unexpected end of file!"},
    {TZ80Result::UnpackError, "Unpacking error!"},
    {TZ80Result::DecodeError, "File decoding error!"},
});

} // namespace

std::string Z80Message(TZ80Result code) {
    return std::string(kZ80Messages[code]);
}

// The code and its message both go into the result.
TFormatResult ReadZ80File(TSpectrumFile& file, const TReadRequest& request) {
    TZ80Result code = ReadZ80Snapshot(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, Z80Message(code));
}
