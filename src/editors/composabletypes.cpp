// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composabletypes.h"

#include <array>

namespace {

// clang-format off
constexpr TComposableBlockType kComposableBlockTypes[] = {
#define COMPOSABLE_BLOCK_TYPE(blockType, title, descriptor, repeatGroup, dataSource, fileMode,     \
                              placement, textMode, memoryEditor, tabs)                             \
    {blockType, title, descriptor, repeatGroup, dataSource, fileMode, placement, textMode,         \
     memoryEditor, tabs},
#include "composabletypetable.inc"
#undef COMPOSABLE_BLOCK_TYPE
};
// clang-format on

constexpr std::array<std::string_view, kComposerTabCount> kTabCaptions = {
    "recently used", "BASIC", "TZX", "TAP",        "PZX",  "CSW",      "disks",      "DSK",
    "TRD",           "SCL",   "MGT", "datablocks", "info", "graphics", "deprecated", "snapshots"};

// Indexed directly by the TDataSource number, so the order of the entries must match the enum.
// Entry 0 (dsNone) is empty.
constexpr std::array<std::string_view, kLastDataSource + 1> kDataSourceFilters = {
    "",
    "All files (*.*)|*.*",
    "Compatible snapshots (*.sna, *.z80)|*.sna;*.z80",
    "ASCII files (*.txt, *.asc)|*.txt;*.asc",
    "SCREEN$ files (*.scr)|*.scr",
    "Quilpad files (*.qol)|*.qol",
    "Compatible picture files (*.gif, *.jpg, *.jpeg, *.png, *.kol, *.kot)|"
    "*.gif;*.jpg;*.jpeg;*.png;*.kol;*.kot",
    "CSW recording files (*.csw)|*.csw",
    "LMF files (*.lmf)|*.lmf",
};

} // namespace

std::string_view ComposerTabCaption(int tab) {
    // Out-of-range numbers give an empty caption rather than reading past the array.
    if (tab < 0 || tab >= kComposerTabCount) return {};
    return kTabCaptions[static_cast<std::size_t>(tab)];
}

std::uint8_t OfferedPlacements(std::uint8_t placement) {
    // Example: 0 gives 6 (Add and Insert). Any other set, such as 16 for Connect, is returned
    // unchanged.
    return placement == kPlaceAddInsert ? static_cast<std::uint8_t>(kPlaceAdd | kPlaceInsert)
                                        : placement;
}

std::span<const TComposableBlockType> ComposableBlockTypes() {
    return kComposableBlockTypes;
}

const TComposableBlockType* FindComposableBlockType(TBlockTypeId blockType) {
    // A linear scan in drop-down order. A type listed twice resolves to its first record.
    for (const TComposableBlockType& type : kComposableBlockTypes)
        if (type.blockType == blockType) return &type;
    return nullptr;
}

std::string_view DataSourceFileFilter(int dataSource) {
    // The check covers both negative numbers and numbers past dsLmfFile, so any int may be passed.
    if (dataSource < 0 || dataSource > kLastDataSource) return {};
    return kDataSourceFilters[static_cast<std::size_t>(dataSource)];
}
