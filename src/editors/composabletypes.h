// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block types the datablock composer can create: per type its title, the
// composer tabs that list it, the placement buttons it offers, where its data
// may be read from, and the value rows the user fills in. The composer itself
// knows only value kinds; everything type-specific is in this table.

#include "editors/valuedescriptor.h"
#include "model/blocktypes.h"

#include <cstdint>
#include <span>
#include <string_view>

// Where the data of a type may be loaded from; each has its file filter.
enum TDataSource : std::uint8_t {
    dsNone = 0,
    dsAnyFile = 1,
    dsSnapshot = 2,
    dsAsciiText = 3,
    dsScreen = 4,
    dsQolDocument = 5,
    dsPictureFile = 6,
    dsCswFile = 7,
    dsLmfFile = 8,
};
inline constexpr int kLastDataSource = dsLmfFile;

// Which file and buffer actions the memory editor offers.
enum TFileMode : std::uint8_t {
    fmAllFileActions = 0,
    fmNoFileReading = 1,   // reading a file into the editor is not offered
    fmOnlyFileReading = 2, // only reading a file; no adding of files or buffers
};

// How files read into the memory editor are taken.
enum TTextMode : std::uint8_t {
    tmBytes = 0,
    tmAsciiText = 1, // text files become ASCII text (the instructions block)
};

// Whether the memory editor is shown when an existing block of the type is edited.
enum TMemoryEditorFlag : std::uint8_t {
    meHidden = 0,
    meShown = 2,
};

// The composer's tabs by number; a type's tab set has bit n for tab n.
enum TComposerTab : int {
    ctRecentlyUsed = 0,
    ctBasic,
    ctTzx,
    ctTap,
    ctPzx,
    ctCsw,
    ctDisks,
    ctDsk,
    ctTrd,
    ctScl,
    ctMgt,
    ctDatablocks,
    ctInfo,
    ctGraphics,
    ctDeprecated,
    ctSnapshots,
    kComposerTabCount
};
constexpr std::uint16_t TabBit(TComposerTab tab) {
    return static_cast<std::uint16_t>(1u << tab);
}
inline constexpr std::uint16_t kTabBasic = TabBit(ctBasic);
inline constexpr std::uint16_t kTabTzx = TabBit(ctTzx);
inline constexpr std::uint16_t kTabTap = TabBit(ctTap);
inline constexpr std::uint16_t kTabPzx = TabBit(ctPzx);
inline constexpr std::uint16_t kTabCsw = TabBit(ctCsw);
inline constexpr std::uint16_t kTabDisks = TabBit(ctDisks);
inline constexpr std::uint16_t kTabDsk = TabBit(ctDsk);
inline constexpr std::uint16_t kTabTrd = TabBit(ctTrd);
inline constexpr std::uint16_t kTabScl = TabBit(ctScl);
inline constexpr std::uint16_t kTabMgt = TabBit(ctMgt);
inline constexpr std::uint16_t kTabDatablocks = TabBit(ctDatablocks);
inline constexpr std::uint16_t kTabInfo = TabBit(ctInfo);
inline constexpr std::uint16_t kTabGraphics = TabBit(ctGraphics);
inline constexpr std::uint16_t kTabDeprecated = TabBit(ctDeprecated);
inline constexpr std::uint16_t kTabSnapshots = TabBit(ctSnapshots);

// The tab's caption ("recently used", "BASIC", ...); empty outside the tabs.
std::string_view ComposerTabCaption(int tab);

// Placement buttons as bits; the empty set stands for Add and Insert.
inline constexpr std::uint8_t kPlaceAddInsert = 0;
inline constexpr std::uint8_t kPlaceAdd = 2;
inline constexpr std::uint8_t kPlaceInsert = 4;
inline constexpr std::uint8_t kPlaceConnect = 16;
inline constexpr std::uint8_t kPlaceAddFirst = 32;

// The buttons a placement set offers: the set itself, or Add and Insert for 0.
std::uint8_t OfferedPlacements(std::uint8_t placement);

struct TComposableBlockType {
    TBlockTypeId blockType;
    const char* title;      // as the block-type drop-down list shows it
    const char* descriptor; // value rows, see valuedescriptor.h
    int repeatGroup;        // rows at the end repeated once per count; 0 for none
    TDataSource dataSource;
    TFileMode fileMode;
    std::uint8_t placement;
    TTextMode textMode;
    TMemoryEditorFlag memoryEditor;
    std::uint16_t tabs;

    bool IsOnTab(int tab) const {
        return tab >= 0 && tab < kComposerTabCount && (tabs & (1u << tab)) != 0;
    }
};

// Every composable type in the order of the block-type drop-down list.
std::span<const TComposableBlockType> ComposableBlockTypes();
// The first record of a block type (a type may be listed twice, under other
// titles); nullptr for a type that cannot be composed.
const TComposableBlockType* FindComposableBlockType(TBlockTypeId blockType);

// The open-dialog filter of a data source ("description|*.a;*.b"); empty for dsNone
// and for a number that is no data source.
std::string_view DataSourceFileFilter(int dataSource);
