// SPDX-License-Identifier: GPL-3.0-or-later
// Machine-state items of snapshots from the composer's rows: the register
// set and the 128K paging port.

#include "editors/composer/composerbuilder.h"

#include "formats/snapshot/snapshotregisters.h"
#include "model/textnumbers.h"

#include "formats/disk/mgtfile.h"
#include "formats/loadsave.h"
#include "formats/snapshot/rampages.h"
#include "model/filetypes.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Relies on btRegisters through btIff2 being contiguous in the enum, with each type in that range
// counting as a register item.
bool IsRegisterItem(TBlockTypeId type) {
    return type >= btRegisters && type <= btIff2;
}

// Rows 0 to 18 hold a, f, bc, de, hl, the alternate set, then i, r, ix, iy, sp, pc, im, iff1 and
// iff2, the same order LoadRegisters writes.
bool ComposeRegisters(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    auto u = [&](std::size_t row) { return static_cast<unsigned>(v.Number(row)); };
    TSnapshotRegisters r;
    r.a = u(0), r.f = u(1), r.bc = u(2), r.de = u(3), r.hl = u(4);
    r.altA = u(5), r.altF = u(6), r.altBC = u(7), r.altDE = u(8), r.altHL = u(9);
    r.i = u(10), r.r = u(11), r.ix = u(12), r.iy = u(13), r.sp = u(14), r.pc = u(15);
    r.im = v.Number(16), r.iff1 = v.Number(17), r.iff2 = v.Number(18);
    AddRegisterBlocks(out, r);
    return true;
}

// Walks back to the btRegisters item that starts the run and fails if none starts it. Walks
// forward up to, but not into, the next btRegisters item.
bool LoadRegisters(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    int first = index;
    while (first > 0 && IsRegisterItem(file.GetBlockType(first - 1)) &&
           file.GetBlockType(first) != btRegisters)
        --first;
    if (file.GetBlockType(first) != btRegisters) return false;
    int last = first;
    while (last + 1 < file.Count() && IsRegisterItem(file.GetBlockType(last + 1)) &&
           file.GetBlockType(last + 1) != btRegisters)
        ++last;
    TCollectedRegisters r = CollectRegisters(file, first, last);
    // Registers that CollectRegisters did not find become empty rows.
    auto text = [](auto value) { return value ? DecimalText(*value) : std::string(); };
    rows.texts = {text(r.a),    text(r.f),    text(r.bc),    text(r.de),    text(r.hl),
                  text(r.altA), text(r.altF), text(r.altBC), text(r.altDE), text(r.altHL),
                  text(r.i),    text(r.r),    text(r.ix),    text(r.iy),    text(r.sp),
                  text(r.pc),   text(r.im),   text(r.iff1),  text(r.iff2)};
    rows.first = first;
    rows.last = last;
    return true;
}

bool ComposePort(TSpectrumFile& out, const TComposeInput& in) {
    out.AddItem(btPort7FFD, false, {in.rows.Number(0)});
    return true;
}

bool LoadPort(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // LoadMappedRows gives the value as hex text, which is parsed base 16 and rewritten in
    // decimal, so "10" becomes "16". Empty text or leftover characters fail the load.
    if (!LoadMappedRows(file, index, {0}, rows)) return false;
    // The item shows the value in hexadecimal.
    unsigned value = 0;
    const std::string& hex = rows.texts[0];
    auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (error != std::errc() || end != hex.data() + hex.size()) return false;
    rows.texts[0] = DecimalText(value);
    return true;
}

// An MGT snapshot: its directory entry, then the registers and memory of a
// snapshot file, or in edit mode of the blocks that followed the edited entry.
bool ComposeMgtSnapshot(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    const std::string path = v.Text(2);
    // An empty path with source blocks rebuilds from those blocks. An empty path without them is
    // refused.
    const bool fromSource = path.empty() && in.source;
    TSpectrumFile snapshot;
    const TSpectrumFile* from = in.source;
    if (!fromSource) {
        if (path.empty())
            return Refuse(in.prompt, "You must select a snapshot file as data source!");
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return Refuse(in.prompt, "Selected snapshot file not longer exists!");
        // Reads the whole file, and only an SNA or Z80 result from LoadFile is accepted.
        std::ifstream stream(path, std::ios::binary);
        TByteBuffer bytes((std::istreambuf_iterator<char>(stream)),
                          std::istreambuf_iterator<char>());
        TLoadOutcome loaded = LoadFile(snapshot, bytes, path, TLoadOptions{});
        if (loaded.type != ftSna && loaded.type != ftZ80)
            return Refuse(in.prompt, "Invalid snapshot type!");
        from = &snapshot;
    }
    const int last = from->Count() - 1;
    TCollectedRegisters r = CollectRegisters(*from, 0, last);
    // The standard registers and pc are needed, because the register block below dereferences each
    // of them.
    if (!r.HasStandard() || !r.pc)
        return Refuse(in.prompt, fromSource
                                     ? "Source blocks do not contain complete register blocks!"
                                     : "Snapshot file does not contain valid register values!");
    std::optional<TByteBuffer> memory = Find48kMemory(*from, 0, last);
    if (!memory)
        return Refuse(in.prompt, fromSource
                                     ? "Source blocks do not contain a valid 48k RAM area!"
                                     : "Snapshot file does not contain a valid 48k RAM block!");
    // A 7FFD value marks a 128K snapshot, and this must match the block type both ways. A 128K
    // snapshot under a 48K header is refused with "(128k) does not match to block type (48k)".
    const bool is128k = r.port7FFD.has_value();
    if (is128k != (in.type == btMgtSp128Header)) {
        std::string message = "Type of snapshot (";
        message += is128k ? "128k" : "48k";
        message += ") does not match to block type (";
        message += in.type == btMgtSp128Header ? "128k" : "48k";
        return Refuse(in.prompt, message + ")!");
    }
    // The 128K pages not shown at 4000h-FFFFh.
    const int current = static_cast<int>(r.port7FFD.value_or(0) & 7);
    std::vector<std::pair<int, TByteBuffer>> pages;
    // Banks 5, 2 and the current one are skipped. With bank 0 current, banks 1, 3, 4, 6 and 7 must
    // each be found at full page size, or the snapshot is refused.
    for (int bank = 0; is128k && bank < 8; ++bank) {
        if (bank == 5 || bank == 2 || bank == current) continue;
        int found = -1;
        for (int i = 0; i <= last && found < 0; ++i)
            if (from->GetBlockType(i) == RamPageBlockType(bank) &&
                from->GetBlockLength(i) == kRamPageSize)
                found = i;
        if (found < 0)
            return Refuse(in.prompt, "Hardware information of snapshot file must be 48k or 128k!");
        pages.emplace_back(bank, from->GetBlockDataCopy(found));
    }

    // The directory entry: name, file type and the read-only and hidden flags.
    constexpr std::size_t kFileTypeOffset = 10, kReadOnlyOffset = 11, kHiddenOffset = 12;
    // The record starts zero-filled. The name is cut to kMgtNameSize and padded with spaces.
    TByteBuffer record(kMgtRecordSize, 0);
    std::string name = v.Name(0).substr(0, kMgtNameSize);
    std::string stored = name;
    stored.resize(kMgtNameSize, ' ');
    std::copy(stored.begin(), stored.end(), record.begin());
    record[kFileTypeOffset] =
        static_cast<std::uint8_t>(in.type == btMgtSp128Header ? mftSnapshot128k : mftSnapshot48k);
    const std::string attributes = v.Text(1);
    // 'R' and 'H' anywhere in the attribute text set the flags, which are shown as "RH", "R.",
    // ".H" or "..".
    const bool readOnly = attributes.find('R') != std::string::npos;
    const bool hidden = attributes.find('H') != std::string::npos;
    record[kReadOnlyOffset] = readOnly ? 1 : 0;
    record[kHiddenOffset] = hidden ? 1 : 0;
    std::string shown = name;
    // A non-zero folder row prefixes the shown name with the folder text and a slash.
    if (v.Number(3) != 0) shown = v.Text(3) + "/" + shown;
    out.AddDataBlock(in.type, false, std::move(record), -1,
                     {shown, std::string(readOnly ? "R" : ".") + (hidden ? "H" : ".")});

    TSnapshotRegisters registers;
    registers.a = *r.a, registers.f = *r.f, registers.bc = *r.bc, registers.de = *r.de;
    registers.hl = *r.hl, registers.altA = *r.altA, registers.altF = *r.altF;
    registers.altBC = *r.altBC, registers.altDE = *r.altDE, registers.altHL = *r.altHL;
    registers.i = *r.i, registers.r = *r.r, registers.ix = *r.ix, registers.iy = *r.iy;
    registers.sp = *r.sp, registers.pc = *r.pc;
    // Absent im, iff1 and iff2 values are stored as -1.
    registers.im = r.im.value_or(-1), registers.iff1 = r.iff1.value_or(-1);
    registers.iff2 = r.iff2.value_or(-1);
    AddRegisterBlocks(out, registers);
    if (is128k) out.AddItem(btPort7FFD, true, {static_cast<int>(*r.port7FFD)});
    // The index is taken before adding, so the memory block's address can be set to kRamStart on
    // it.
    const int memoryIndex = out.Count();
    out.AddDataBlock(btStandardData, true, std::move(*memory), -1);
    out.SetBlockAddress(memoryIndex, kRamStart);
    // The extra 128K pages follow the memory block in bank order.
    for (auto& [bank, bytes] : pages)
        out.AddDataBlock(RamPageBlockType(bank), true, std::move(bytes), -1);
    return true;
}

// The entry's rows; the snapshot file row stays empty, the blocks that follow
// the entry are what an unchanged edit rebuilds from.
bool LoadMgtSnapshot(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // Walks back from any block after the entry to its MGT snapshot header.
    while (index > 0 && file.GetBlockType(index) != btMgtSnp48Header &&
           file.GetBlockType(index) != btMgtSp128Header)
        --index;
    if (!LoadMappedRows(file, index, {0, 1, kRowDefault, kRowMgtFolder}, rows)) return false;
    // Extends the range to the end of the group after the entry, so an edit replaces those
    // register and memory blocks too.
    if (index + 1 < file.Count()) rows.last = file.GetBlockGroup(index + 1).last;
    return true;
}

constexpr TComposerBuilder kBuilders[] = {
    {btMgtSnp48Header, ComposeMgtSnapshot, LoadMgtSnapshot},
    {btMgtSp128Header, ComposeMgtSnapshot, LoadMgtSnapshot},
    {btRegisters, ComposeRegisters, LoadRegisters},
    {btPort7FFD, ComposePort, LoadPort},
};

} // namespace

// Linear search. Types not in this table give nullptr.
const TComposerBuilder* FindMachineBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}
