// SPDX-License-Identifier: GPL-3.0-or-later
#include "rampages.h"

#include "model/bytereader.h"
#include "model/textnumbers.h"
#include "snapshotitems.h"
#include "model/spectrummemory.h"

#include <algorithm>
#include <functional>
#include <vector>

// data is moved into the new block. The block's type is derived from the page number.
void AddRamPage(TSpectrumFile& file, int page, TByteBuffer data) {
    TBlockTypeId type = RamPageBlockType(page);
    file.AddDataBlock(type, false, std::move(data), -1);
}

bool ReadRamPage(TSpectrumFile& file, TByteReader& reader, int page) {
    auto bytes = reader.Bytes(kRamPageSize);
    // When fewer than 16384 bytes remain, nothing is appended.
    if (!bytes) return false;
    // Refers to the file's bytes where the list holds them, instead of a copy.
    file.AddDataBlockFrom(RamPageBlockType(page), false, *bytes, -1);
    return true;
}

// A page with no block type returns -1 at once instead of searching for btNone blocks.
int FindRamPage(const TSpectrumFile& file, int page) {
    TBlockTypeId type = RamPageBlockType(page);
    return type == btNone ? -1 : file.FindBlockOfType(0, type);
}

// Nothing changes when newPage has no type or oldPage has no block. Only the first block of
// oldPage is retyped.
void RetypeRamPage(TSpectrumFile& file, int oldPage, int newPage) {
    TBlockTypeId newType = RamPageBlockType(newPage);
    if (newType == btNone) return;
    int index = FindRamPage(file, oldPage);
    if (index >= 0) file.SetBlockType(index, newType);
}

namespace {

// A page block of exactly one page: a page the user shortened, lengthened or
// split would otherwise be read past its data or shift the memory behind it.
bool IsWholePage(const TSpectrumFile& file, int index) {
    // The block's held bytes and its recorded length are compared separately, and both must equal
    // one page.
    return index >= 0 && file.GetBlockDataSize(index) == kRamPageSize &&
           file.GetBlockLength(index) == static_cast<int>(kRamPageSize);
}

// Every page is checked before the guard starts and before any block is touched, so a bad page
// returns with the list unchanged.
std::optional<TByteBuffer> CombinePages(TSpectrumFile& file, const std::vector<int>& pages,
                                        int firstAddress, bool deletePages) {
    std::vector<int> indexes;
    for (int page : pages) {
        int index = FindRamPage(file, page);
        if (!IsWholePage(file, index)) return std::nullopt;
        indexes.push_back(index);
    }
    TUpdateGuard guard(file);
    TByteBuffer memory;
    // Three pages need 49152 bytes and four need 65536.
    memory.reserve(kRamPageSize * pages.size());
    int address = firstAddress;
    for (int index : indexes) {
        std::span<const std::uint8_t> data = file.GetBlockData(index);
        memory.insert(memory.end(), data.begin(), data.end());
        // Each page block gets its slot's address, e.g. 16384, 32768 and 49152 when the first
        // address is kRamStart.
        file.SetBlockAddress(index, address);
        address += static_cast<int>(kRamPageSize);
    }
    // The joined block is the last block, so Count() - 1 finds it. Appending leaves the saved page
    // indexes valid.
    file.AddDataBlock(btStandardData, false, memory, -1);
    file.SetBlockAddress(file.Count() - 1, firstAddress);
    if (deletePages) {
        // One page block may serve two slots; each goes once, from the bottom up.
        std::sort(indexes.begin(), indexes.end(), std::greater<>());
        // std::unique only drops adjacent duplicates, which is why the sort comes first. An index
        // deleted twice would remove some other block.
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        for (int index : indexes)
            file.DeleteBlock(index);
    }
    return memory;
}

// Slot 5 gives "RAM 5", and kRomSlot gives "ROM".
std::string SlotText(int slot) {
    return slot == kRomSlot ? std::string("ROM") : "RAM " + DecimalText(slot);
}

} // namespace

std::optional<TByteBuffer> CombineThreePages(TSpectrumFile& file, int page4000, int page8000,
                                             int pageC000, bool deletePages) {
    return CombinePages(file, {page4000, page8000, pageC000}, kRamStart, deletePages);
}

std::optional<TByteBuffer> CombineFourPages(TSpectrumFile& file, int page0000, int page4000,
                                            int page8000, int pageC000, bool deletePages) {
    return CombinePages(file, {page0000, page4000, page8000, pageC000}, 0, deletePages);
}

// ROM at 0000h joins the three pages behind it at 4000h, and all-RAM slots join four pages at 0.
// Any other mix builds no memory. The page blocks are kept in every case.
std::optional<TByteBuffer> AddPagedMemory(TSpectrumFile& file, const TPagingSlots& slots) {
    TUpdateGuard guard(file);
    std::optional<TByteBuffer> memory;
    bool allRam =
        std::none_of(slots.begin(), slots.end(), [](int slot) { return slot == kRomSlot; });
    if (slots[0] == kRomSlot)
        memory = CombineThreePages(file, slots[1], slots[2], slots[3], false);
    else if (allRam)
        memory = CombineFourPages(file, slots[0], slots[1], slots[2], slots[3], false);
    // The item shows the four slots whether or not the memory could be built.
    file.AddItem(btPagedRamBanks, false,
                 {SlotText(slots[0]), SlotText(slots[1]), SlotText(slots[2]), SlotText(slots[3])});
    return memory;
}

// The range is clamped to the existing blocks. A running window collects consecutive memory
// blocks.
std::optional<TByteBuffer> Find48kMemory(const TSpectrumFile& file, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, file.Count() - 1);
    int windowStart = first;
    std::size_t windowLength = 0;
    for (int index = first; index <= last; ++index) {
        TBlockTypeId type = file.GetBlockType(index);
        std::size_t length = file.GetBlockDataSize(index);
        // The type test relies on block types btMemorySections..btStandardData being one
        // contiguous range. An empty or non-memory block restarts the window after itself.
        if (length == 0 || type < btMemorySections || type > btStandardData) {
            windowStart = index + 1;
            windowLength = 0;
            continue;
        }
        windowLength += length;
        // The window only restarts at an empty or non-memory block. Once its total passes 49152,
        // it keeps growing and cannot match.
        if (windowLength != k48kMemorySize) continue;
        TByteBuffer memory;
        memory.reserve(k48kMemorySize);
        // For example, blocks of 6912 and 42240 bytes reach 49152 together and are joined in
        // order.
        for (int part = windowStart; part <= index; ++part) {
            std::span<const std::uint8_t> data = file.GetBlockData(part);
            memory.insert(memory.end(), data.begin(), data.end());
        }
        return memory;
    }
    return std::nullopt;
}
