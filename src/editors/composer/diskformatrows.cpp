// SPDX-License-Identifier: GPL-3.0-or-later
// Disk format groups from the composer's rows: the geometry items that make
// an empty +3/CPC DSK, TR-DOS or MGT/IMG disk, and for DSK the image variant.

#include "editors/composer/composerbuilder.h"

#include "formats/disk/dskimage.h"
#include "formats/disk/dskspecification.h"
#include "formats/disk/mgtimage.h"
#include "formats/disk/trdimage.h"

namespace {

// The geometry rows ComposeDiskFormat reads after the optional variant row; a load fills this many
// with defaults.
constexpr int kGeometryRows = 10;

// The format text of each composable disk format type; empty for other types.
std::string FormatTextOf(TBlockTypeId type) {
    // Non-empty only for the ten composable types, which IsDiskFormatComposerType and
    // LoadDiskFormat both rely on.
    switch (type) {
    case btUnused152:
        return FormatTypeText(dftPlus3Single);
    case btUnused153:
        return FormatTypeText(dftPlus3Double);
    case btUnused157:
        return FormatTypeText(dftCpcData);
    case btUnused158:
        return FormatTypeText(dftCpcSystem);
    case btUnused168:
        return TrdKindOfType(0x16).formatText;
    case btUnused169:
        return TrdKindOfType(0x17).formatText;
    case btUnused170:
        return TrdKindOfType(0x18).formatText;
    case btUnused171:
        return TrdKindOfType(0x19).formatText;
    case btUnused268:
        return MgtFormatText(mlMgt);
    case btUnused269:
        return MgtFormatText(mlImg);
    default:
        return {};
    }
}

// These four carry an extra image-variant row at row 0.
bool IsDskFormat(TBlockTypeId type) {
    return type == btUnused152 || type == btUnused153 || type == btUnused157 || type == btUnused158;
}

// Searched by LoadDiskFormat to turn a stored format text back into its type.
constexpr TBlockTypeId kDiskFormatTypes[] = {btUnused152, btUnused153, btUnused157, btUnused158,
                                             btUnused168, btUnused169, btUnused170, btUnused171,
                                             btUnused268, btUnused269};

bool ComposeDiskFormat(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    std::size_t row = 0;
    // DSK adds a file-type item ahead of the group and shifts the geometry rows down by one.
    if (IsDskFormat(in.type)) {
        // The image format drop-down: "Select image format...", "Standard DSK", "Extended DSK".
        const int variant = v.Number(0);
        if (variant <= 0) return Refuse(in.prompt, "Please select an image format!");
        // 1 selects standard; any higher value selects extended.
        out.AddItem(btFileType, false, {DSKVariantText(variant == 1 ? dvStandard : dvExtended)});
        row = 1;
    }
    out.AddItem(btDiskFormatType, false, {FormatTextOf(in.type)});
    // Geometry takes rows row to row + 9, so rows 0 to 9 for TR-DOS and MGT and rows 1 to 10 for
    // DSK.
    out.AddItem(btDiskFormatSides, true, {v.Number(row)});
    out.AddItem(btDiskFormatTracks, true, {v.Number(row + 1)});
    out.AddItem(btDiskFormatSectors, true, {v.Number(row + 2), v.Number(row + 3)});
    out.AddItem(btDiskSpecificationBlocks, true, {v.Number(row + 4), v.Number(row + 5)});
    out.AddItem(btDiskSpecificationReserved, true, {v.Number(row + 6), v.Number(row + 7)});
    out.AddItem(btDiskSpecificationFat, true, {v.Number(row + 8), v.Number(row + 9)});
    return true;
}

// The geometry rows are fixed by the type; only the image variant is read back.
bool LoadDiskFormat(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // Loading may start at the file-type item that precedes a DSK group; stepping past it reaches
    // the group.
    if (file.GetBlockType(index) == btFileType) ++index;
    const int first = file.GetBlockGroup(index).first;
    // Only a group that opens with the disk format type item is accepted.
    if (file.GetBlockType(first) != btDiskFormatType) return false;
    TBlockValues format = BlockValuesOf(file, first);
    if (format.empty()) return false;
    rows.type = btNone;
    for (TBlockTypeId type : kDiskFormatTypes)
        if (FormatTextOf(type) == format[0]) rows.type = type;
    if (rows.type == btNone) return false;
    rows.first = first;
    rows.last = file.GetBlockGroup(first).last;
    // Every geometry row keeps its default, since the type alone fixes them.
    rows.texts.assign(kGeometryRows, std::string(kKeepDefaultText));
    if (IsDskFormat(rows.type)) {
        std::string variant = "0";
        // The variant is read from the item just before the group, and only a recognised variant
        // text pulls that item into the replaced range; left at "0", the user must choose again,
        // since ComposeDiskFormat refuses 0.
        if (first > 0 && file.GetBlockType(first - 1) == btFileType) {
            TBlockValues values = BlockValuesOf(file, first - 1);
            if (!values.empty() && values[0] == DSKVariantText(dvStandard)) variant = "1";
            if (!values.empty() && values[0] == DSKVariantText(dvExtended)) variant = "2";
            if (variant != "0") rows.first = first - 1;
        }
        // Inserted at the front so it lands in row 0, where ComposeDiskFormat reads it.
        rows.texts.insert(rows.texts.begin(), variant);
    }
    return true;
}

constexpr TComposerBuilder kBuilders[] = {
    {btUnused152, ComposeDiskFormat, LoadDiskFormat},
    {btUnused153, ComposeDiskFormat, LoadDiskFormat},
    {btUnused157, ComposeDiskFormat, LoadDiskFormat},
    {btUnused158, ComposeDiskFormat, LoadDiskFormat},
    {btUnused168, ComposeDiskFormat, LoadDiskFormat},
    {btUnused169, ComposeDiskFormat, LoadDiskFormat},
    {btUnused170, ComposeDiskFormat, LoadDiskFormat},
    {btUnused171, ComposeDiskFormat, LoadDiskFormat},
    {btUnused268, ComposeDiskFormat, LoadDiskFormat},
    {btUnused269, ComposeDiskFormat, LoadDiskFormat},
};

} // namespace

const TComposerBuilder* FindDiskFormatBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}

bool IsDiskFormatComposerType(TBlockTypeId type) {
    // True exactly for the types that have a format text.
    return !FormatTextOf(type).empty();
}
