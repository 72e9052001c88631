// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers of the SZX blocks: each reads its fixed part within its own
// body and appends the items and data blocks that show it.

#include "szxblocks.h"

#include "model/textnumbers.h"
#include "simplesnapshot.h"
#include "snapshotops.h"

#include <array>
#include <string>

namespace {

// Size of the +D RAM and of its custom ROM; both are read as exactly this many bytes.
constexpr std::size_t kPlusDSize = 8192;
// Size of a Timex DOCK or EXROM page.
constexpr std::size_t kTimexPageSize = 8192;
// Machine value compared with state.machine to label the third port byte of "SPCR" as EFF7 instead
// of 1FFD.
constexpr int kPentagon1024 = 14;

// Indexed by a joystick byte; Keyboard and Joystick reject any index of 9 or more before reading
// it.
constexpr std::array<const char*, 9> kJoysticks = {
    "Kempston", "Fuller",  "Cursor",  "Sinclair 1", "Sinclair 2",
    "Spectrum +/ComCom", "Timex 1", "Timex 2", "Disabled"};
constexpr std::array<const char*, 3> kMice = {"None", "AMX", "Kempston"};
constexpr std::array<const char*, 2> kMultifaces = {"Multiface 1", "Multiface 128"};
// Indexed by a single bit, so only 0 or 1 occurs.
constexpr std::array<const char*, 2> kSeekDirections = {"Towards lower cylinders",
                                                        "Towards higher cylinders"};
constexpr std::array<const char*, 4> kBetaDisks = {"TRD", "SCL", "FDI", "UDI"};
// Index 2, "Custom ROM", is the only one for which PlusD reads a ROM.
constexpr std::array<const char*, 3> kPlusDRoms = {"G+ DOS", "Uni-DOS", "Custom ROM"};
constexpr std::array<const char*, 4> kPlusDDisks = {"MGT", "IMG", "Real disk floppy A:",
                                                    "Real disk floppy B:"};
constexpr std::array<const char*, 2> kGsModels = {"General Sound 128KB", "General Sound 512KB"};

// One block's body: fields at offsets of its fixed part, and what follows.
class TBody {
  public:
    // body_ and fields_ view the same bytes. Handlers call Holds with the fixed size before
    // reading fields, so their offsets stay within that part.
    explicit TBody(std::span<const std::uint8_t> body) : body_(body), fields_(body) {}
    // A zero fixed size always holds.
    bool Holds(std::size_t fixed) const { return fixed <= body_.size(); }
    unsigned Byte(std::size_t offset) const { return fields_.Byte(offset); }
    unsigned Word(std::size_t offset) const { return fields_.Word(offset); }
    std::uint32_t Long(std::size_t offset) const { return fields_.Long(offset); }
    bool Bit(std::size_t offset, int bit) const { return ((Byte(offset) >> bit) & 1) != 0; }
    // The body after the first `from` bytes (empty when it is shorter).
    std::span<const std::uint8_t> After(std::size_t from) const {
        // A from equal to the size also gives an empty span.
        return from >= body_.size() ? std::span<const std::uint8_t>() : body_.subspan(from);
    }
    // The characters up to the first zero byte, without surrounding spaces.
    std::string Text(std::size_t from, std::size_t count) const {
        std::span<const std::uint8_t> part = After(from);
        // Takes at most count bytes, fewer when the body ends first. For "  AB \0XY" with count 9,
        // the result is "AB".
        part = part.first(std::min(count, part.size()));
        std::string text;
        for (std::uint8_t c : part) {
            if (c == 0) break;
            text.push_back(static_cast<char>(c));
        }
        return Trim(text);
    }
    // Passes the body size as the count, so only a zero byte or the end of the body stops the
    // text.
    std::string Rest(std::size_t from) const { return Text(from, body_.size()); }

  private:
    // Only spaces are trimmed; an empty or all-space text gives an empty string.
    static std::string Trim(const std::string& text) {
        std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    std::span<const std::uint8_t> body_;
    TLayoutReader fields_;
};

// size bytes of data: inflated when compressed, else the first size bytes.
std::optional<TByteBuffer> Contents(std::span<const std::uint8_t> data, bool compressed,
                                    std::size_t size) {
    // When uncompressed, bytes past size are ignored and too few bytes give nothing. For example,
    // 16000 bytes for a 16384-byte page fail.
    if (compressed) return InflateExact(data, size);
    if (data.size() < size) return std::nullopt;
    return TByteBuffer(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
}

// Data of a size the block does not state: all of it, or what it inflates to.
std::optional<TByteBuffer> OpenContents(std::span<const std::uint8_t> data, bool compressed) {
    // Compressed data is bounded by kMaxSzxInflated; uncompressed data is copied whole.
    if (compressed) return InflateBounded(data, kMaxSzxInflated);
    return TByteBuffer(data.begin(), data.end());
}

void Info(TSpectrumFile& file, std::string_view caption, const TBlockArg& value) {
    // Each caption and value becomes one two-part item.
    file.AddItem(btCaptionText113, false, {caption, value});
}

void YesNoInfo(TSpectrumFile& file, std::string_view caption, bool yes) {
    Info(file, caption, YesNoText(yes));
}

std::string_view YN(bool yes) {
    return YesNoText(yes);
}

// The processor state at offset `at` as "Z80R" and "GS" store it: AF (A high),
// BC, DE, HL, the alternates, IX, IY, SP, PC, then I, R, IFF1, IFF2, IM.
TSnapshotRegisters ProcessorAt(const TBody& b, std::size_t at) {
    // Reads 29 bytes, at to at+28, with F before A in each pair. Any nonzero IFF byte counts as 1,
    // and IM is taken as stored. "Z80R" passes 0 and "GS" passes 11, both inside their fixed
    // parts.
    TSnapshotRegisters r;
    r.a = b.Byte(at + 1);
    r.f = b.Byte(at);
    r.bc = b.Word(at + 2);
    r.de = b.Word(at + 4);
    r.hl = b.Word(at + 6);
    r.altA = b.Byte(at + 9);
    r.altF = b.Byte(at + 8);
    r.altBC = b.Word(at + 10);
    r.altDE = b.Word(at + 12);
    r.altHL = b.Word(at + 14);
    r.ix = b.Word(at + 16);
    r.iy = b.Word(at + 18);
    r.sp = b.Word(at + 20);
    r.pc = b.Word(at + 22);
    r.i = b.Byte(at + 24);
    r.r = b.Byte(at + 25);
    r.iff1 = b.Byte(at + 26) != 0 ? 1 : 0;
    r.iff2 = b.Byte(at + 27) != 0 ? 1 : 0;
    r.im = static_cast<int>(b.Byte(at + 28));
    return r;
}

bool Creator(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(36)) return false;
    // Major and minor version words sit at 32 and 34, so 1 and 4 give "1.4"; the 32-byte creator
    // name is at 0.
    std::string version = DecimalText(b.Word(32)) + "." + DecimalText(b.Word(34));
    auto custom = b.After(36);
    // Everything after the fixed part becomes the block's data, which may be empty.
    file.AddDataBlock(btCreatorData, false, TByteBuffer(custom.begin(), custom.end()), -1,
                      {b.Text(0, 32), version});
    return true;
}

bool Processor(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(37)) return false;
    // The register items come first, then the details that follow them in the fixed part.
    AddRegisterBlocks(file, ProcessorAt(b, 0));
    Info(file, "Cycles start", DecimalText(b.Long(29)));
    Info(file, "Hold interrupt req. cycles", DecimalText(b.Byte(33)));
    YesNoInfo(file, "Last instruction EI?", b.Bit(34, 0));
    YesNoInfo(file, "Last instruction HALT?", b.Bit(34, 1));
    Info(file, "bit x,(hl) register", DecimalText(b.Byte(35)));
    return true;
}

bool SpecRegisters(TSpectrumFile& file, TSzxState& state, const TBody& b) {
    if (!b.Holds(8)) return false;
    // The port bytes are kept in state beyond this handler; the items below show the same values.
    state.port7FFD = static_cast<int>(b.Byte(1));
    state.port1FFD = static_cast<int>(b.Byte(2));
    file.AddItem(btBorderColour, false, {b.Byte(0)});
    file.AddItem(btPort7FFD, false, {b.Byte(1)});
    // Depends on state.machine, so the machine must be set before this block is handled.
    file.AddItem(state.machine == kPentagon1024 ? btPortEFF7 : btPort1FFD, false, {b.Byte(2)});
    file.AddItem(btPortFE, false, {b.Byte(3)});
    return true;
}

bool RamPage(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(3)) return false;
    // Flag bit 0 marks compressed data. The page number is byte 2, byte 1 is not read, and the
    // page must come out at exactly kRamPageSize bytes.
    auto page = Contents(b.After(3), b.Bit(0, 0), kRamPageSize);
    if (!page) return false;
    AddRamPage(file, static_cast<int>(b.Byte(2)), std::move(*page));
    return true;
}

bool Ay(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(18)) return false;
    YesNoInfo(file, "Fuller Box emulation?", b.Bit(0, 0));
    YesNoInfo(file, "Melodik Soundbox emulation?", b.Bit(0, 1));
    TBlockArgs registers;
    // The sixteen register values are bytes 2 to 17, in order.
    for (std::size_t reg = 0; reg < 16; ++reg)
        registers.push_back(b.Byte(2 + reg));
    file.AddItem(btAyRegisters, false, registers);
    Info(file, "Selected AY register", DecimalText(b.Byte(1)));
    return true;
}

bool Keyboard(TSpectrumFile& file, const TSzxState& state, const TBody& b) {
    // Version 1.0 files have no joystick byte.
    bool firstVersion = state.version <= 100;
    if (!b.Holds(firstVersion ? 4 : 5)) return false;
    std::string_view joystick = "Default";
    if (!firstVersion) {
        // An unknown joystick index fails the block without adding an item.
        if (b.Byte(4) >= kJoysticks.size()) return false;
        joystick = kJoysticks[b.Byte(4)];
    }
    file.AddItem(btKeyboard, false, {YN(b.Bit(0, 0)), joystick});
    return true;
}

bool Joystick(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(6)) return false;
    // Both player indexes are checked before any item is added, so a bad one adds nothing.
    if (b.Byte(4) >= kJoysticks.size() || b.Byte(5) >= kJoysticks.size()) return false;
    file.AddItem(btJoystick, false, {kJoysticks[b.Byte(4)], "Player 1"});
    file.AddItem(btJoystick, false, {kJoysticks[b.Byte(5)], "Player 2"});
    YesNoInfo(file, "- Always port 31?", b.Bit(0, 0));
    return true;
}

bool Mouse(TSpectrumFile& file, const TBody& b) {
    // Byte 0 picks the mouse type; bytes 1 to 6 are shown as raw numbers.
    if (!b.Holds(7) || b.Byte(0) >= kMice.size()) return false;
    file.AddItem(btMouse, false,
                 {kMice[b.Byte(0)], b.Byte(1), b.Byte(2), b.Byte(3), b.Byte(4), b.Byte(5), b.Byte(6)});
    return true;
}

bool Rom(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(6)) return false;
    // The ROM size is the 32-bit value at 2; flag bit 0 marks compression.
    auto rom = Contents(b.After(6), b.Bit(0, 0), b.Long(2));
    if (!rom) return false;
    file.AddDataBlock(btFirstSection, false, std::move(*rom), -1);
    return true;
}

bool Interface2(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(4)) return false;
    auto packed = b.After(4);
    // The 32-bit value at 0 is the compressed length, which must lie within the body. The data is
    // always inflated and must give 16 KB.
    if (b.Long(0) > packed.size()) return false;
    auto rom = InflateExact(packed.first(b.Long(0)), kRamPageSize);
    if (!rom) return false;
    file.AddDataBlock(btInterface2RomData, false, std::move(*rom), -1);
    return true;
}

bool Interface1(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(40)) return false;
    TByteBuffer rom;
    std::size_t romLength = b.Word(38);
    // With a zero length or no data after the fixed part, the block is still added, with empty
    // data.
    if (romLength != 0 && !b.After(40).empty()) {
        auto contents = Contents(b.After(40), b.Bit(0, 1), romLength);
        if (!contents) return false;
        rom = std::move(*contents);
    }
    file.AddDataBlock(btInterface1RomData, false, std::move(rom), -1,
                      {b.Byte(2), YN(b.Bit(0, 2)), YN(b.Bit(0, 0))});
    return true;
}

bool Multiface(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(2) || b.Byte(0) >= kMultifaces.size()) return false;
    // Flag bit 5 chooses 16 KB of RAM over 8 KB, and bit 1 marks compression. Bits 0 to 5 are also
    // shown as yes/no values.
    std::size_t size = b.Bit(1, 5) ? 16384 : 8192;
    auto ram = Contents(b.After(2), b.Bit(1, 1), size);
    if (!ram) return false;
    file.AddDataBlock(btMultifaceData, false, std::move(*ram), -1,
                      {kMultifaces[b.Byte(0)], YN(b.Bit(1, 0)), YN(b.Bit(1, 2)), YN(b.Bit(1, 3)),
                       YN(b.Bit(1, 4)), YN(b.Bit(1, 5))});
    return true;
}

bool Tape(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(28)) return false;
    unsigned block = b.Word(0);
    // With flag bit 0 clear, the tape is a linked file whose name starts at 28. The block number
    // at 0 is shown either way.
    if (!b.Bit(2, 0)) {
        file.AddItem(btLinkedTapeData, false, {b.Rest(28), block});
        return true;
    }
    std::span<const std::uint8_t> data = b.After(28);
    std::optional<TByteBuffer> tape;
    // When compressed, the 32-bit value at 8 is the packed length and the one at 4 is the unpacked
    // size. When uncompressed, as many bytes as the value at 4 are taken.
    if (b.Bit(2, 1)) {
        if (b.Long(8) > data.size()) return false;
        tape = InflateExact(data.first(b.Long(8)), b.Long(4));
    } else {
        tape = Contents(data, false, b.Long(4));
    }
    if (!tape) return false;
    // The 16-byte text at 12 goes with the embedded data.
    file.AddDataBlock(btEmbeddedTapeData, false, std::move(*tape), -1, {b.Text(12, 16), block});
    return true;
}

bool Beta128(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(10)) return false;
    TByteBuffer rom;
    // Flag bit 1 means the ROM is embedded, and bit 5 means it is compressed. The ROM must be 16
    // KB; without it, the data is empty.
    if (b.Bit(0, 1)) {
        auto contents = Contents(b.After(10), b.Bit(0, 5), kRamPageSize);
        if (!contents) return false;
        rom = std::move(*contents);
    }
    file.AddDataBlock(btBeta128Data, false, std::move(rom), -1,
                      {YN(b.Bit(0, 0)), YN(b.Bit(0, 1)), YN(b.Bit(0, 2)), YN(b.Bit(0, 3)),
                       kSeekDirections[b.Bit(0, 4) ? 1 : 0], b.Byte(4), b.Byte(5), b.Byte(6),
                       b.Byte(7), b.Byte(8), b.Byte(9)});
    return true;
}

// "BDSK" and "PDSK": a linked disk file name or an embedded disk image.
bool Disk(TSpectrumFile& file, const TBody& b, const std::array<const char*, 4>& types,
          TBlockTypeId linkedType, TBlockTypeId embeddedType) {
    // Byte 6 picks the disk type from types. Flag bit 0 marks an embedded image, bit 1 compression
    // and bit 2 write protection.
    if (!b.Holds(7) || b.Byte(6) >= types.size()) return false;
    std::string_view type = types[b.Byte(6)];
    std::string_view protect = YN(b.Bit(0, 2));
    if (!b.Bit(0, 0)) {
        file.AddItem(linkedType, false, {b.Rest(7), b.Byte(4), b.Byte(5), type, protect});
        return true;
    }
    // No size is stored, so the image is all the remaining data, or what it inflates to.
    auto image = OpenContents(b.After(7), b.Bit(0, 1));
    if (!image) return false;
    file.AddDataBlock(embeddedType, false, std::move(*image), -1,
                      {b.Byte(4), b.Byte(5), type, protect});
    return true;
}

bool PlusD(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(19) || b.Byte(12) >= kPlusDRoms.size()) return false;
    std::uint64_t ramLength = b.Long(4);
    std::uint64_t romLength = b.Long(8);
    std::span<const std::uint8_t> data = b.After(19);
    // The body holds the RAM and the ROM and nothing else.
    if (ramLength + romLength != data.size()) return false;
    bool compressed = b.Bit(0, 1);
    // Flag bit 1 applies to both the RAM and the ROM. data.first stays in range because the sum
    // matched.
    auto ram = Contents(data.first(ramLength), compressed, kPlusDSize);
    if (!ram) return false;
    file.AddDataBlock(btPlusDData, false, std::move(*ram), -1,
                      {YN(b.Bit(0, 0)), kPlusDRoms[b.Byte(12)], kSeekDirections[b.Bit(0, 2) ? 1 : 0],
                       b.Byte(14), b.Byte(13), b.Byte(15), b.Byte(16), b.Byte(17), b.Byte(18)});
    // A ROM is read only for the custom ROM choice with a nonzero ROM length.
    if (b.Byte(12) == 2 && romLength > 0) {
        auto rom = Contents(data.subspan(ramLength), compressed, kPlusDSize);
        if (!rom) return false;
        file.AddDataBlock(btPlusDRom, false, std::move(*rom), -1);
    }
    return true;
}

// "ATRP" and "CFRP": a 16 KB page of an interface's RAM.
bool InterfacePage(TSpectrumFile& file, const TBody& b, TBlockTypeId type) {
    if (!b.Holds(3)) return false;
    // The page number is byte 2; the page must come out at exactly kRamPageSize bytes.
    auto page = Contents(b.After(3), b.Bit(0, 0), kRamPageSize);
    if (!page) return false;
    file.AddDataBlock(type, false, std::move(*page), -1, {b.Byte(2)});
    return true;
}

bool GeneralSound(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(46) || b.Byte(0) >= kGsModels.size()) return false;
    TByteBuffer rom;
    // In flag byte 10, bit 6 marks an embedded ROM, bit 7 compression, and bits 0 and 1 the EI and
    // HALT states.
    bool hasRom = b.Bit(10, 6);
    if (hasRom) {
        // The ROM is read before any item is added, so a bad ROM adds nothing.
        auto contents = OpenContents(b.After(46), b.Bit(10, 7));
        if (!contents) return false;
        rom = std::move(*contents);
    }
    Info(file, "GS Model", kGsModels[b.Byte(0)]);
    Info(file, "- ROM/RAM page", DecimalText(b.Byte(1)));
    Info(file, "- Cycles start", DecimalText(b.Long(40)));
    Info(file, "- Hold interrupt req. cycles", DecimalText(b.Byte(44)));
    YesNoInfo(file, "- Last instruction EI?", b.Bit(10, 0));
    YesNoInfo(file, "- Last instruction HALT?", b.Bit(10, 1));
    Info(file, "- bit x,(hl) register", DecimalText(b.Byte(45)));
    file.AddItem(btGsChannelVolumes, false, {b.Byte(2), b.Byte(3), b.Byte(4), b.Byte(5)});
    file.AddItem(btGsChannelOutputLevels, false, {b.Byte(6), b.Byte(7), b.Byte(8), b.Byte(9)});
    // The GS processor state starts at 11 and ends at 39, before the cycle count at 40.
    AddRegisterBlocks(file, ProcessorAt(b, 11));
    // The ROM block comes after the register items.
    if (hasRom) file.AddDataBlock(btGeneralSoundRom, false, std::move(rom), -1);
    return true;
}

bool GeneralSoundPage(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(3)) return false;
    // The page is kept as it comes, so that nothing of the file is lost.
    auto page = OpenContents(b.After(3), b.Bit(0, 0));
    if (!page) return false;
    file.AddDataBlock(btGeneralSoundRamPage, false, std::move(*page), -1, {b.Byte(2)});
    return true;
}

bool TimexPage(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(3)) return false;
    // Pages are 8 KB. Flag bit 2 chooses DOCK over EXROM, and byte 2 is the page number.
    auto page = Contents(b.After(3), b.Bit(0, 0), kTimexPageSize);
    if (!page) return false;
    file.AddDataBlock(btTimexRamPage, false, std::move(*page), -1,
                      {YN(b.Bit(0, 1)), b.Bit(0, 2) ? "DOCK bank" : "EXROM bank", b.Byte(2)});
    return true;
}

bool Palette(TSpectrumFile& file, const TBody& b) {
    if (!b.Holds(66)) return false;
    // Holds(66) guarantees 64 bytes after offset 2, so first(64) stays in range.
    auto entries = b.After(2).first(64);
    file.AddDataBlock(btUlaPlusPalette, false, TByteBuffer(entries.begin(), entries.end()), -1);
    // Bit 0 of byte 0 and byte 1 are shown after the 64 palette entries.
    file.AddItem(btUlaPlusRegisters, false, {YN(b.Bit(0, 0)), b.Byte(1)});
    return true;
}

// Blocks with only a few fixed fields and no data.
bool SimpleBlock(TSpectrumFile& file, std::string_view id, const TBody& b, bool& known) {
    // known is set here and cleared only for an id that no branch matches. A size failure returns
    // false with known still true.
    known = true;
    if (id == "ZXPR") {
        if (!b.Holds(2)) return false;
        YesNoInfo(file, "ZX Printer Emulation?", b.Bit(0, 0));
    } else if (id == std::string_view("+3\0\0", 4)) {
        if (!b.Holds(2)) return false;
        file.AddItem(btPlus3, false, {b.Byte(0), YN(b.Byte(1) != 0)});
    } else if (id == "SCLD") {
        if (!b.Holds(2)) return false;
        file.AddItem(btTimexRegisters, false, {b.Byte(0), b.Byte(1)});
    } else if (id == "USPE") {
        if (!b.Holds(1) || b.Byte(0) >= 2) return false;
        file.AddItem(btMicrospeech, false, {YN(b.Byte(0) != 0)});
    } else if (id == "DRUM") {
        if (!b.Holds(1)) return false;
        file.AddItem(btSpecDrum, false, {b.Byte(0)});
    } else if (id == "COVX") {
        // Four fixed bytes are required, though only byte 0 is shown.
        if (!b.Holds(4)) return false;
        file.AddItem(btCovox, false, {b.Byte(0)});
    } else if (id == "MDRV") {
        if (!b.Holds(12)) return false;
        file.AddItem(btLinkedCartridgeData, false,
                     {b.Rest(12), b.Byte(2), YN(b.Byte(3) != 0), b.Word(4), b.Word(6)});
    } else if (id == std::string_view("DSK\0", 4)) {
        if (!b.Holds(7)) return false;
        file.AddItem(btLinkedDiskData, false, {b.Rest(7), b.Byte(2)});
    } else if (id == "SIDE") {
        // No fields are read, so any body size is accepted.
        file.AddItem(btSimpleIdeInterface, false, {});
    } else if (id == "ZXAT") {
        if (!b.Holds(8)) return false;
        file.AddItem(btZxatasp, false,
                     {YN(b.Bit(0, 0)), YN(b.Bit(0, 1)), b.Byte(2), b.Byte(3), b.Byte(4), b.Byte(5),
                      b.Byte(6), b.Byte(7)});
    } else if (id == "ZXCF") {
        if (!b.Holds(4)) return false;
        file.AddItem(btCompactFlash, false, {YN(b.Bit(0, 0)), b.Byte(2), b.Byte(3)});
    } else {
        known = false;
    }
    return true;
}

// Drops spaces and zero bytes anywhere in the id, not only at its ends, so "AB\0\0" gives "AB".
std::string TrimmedId(std::string_view id) {
    std::string text;
    for (char c : id)
        if (c != ' ' && c != '\0') text.push_back(c);
    return text;
}

} // namespace

bool HandleSzxBlock(TSpectrumFile& file, TSzxState& state, std::span<const std::uint8_t> idBytes,
                    std::span<const std::uint8_t> body) {
    // Copies the id bytes into a string so they compare with the block names, zero bytes included.
    std::string idText(idBytes.begin(), idBytes.end());
    std::string_view id = idText;
    TBody b(body);
    // Only "SPCR" and "KEYB" receive state, and each handler's result is returned as it is.
    if (id == "CRTR") return Creator(file, b);
    if (id == "Z80R") return Processor(file, b);
    if (id == "SPCR") return SpecRegisters(file, state, b);
    if (id == "RAMP") return RamPage(file, b);
    if (id == std::string_view("AY\0\0", 4)) return Ay(file, b);
    if (id == "KEYB") return Keyboard(file, state, b);
    if (id == std::string_view("JOY\0", 4)) return Joystick(file, b);
    if (id == "AMXM") return Mouse(file, b);
    if (id == std::string_view("ROM\0", 4)) return Rom(file, b);
    if (id == "IF2R") return Interface2(file, b);
    if (id == std::string_view("IF1\0", 4)) return Interface1(file, b);
    if (id == "MFCE") return Multiface(file, b);
    if (id == "TAPE") return Tape(file, b);
    if (id == "B128") return Beta128(file, b);
    if (id == "BDSK") return Disk(file, b, kBetaDisks, btLinkedBeta128Disk, btEmbeddedBeta128Disk);
    if (id == "PLSD") return PlusD(file, b);
    if (id == "PDSK") return Disk(file, b, kPlusDDisks, btLinkedPlusDDiskData, btEmbeddedPlusDDiskData);
    if (id == "ATRP") return InterfacePage(file, b, btZxataspRamPage);
    if (id == "CFRP") return InterfacePage(file, b, btCompactFlashRamPage);
    if (id == std::string_view("GS\0\0", 4)) return GeneralSound(file, b);
    if (id == "GSRP") return GeneralSoundPage(file, b);
    if (id == "DOCK") return TimexPage(file, b);
    if (id == "PLTT") return Palette(file, b);
    bool known = false;
    // Remaining ids go to SimpleBlock. An id it does not know adds an "Unknown block" item and
    // still succeeds.
    bool ok = SimpleBlock(file, id, b, known);
    if (known) return ok;
    Info(file, "Unknown block", TrimmedId(id));
    return true;
}
