// SPDX-License-Identifier: GPL-3.0-or-later
// Data blocks from the composer's rows and memory editor: tape data, disk
// data, file contents, the older TZX information blocks that carry data,
// and the graphics blocks.

#include "editors/composer/composerbuilder.h"

#include "formats/builders/databuilders.h"
#include "formats/snapshot/snaformat.h"
#include "model/spectrummemory.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

// The exact byte counts ComposeData demands of the tile types and the palette before it adds the
// block.
constexpr std::size_t kBifrostTileSize = 64;
constexpr std::size_t kNirvanaTileSize = 48;
constexpr std::size_t kNirvanaPlusTileSize = 72;
constexpr std::size_t kUlaPaletteSize = 64;
// 128K SNA files: the 48K part, the paging bytes and five or six more pages.
constexpr std::size_t kSna128kFileSize = 131103;
constexpr std::size_t kSna128kLongFileSize = 147487;

// Clamped to the largest int so that a very large buffer cannot wrap to a negative length.
int LengthOf(const TByteBuffer& data) {
    return static_cast<int>(std::min<std::size_t>(data.size(), 0x7FFFFFFF));
}

// Types whose whole description is data length and pause.
bool IsPlainDataType(TBlockTypeId type) {
    // For these ComposeData reads only the pause from row 1, and LoadData fills row 0 with the
    // data length and row 1 with the pause.
    switch (type) {
    case btStandardData:
    case btFragmentData:
    case btProgramSection:
    case btVariablesSection:
    case btFirstSection:
    case btScreenSection:
    case btSystemVariablesSection:
    case btChannelInfoSection:
    case btBasicStacksSection:
    case btMCodeSection:
    case btLastSection:
    case btTimexHiColourScreen:
    case btTimexHiColourScreenMlt:
    case btPixelsData:
        return true;
    default:
        return false;
    }
}

// The hexadecimal digits of a HEXBYTE row.
int HexByteValue(const std::string& text) {
    // Characters that are not hex digits are skipped and only the low byte is kept: "1F" gives 31,
    // "1 2 3" gives 0x123 and so 0x23, and empty text gives 0.
    int value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit >= 0) value = value * 16 + digit;
    }
    return value & 0xFF;
}

// What a picture's bytes are, by their signature; TZX knows GIF, JPG and BMP.
std::string PictureTypeOf(const TByteBuffer& data) {
    if (data.size() >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') return "GIF";
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return "BMP";
    // Anything without a GIF or BMP signature, empty data included, is labelled JPG.
    return "JPG";
}

// A snapshot's kind by its size: the two sizes of SNA files, else Z80.
std::string SnapshotKindOf(const TByteBuffer& data) {
    // Only an exact size match counts as SNA; every other size, empty data included, is called
    // Z80.
    return data.size() == kSna48kFileSize || data.size() == kSna128kFileSize ||
                   data.size() == kSna128kLongFileSize
               ? "SNA"
               : "Z80";
}

bool ComposeData(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    const TByteBuffer& data = in.data;
    // The length always comes from the bytes; the length row that LoadData fills is never read
    // back.
    const int length = LengthOf(data);
    if (IsPlainDataType(in.type))
        return AddDataBlock(out, in.type, length, false, v.Pause(1), data);
    switch (in.type) {
    case btCustomData:
        // The cast keeps the low 8 bits of row 1, so 511 becomes 255.
        return AddCustomDataBlock(out, length, static_cast<std::uint8_t>(v.Number(1)), v.Pause(2),
                                  data);
    case btBrokenStandardData:
        return AddBrokenStandardDataBlock(out, length, static_cast<std::uint8_t>(v.Number(1)),
                                          v.Pause(2), data);
    case btBrokenCustomData:
        return AddBrokenCustomDataBlock(out, length, static_cast<std::uint8_t>(v.Number(1)),
                                        v.Pause(3), data, static_cast<std::uint8_t>(v.Number(2)));
    case btExtendedData:
    case btExtendedFragmentData:
    case btInstructions:
    case btUlaPlusPalette:
    case btBifrostCtile:
    case btNirvanaBtile:
    case btNirvanaWtile:
        // Only four types of this group are size checked; every type here is added with no pause
        // (-1).
        if (in.type == btUlaPlusPalette && data.size() != kUlaPaletteSize)
            return Refuse(in.prompt, "Palette data must have 64 bytes!");
        if (in.type == btBifrostCtile && data.size() != kBifrostTileSize)
            return Refuse(in.prompt, "Bifrost*ColorTiles must have 64 bytes!");
        if (in.type == btNirvanaBtile && data.size() != kNirvanaTileSize)
            return Refuse(in.prompt, "NIRVANA tiles must have 48 bytes!");
        if (in.type == btNirvanaWtile && data.size() != kNirvanaPlusTileSize)
            return Refuse(in.prompt, "NIRVANA+ tiles must have 72 bytes!");
        return AddDataBlock(out, in.type, length, false, -1, data);
    case btCustomInfo:
        return AddCustomInfoBlock(out, length, data, v.Name(1));
    case btFileContent:
        return AddFileContentBlock(out, length, data, v.Text(1));
    case btExceptionRuleBlock:
        return AddExceptionRuleBlock(out, length, data, HexByteValue(v.Text(1)));
    case btSnapshotData:
        if (data.empty()) return Refuse(in.prompt, "Missing *.Z80 or *.SNA snapshot file!");
        // The kind is chosen from the exact byte count (see SnapshotKindOf); no row is read.
        out.AddDataBlock(btSnapshotData, false, data, -1, {SnapshotKindOf(data)});
        return true;
    case btOldQuillpadText:
        if (data.empty()) return Refuse(in.prompt, "Missing *.QOL file content!");
        // Row 1 is not read; LoadData leaves it at its default.
        out.AddDataBlock(btOldQuillpadText, false, data, -1, {v.Text(2)});
        return true;
    case btPictureData:
        // The picture type comes from the bytes' signature, not from any row; row 2 is passed as
        // text.
        return AddPictureBlock(out, length, data, v.Text(2), PictureTypeOf(data), &in.prompt);
    case btScreenWithBorder:
        if (data.size() != kScreenSize)
            return Refuse(in.prompt, "Block length must be 6912 bytes!");
        // Row 1 is stored as text and row 2 as a number, the two values LoadData maps back into
        // those rows.
        out.AddDataBlock(btScreenWithBorder, false, data, -1, {v.Text(1), v.Number(2)});
        return true;
    case btMetaBlock:
        if (data.empty()) return Refuse(in.prompt, "Empty LMF datablock is not allowed!");
        out.AddDataBlock(btMetaBlock, false, data, -1, {v.Text(2)});
        return true;
    default:
        // An unknown type is refused without a message.
        return false;
    }
}

bool LoadData(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // Each row list mirrors the positions ComposeData reads, so composing the loaded rows again
    // gives the same block.
    const TBlockTypeId type = file.GetBlockType(index);
    constexpr int data = kRowFromData;
    constexpr int pause = kRowFromPause;
    constexpr int none = kRowDefault;
    if (IsPlainDataType(type)) return LoadMappedRows(file, index, {data, pause}, rows);
    switch (type) {
    case btCustomData:
    case btBrokenStandardData:
        // Value 0 lands in row 1, the byte ComposeData casts, and the pause in row 2.
        return LoadMappedRows(file, index, {data, 0, pause}, rows);
    case btBrokenCustomData:
        return LoadMappedRows(file, index, {data, 0, 1, pause}, rows);
    case btExtendedData:
    case btExtendedFragmentData:
    case btUlaPlusPalette:
    case btBifrostCtile:
    case btNirvanaBtile:
    case btNirvanaWtile:
        // One row only, since these types compose with no pause and no other value.
        return LoadMappedRows(file, index, {data}, rows);
    case btInstructions:
        // The second row keeps its default because ComposeData does not read it for these types.
        return LoadMappedRows(file, index, {data, none}, rows);
    case btCustomInfo:
    case btFileContent:
    case btExceptionRuleBlock:
        return LoadMappedRows(file, index, {data, 0}, rows);
    case btSnapshotData:
        return LoadMappedRows(file, index, {data, none}, rows);
    case btOldQuillpadText:
    case btPictureData:
    case btMetaBlock:
        // Value 0 goes to row 2, the text ComposeData stores; row 1 keeps its default.
        return LoadMappedRows(file, index, {data, none, 0}, rows);
    case btScreenWithBorder:
        return LoadMappedRows(file, index, {data, 0, 1}, rows);
    default:
        return false;
    }
}

// A character map: the map of X-chars by Y-chars cells of the fixed cell size.
bool ComposeCharMap(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    // The block size is the product of rows 0, 2 and 3, so rows of 8, 32 and 24 give 6144 bytes;
    // the memory editor's bytes are grown or cut to that size.
    const std::size_t size = static_cast<std::size_t>(v.Number(0)) *
                             static_cast<std::size_t>(v.Number(2)) *
                             static_cast<std::size_t>(v.Number(3));
    TByteBuffer cells = in.data;
    cells.resize(size);
    // Row 1 is stored as text and rows 2 and 3 as numbers, the values LoadCharMap maps back.
    out.AddDataBlock(in.type, false, std::move(cells), -1, {v.Text(1), v.Number(2), v.Number(3)});
    return true;
}

bool LoadCharMap(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // Row 0 keeps its default, and ComposeCharMap multiplies by whatever that row then holds; the
    // bytes are copied separately because kRowFromData is not a source here.
    if (!LoadMappedRows(file, index, {kRowDefault, 0, 1, 2}, rows)) return false;
    rows.data = file.GetBlockDataCopy(index);
    return true;
}

bool ComposeImageFormat(TSpectrumFile& out, const TComposeInput& in) {
    // Either row at zero or below refuses with a message before anything is added.
    if (in.rows.Number(0) <= 0 || in.rows.Number(1) <= 0)
        return Refuse(in.prompt, "X and Y pixel size must be >0!");
    out.AddItem(btImageFormat, false, {in.rows.Number(0), in.rows.Number(1)});
    return true;
}

bool LoadImageFormat(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    return LoadMappedRows(file, index, {0, 1}, rows);
}

// One entry per type; FindDataBuilder scans it in order.
constexpr TComposerBuilder kBuilders[] = {
    {btStandardData, ComposeData, LoadData},
    {btCustomData, ComposeData, LoadData},
    {btBrokenStandardData, ComposeData, LoadData},
    {btBrokenCustomData, ComposeData, LoadData},
    {btFragmentData, ComposeData, LoadData},
    {btProgramSection, ComposeData, LoadData},
    {btVariablesSection, ComposeData, LoadData},
    {btExtendedData, ComposeData, LoadData},
    {btExtendedFragmentData, ComposeData, LoadData},
    {btFirstSection, ComposeData, LoadData},
    {btScreenSection, ComposeData, LoadData},
    {btSystemVariablesSection, ComposeData, LoadData},
    {btChannelInfoSection, ComposeData, LoadData},
    {btBasicStacksSection, ComposeData, LoadData},
    {btMCodeSection, ComposeData, LoadData},
    {btLastSection, ComposeData, LoadData},
    {btTimexHiColourScreen, ComposeData, LoadData},
    {btTimexHiColourScreenMlt, ComposeData, LoadData},
    {btPixelsData, ComposeData, LoadData},
    {btUlaPlusPalette, ComposeData, LoadData},
    {btBifrostCtile, ComposeData, LoadData},
    {btNirvanaBtile, ComposeData, LoadData},
    {btNirvanaWtile, ComposeData, LoadData},
    {btCustomInfo, ComposeData, LoadData},
    {btFileContent, ComposeData, LoadData},
    {btExceptionRuleBlock, ComposeData, LoadData},
    {btSnapshotData, ComposeData, LoadData},
    {btInstructions, ComposeData, LoadData},
    {btOldQuillpadText, ComposeData, LoadData},
    {btPictureData, ComposeData, LoadData},
    {btScreenWithBorder, ComposeData, LoadData},
    {btMetaBlock, ComposeData, LoadData},
    {btColorCharMap, ComposeCharMap, LoadCharMap},
    {btTransparentCharMap, ComposeCharMap, LoadCharMap},
    {btImageFormat, ComposeImageFormat, LoadImageFormat},
};

} // namespace

// Linear scan of this family's table; nullptr for a type not listed in it.
const TComposerBuilder* FindDataBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}
