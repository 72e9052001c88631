// Machine-state items of snapshots from the composer's rows: the register
// set and the 128K paging port.

#include "editors/composer/composerbuilder.h"

#include "formats/snapshot/snapshotregisters.h"
#include "model/textnumbers.h"

#include "editors/composermodel.h"
#include "formats/loadsave.h"
#include "model/filetypes.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

bool IsRegisterItem(TBlockTypeId type) {
    return type >= btRegisters && type <= btIff2;
}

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
    auto text = [](auto value) { return value ? DecimalText(*value) : std::string(); };
    rows.texts = {text(r.a),   text(r.f),  text(r.bc),  text(r.de),  text(r.hl),
                  text(r.altA), text(r.altF), text(r.altBC), text(r.altDE), text(r.altHL),
                  text(r.i),   text(r.r),  text(r.ix),  text(r.iy),  text(r.sp),
                  text(r.pc),  text(r.im), text(r.iff1), text(r.iff2)};
    rows.first = first;
    rows.last = last;
    return true;
}

bool ComposePort(TSpectrumFile& out, const TComposeInput& in) {
    out.AddItem(btPort7FFD, false, {in.rows.Number(0)});
    return true;
}

bool LoadPort(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    if (!LoadMappedRows(file, index, {0}, rows)) return false;
    // The item shows the value in hexadecimal.
    unsigned value = 0;
    const std::string& hex = rows.texts[0];
    auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (error != std::errc() || end != hex.data() + hex.size()) return false;
    rows.texts[0] = DecimalText(value);
    return true;
}

// An MGT snapshot from a snapshot file: the file is checked here; building
// the +D snapshot record from it is not done yet.
bool ComposeMgtSnapshot(TSpectrumFile&, const TComposeInput& in) {
    const std::string path = in.rows.Text(2);
    if (path.empty()) return Refuse(in.prompt, "You must select a snapshot file as data source!");
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return Refuse(in.prompt, "Selected snapshot file not longer exists!");
    std::ifstream stream(path, std::ios::binary);
    TByteBuffer bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    TSpectrumFile snapshot;
    TLoadOutcome loaded = LoadFile(snapshot, bytes, path, TLoadOptions{});
    if (loaded.type != ftSna && loaded.type != ftZ80) return Refuse(in.prompt, "Invalid snapshot type!");
    TCollectedRegisters registers = CollectRegisters(snapshot, 0, snapshot.Count() - 1);
    if (!registers.HasStandard())
        return Refuse(in.prompt, "Snapshot file does not contain valid register values!");
    const bool is128k = registers.port7FFD.has_value();
    if (is128k != (in.type == btMgtSp128Header)) {
        std::string message = "Type of snapshot (";
        message += is128k ? "128k" : "48k";
        message += ") does not match to block type (";
        message += in.type == btMgtSp128Header ? "128k" : "48k";
        return Refuse(in.prompt, message + ")!");
    }
    return Refuse(in.prompt, kNotComposableMessage);
}

constexpr TComposerBuilder kBuilders[] = {
    {btMgtSnp48Header, ComposeMgtSnapshot, nullptr},
    {btMgtSp128Header, ComposeMgtSnapshot, nullptr},
    {btRegisters, ComposeRegisters, LoadRegisters},
    {btPort7FFD, ComposePort, LoadPort},
};

} // namespace

const TComposerBuilder* FindMachineBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}
