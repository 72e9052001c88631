// SPDX-License-Identifier: GPL-3.0-or-later
// SNA snapshots (.sna), 48K (49179 bytes) and 128K (131103 or 147487 bytes).

#include "snaformat.h"

#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "snapshotops.h"

#include <array>
#include <vector>

namespace {

constexpr std::size_t kSna128kTrailerSize = 4;
constexpr int kBorderSysVar = 23624; // BORDCR: the border colour in bits 3-5

struct TSnaHeader {
    TSnapshotRegisters registers;
    int border = 0;
};

TSnaHeader ReadHeader(TByteReader& reader) {
    TSnaHeader h;
    TSnapshotRegisters& r = h.registers;
    r.i = *reader.U8();
    r.altHL = *reader.U16();
    r.altDE = *reader.U16();
    r.altBC = *reader.U16();
    r.altF = *reader.U8();
    r.altA = *reader.U8();
    r.hl = *reader.U16();
    r.de = *reader.U16();
    r.bc = *reader.U16();
    r.iy = *reader.U16();
    r.ix = *reader.U16();
    std::uint8_t interrupts = *reader.U8();
    r.iff1 = interrupts & 1;
    r.iff2 = (interrupts >> 2) & 1;
    r.r = *reader.U8();
    r.f = *reader.U8();
    r.a = *reader.U8();
    r.sp = *reader.U16();
    r.im = *reader.U8();
    h.border = *reader.U8();
    return h;
}

void WriteHeader(TByteWriter& w, const TCollectedRegisters& c, unsigned sp, int border) {
    w.U8(static_cast<std::uint8_t>(*c.i));
    w.U16(static_cast<std::uint16_t>(*c.altHL));
    w.U16(static_cast<std::uint16_t>(*c.altDE));
    w.U16(static_cast<std::uint16_t>(*c.altBC));
    w.U8(static_cast<std::uint8_t>(*c.altF));
    w.U8(static_cast<std::uint8_t>(*c.altA));
    w.U16(static_cast<std::uint16_t>(*c.hl));
    w.U16(static_cast<std::uint16_t>(*c.de));
    w.U16(static_cast<std::uint16_t>(*c.bc));
    w.U16(static_cast<std::uint16_t>(*c.iy));
    w.U16(static_cast<std::uint16_t>(*c.ix));
    w.U8(static_cast<std::uint8_t>((*c.iff1 & 1) | ((*c.iff2 & 1) * 4)));
    w.U8(static_cast<std::uint8_t>(*c.r));
    w.U8(static_cast<std::uint8_t>(*c.f));
    w.U8(static_cast<std::uint8_t>(*c.a));
    w.U16(static_cast<std::uint16_t>(sp));
    w.U8(static_cast<std::uint8_t>(*c.im));
    w.U8(static_cast<std::uint8_t>(border));
}

// The banks a 128K file stores after its trailer: all but 5, 2 and the paged one.
std::vector<int> RemainingBanks(int pagedBank) {
    std::vector<int> banks;
    for (int bank = 0; bank < 8; ++bank)
        if (bank != pagedBank && bank != 2 && bank != 5) banks.push_back(bank);
    return banks;
}

TSnaResult Load48k(TSpectrumFile& file, TSnaHeader header) {
    file.AddItem(btHardwareType, false, {MachineModel(2).text});
    std::optional<TByteBuffer> memory = CombineThreePages(file, 5, 2, 0, true);
    if (!memory) return TSnaResult::No48kBlock;
    unsigned sp = header.registers.sp;
    std::optional<unsigned> pc = PopWord(*memory, sp);
    if (!pc) return TSnaResult::InvalidStackPointer;
    header.registers.pc = *pc;
    header.registers.sp = sp;
    AddRegisterBlocks(file, header.registers);
    file.AddItem(btBorderColour, false, {header.border});
    return TSnaResult::Ok;
}

TSnaResult Load128k(TSpectrumFile& file, TByteReader& reader, TSnaHeader header) {
    if (!reader.Has(kSna128kTrailerSize)) return TSnaResult::ReadError;
    header.registers.pc = *reader.U16();
    int port7FFD = *reader.U8();
    bool trDosPaged = *reader.U8() != 0;
    file.AddItem(btHardwareType, false, {MachineModel(3).text});
    AddRegisterBlocks(file, header.registers);
    file.AddItem(btBorderColour, false, {header.border});
    file.AddItem(btPort7FFD, false, {port7FFD});
    file.AddItem(btCaptionText108, false, {kTrDosCaption, YesNoText(trDosPaged)});

    int pagedBank = port7FFD & 7;
    RetypeRamPage(file, 0, pagedBank);
    std::vector<int> banks = RemainingBanks(pagedBank);
    if (reader.Remaining() % kRamPageSize != 0) return TSnaResult::InvalidFileSize;
    if (reader.Remaining() / kRamPageSize != banks.size()) return TSnaResult::InvalidPageCount;
    for (int bank : banks)
        if (!ReadRamPage(file, reader, bank)) return TSnaResult::PageReadError;
    AddPagedMemory(file, *ResolvePaging(mc128k, port7FFD, 0));
    return TSnaResult::Ok;
}

// The TR-DOS byte of the trailer: 0 without a "TR-DOS paged?" item, nothing
// when that item holds no Yes/No value. Other Yes/No items (Z80 and SZX
// settings such as "Issue2 on?") share the type and are passed over.
std::optional<int> TrDosByte(const TSpectrumFile& file) {
    for (int index = file.FindBlockOfType(0, btCaptionText108); index >= 0;
         index = file.FindBlockOfType(index + 1, btCaptionText108)) {
        TBlockValuesResult item = file.GetBlockValues(index);
        if (!item.ok || item.values.empty() || item.values[0] != kTrDosCaption) continue;
        if (item.values.size() != 2) return std::nullopt;
        return ParseYesNo(item.values[1]);
    }
    return 0;
}

// The banks a 128K file stores after its trailer, checked before anything is
// written: each one a block of exactly one page.
TSnaResult Collect128kBanks(const TSpectrumFile& file, unsigned port7FFD,
                            std::vector<std::span<const std::uint8_t>>& bankData) {
    for (int bank : RemainingBanks(static_cast<int>(port7FFD & 7))) {
        int index = FindRamPage(file, bank);
        if (index < 0) return TSnaResult::MissingBank;
        if (file.GetBlockLength(index) != static_cast<int>(kRamPageSize))
            return TSnaResult::BankSize;
        std::span<const std::uint8_t> data = file.GetBlockData(index);
        if (data.size() != kRamPageSize) return TSnaResult::InternalError;
        bankData.push_back(data);
    }
    return TSnaResult::Ok;
}

// Port 1FFDh of the +2A/+3: bit 0 turns the all-RAM paging on; in normal
// paging bit 2 is the high bit of the ROM choice, bit 3 the disk motor and
// bit 4 the printer strobe.
constexpr unsigned kSpecialPagingBit = 0x01;
constexpr unsigned kRomHighBit = 0x04;
constexpr unsigned kDiskMotorBit = 0x08;
constexpr unsigned kPrinterStrobeBit = 0x10;

// What a 128K file loses of a +2A/+3 in normal paging.
std::string Port1FFDNotKept(unsigned port1FFD) {
    auto onOff = [&](unsigned bit) { return (port1FFD & bit) ? "on" : "off"; };
    return "An SNA file cannot keep the +2A/+3 port 1FFDh value " + HexText(port1FFD & 0xFF, 2) +
           "h: the disk motor (" + onOff(kDiskMotorBit) + "), the printer strobe (" +
           onOff(kPrinterStrobeBit) + ") and the ROM choice of bit 2 (" +
           ((port1FFD & kRomHighBit) ? "set" : "clear") + ") are lost.";
}

void Write128kTail(TByteWriter& w, const TCollectedRegisters& c, int trDos,
                   const std::vector<std::span<const std::uint8_t>>& bankData) {
    w.U16(static_cast<std::uint16_t>(*c.pc));
    w.U8(static_cast<std::uint8_t>(*c.port7FFD));
    w.U8(static_cast<std::uint8_t>(trDos));
    for (std::span<const std::uint8_t> data : bankData)
        w.Bytes(data);
}

} // namespace

TSnaResult LoadSNA(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftSna, crcText, true, fileSize);
    TByteReader reader(bytes);
    if (!reader.Has(kSnaHeaderSize)) return TSnaResult::UnexpectedEnd;
    TSnaHeader header = ReadHeader(reader);
    for (int page : {5, 2, 0})
        if (!ReadRamPage(file, reader, page)) return TSnaResult::No48kBlock;
    if (reader.AtEnd()) return Load48k(file, header);
    return Load128k(file, reader, header);
}

TSnaResult SaveSNA(const TSpectrumFile& file, TByteBuffer& out, std::string* notKept) {
    if (notKept) notKept->clear();
    TCollectedRegisters c = CollectRegisters(file, 0, file.Count() - 1);
    if (!c.HasStandard()) return TSnaResult::MissingStandardRegisters;
    if (!c.HasSpecial()) return TSnaResult::MissingSpecialRegisters;
    TListMachine machine = MachineOfList(file, c.port7FFD.has_value());
    if (machine == TListMachine::failure) return TSnaResult::InternalError;
    // A +2A/+3 in normal paging maps its memory as the 128K does; in an
    // all-RAM mode the 48 KB at 4000h are not banks 5, 2 and the paged one.
    std::string lost;
    if (machine == TListMachine::spectrumPlus2A) {
        unsigned port1FFD = c.port1FFD.value_or(0);
        if (port1FFD & kSpecialPagingBit) return TSnaResult::SpecialPaging;
        lost = Port1FFDNotKept(port1FFD);
        machine = TListMachine::spectrum128k;
    }
    std::optional<TByteBuffer> memory = Find48kMemory(file, 0, file.Count() - 1);
    if (!memory) return TSnaResult::Missing48kArea;
    int border = FindBorder(file).value_or(((*memory)[kBorderSysVar - kRamStart] >> 3) & 7);

    // Everything that can fail is checked before the first byte goes to out,
    // which is then sized once: a failure leaves out untouched, and a 128K
    // file is not copied from a growing buffer of its own.
    const bool is128k = machine == TListMachine::spectrum128k;
    std::vector<std::span<const std::uint8_t>> bankData;
    int trDos = 0;
    unsigned sp = *c.sp;
    if (is128k) {
        if (!c.port7FFD) return TSnaResult::MissingSpecialRegisters;
        std::optional<int> trDosByte = TrDosByte(file);
        if (!trDosByte) return TSnaResult::InternalError;
        trDos = *trDosByte;
        if (TSnaResult code = Collect128kBanks(file, *c.port7FFD, bankData); code != TSnaResult::Ok)
            return code;
    } else if (!PushWord(*memory, sp, *c.pc & 0xFFFF)) {
        // The found memory is a copy: pushing PC never reaches the block list.
        return TSnaResult::CannotPushPc;
    }
    std::size_t size = kSnaHeaderSize + memory->size();
    if (is128k) size += kSna128kTrailerSize + bankData.size() * kRamPageSize;
    out.reserve(out.size() + size);
    TByteWriter w(out);
    WriteHeader(w, c, sp, border);
    w.Bytes(*memory);
    if (is128k) Write128kTail(w, c, trDos, bankData);
    if (notKept) *notKept = std::move(lost);
    return TSnaResult::Ok;
}

namespace {

constexpr TCodeMessages<TSnaResult> kSnaMessages({
    {TSnaResult::Ok, ""},
    {TSnaResult::ReadError, "File read error!"},
    {TSnaResult::UnexpectedEnd, "Unexpected end of file!"},
    {TSnaResult::No48kBlock, "Unable to build 48k block!"},
    {TSnaResult::InvalidStackPointer, "Invalid stack pointer!"},
    {TSnaResult::InvalidPageCount, "Invalid RAM page count!"},
    {TSnaResult::InvalidFileSize, "Invalid file size!"},
    {TSnaResult::PageReadError, "Error reading 128k RAM page!"},
    {TSnaResult::MissingStandardRegisters, "Missing standard registers!"},
    {TSnaResult::MissingSpecialRegisters, "Missing special registers!"},
    {TSnaResult::Missing48kArea, "Cannot find 48k RAM area!"},
    {TSnaResult::CannotPushPc, "Cannot push program counter (pc) to stack!"},
    {TSnaResult::InternalError, "Internal error!"},
    {TSnaResult::WriteError, "File write error!"},
    {TSnaResult::MissingBank, "Missing RAM bank of 128k additional memory!"},
    {TSnaResult::BankSize, "RAM bank of 128k additional memory must have 16k size!"},
    {TSnaResult::SpecialPaging,
     "The +2A/+3 snapshot is in a special all-RAM paging mode (bit 0 of port 1FFDh set), "
     "which an SNA file cannot hold!"},
});

} // namespace

std::string SnaMessage(TSnaResult code) {
    return std::string(kSnaMessages[code]);
}

TFormatResult ReadSnaFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    TSnaResult code = LoadSNA(file, request.bytes, request.crcText, request.fileSize);
    result.code = code;
    result.ok = code == TSnaResult::Ok;
    result.message = SnaMessage(code);
    return result;
}

TFormatResult WriteSnaFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    TFormatResult result;
    TSnaResult code = SaveSNA(file, out, &result.notConvertibleReason);
    result.code = code;
    result.ok = code == TSnaResult::Ok;
    result.message = SnaMessage(code);
    result.notConvertible = !result.notConvertibleReason.empty();
    return result;
}
