// SPDX-License-Identifier: GPL-3.0-or-later
#include "explode.h"

#include "blocklisttext.h"
#include "groupops.h"
#include "selectionops.h"
#include "textnumbers.h"
#include "spectrummemory.h"

#include <array>

namespace {

// Area k runs from entry k to entry k + 1 of MemoryMap, and kAreaTypes[k] is the section type it
// gets when a block covers it whole. The last two areas are plain data.
constexpr int kMemoryAreas = 11;
constexpr std::array<TBlockTypeId, kMemoryAreas> kAreaTypes = {
    btFirstSection,       btScreenSection,  btSystemVariablesSection,
    btChannelInfoSection, btProgramSection, btVariablesSection,
    btBasicStacksSection, btMCodeSection,   btLastSection,
    btStandardData,       btStandardData};

// Area starts 0..10 and the end of the last area, from the system variables
// the block itself holds (all 0 when it does not cover them).
std::array<std::int64_t, kMemoryAreas + 1> MemoryMap(std::span<const std::uint8_t> data, int start) {
    // Reads a little-endian word at a memory address out of the block. Only a block that starts at
    // or below 23296 and reaches past 23733 gives words; anything else reads 0.
    auto word = [&](int address) -> std::int64_t {
        std::int64_t at = static_cast<std::int64_t>(address) - start;
        bool covered = start <= 23296 && static_cast<std::int64_t>(start) + std::ssize(data) > 23733;
        if (!covered || at < 0 || at + 1 >= std::ssize(data)) return 0;
        return data[static_cast<std::size_t>(at)] | (data[static_cast<std::size_t>(at + 1)] << 8);
    };
    std::int64_t prog = word(23635), vars = word(23627), eLine = word(23641);
    std::int64_t ramtop = word(23730), udg = word(23675), pRamt = word(23732);
    // A zero word keeps its entries 0 instead of becoming -1 or 1. An area whose end is not above
    // its start is then skipped, so an uncovered block can only fall into the first three areas.
    return {0,
            kScreenAddress,
            23296,
            23734,
            prog,
            vars,
            eLine ? eLine - 1 : 0,
            ramtop ? ramtop + 1 : 0,
            udg,
            udg ? udg + 168 : 0,
            pRamt ? pRamt + 1 : 0,
            pRamt ? 65536 : 0};
}

struct TSection {
    TBlockTypeId type;
    std::int64_t length;
};

// The sections a block of data at start splits into; empty when the bytes do
// not all fall into the memory map.
std::vector<TSection> SectionsByMemoryMap(std::span<const std::uint8_t> data, int start) {
    // Each area contributes the bytes the block shares with it: a whole area keeps its type, and a
    // partial one becomes plain data. For example, 438 bytes at 23296 fill area 2 exactly and,
    // when the words they hold put no other area there, give one system-variables section of 438.
    auto map = MemoryMap(data, start);
    std::int64_t from = start, to = start + std::ssize(data);
    std::vector<TSection> sections;
    std::int64_t counted = 0;
    for (int area = 0; area < kMemoryAreas; ++area) {
        std::int64_t areaStart = map[static_cast<std::size_t>(area)];
        std::int64_t areaEnd = map[static_cast<std::size_t>(area + 1)];
        if (areaEnd <= areaStart) continue;
        std::int64_t count = std::max<std::int64_t>(0, std::min(to, areaEnd) - std::max(from, areaStart));
        if (count == 0) continue;
        bool whole = from <= areaStart && to >= areaEnd;
        sections.push_back({whole ? kAreaTypes[static_cast<std::size_t>(area)] : btStandardData, count});
        counted += count;
    }
    // When the words read give areas that overlap or leave gaps, the counts do not add up to the
    // block's size, and the block is not split.
    if (counted != std::ssize(data)) sections.clear();
    return sections;
}

// Gives -1 for a missing value, and DecimalOr's fallback of -1 for one that is not a decimal
// number.
int IntValue(const TBlockValues& values, std::size_t at) {
    return at < values.size() ? DecimalOr(values[at], -1) : -1;
}

// Replaces block index by the sections, which join its group.
void InsertSections(TSpectrumFile& file, int index, const std::vector<TSection>& sections, int address) {
    // The bytes, pause and pause text are taken first because the block is deleted at the end.
    // Sections go in after it, so index still names it until then.
    TByteBuffer data = file.GetBlockDataCopy(index);
    int pause = file.GetBlockPause(index);
    std::string pauseText = file.GetBlockPauseText(index);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        auto length = static_cast<std::size_t>(sections[k].length);
        TByteBuffer part(data.begin() + static_cast<std::ptrdiff_t>(offset),
                         data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
        int at = index + 1 + static_cast<int>(k);
        bool last = k + 1 == sections.size();
        file.AddBlock(at, sections[k].type, true, static_cast<int>(length), std::move(part),
                      last ? pause : -1, {});
        if (last && pause < 0 && !pauseText.empty()) file.SetBlockPause(at, pauseText);
    }
    // The first section, still at index + 1 here, carries the address. After the deletion it sits
    // at index.
    file.SetBlockAddress(index + 1, address);
    file.DeleteBlock(index);
}

// The nearest preceding block that is not an addition, when it is a file header.
int HeaderOf(const TSpectrumFile& file, int index) {
    // Additions are stepped over backwards. The index is returned only when the first other block
    // is a file header; otherwise the result is -1.
    int i = index - 1;
    while (i >= 0 && AdditionTypes().Contains(file.GetBlockType(i))) --i;
    return i >= 0 && FileHeaderTypes().Contains(file.GetBlockType(i)) ? i : -1;
}

// The stored content is parsed into a separate list first, so a block that does not parse leaves
// the file untouched. Deletion and insertion share one update guard, and the count is the number
// of blocks put in.
TExplodeResult ExplodeMetaBlock(TSpectrumFile& file, TBlockSelection& selection, int index) {
    TExplodeResult result;
    TSpectrumFile transfer;
    if (LoadListContent(transfer, file.GetBlockBytes(index)) != TLmfResult::Ok) return result;
    {
        TUpdateGuard guard(file);
        file.DeleteBlock(index);
        InsertBlocks(file, selection, transfer, index, false, false, true);
    }
    file.SetModified(true);
    result.ok = true;
    result.sectionCount = transfer.Count();
    return result;
}

} // namespace

TExplodeResult ExplodeBlock(TSpectrumFile& file, TBlockSelection& selection, int index) {
    TExplodeResult result;
    // Out-of-range indexes fail. A META BLOCK only explodes when it has data, and a block that is
    // part of a fragment run is left alone.
    if (index < 0 || index >= file.Count()) return result;
    TBlockTypeId type = file.GetBlockType(index);
    if (type == btMetaBlock && file.HasBlockData(index)) return ExplodeMetaBlock(file, selection, index);
    if (GetFragmentRun(file, index).isRun) return result;
    // Sections are written back with flag 255, so a block with another flag
    // (type 19) stays whole rather than lose its flag byte.
    if (type != btStandardData) return result;
    // Asked for only now: the bytes of a block made when asked for (a
    // recording's pulses) are not made for a block that cannot be split.
    std::span<const std::uint8_t> data = file.GetBlockData(index);

    std::vector<TSection> sections;
    int start = file.GetBlockAddress(index);
    // Without an address, the header before the block decides. A program header gives the program
    // and variables lengths, a code header its start value, and a screen header kScreenAddress.
    // Any other header, or none, fails.
    if (start < 0) {
        int header = HeaderOf(file, index);
        if (header < 0) return result;
        TBlockTypeId headerType = file.GetBlockType(header);
        TBlockValues values = file.GetBlockValues(header).values;
        if (ProgramHeaderTypes().Contains(headerType) || ProgramLineHeaderTypes().Contains(headerType)) {
            // Program headers keep the lengths at values 1 and 2; program-line headers keep them
            // at 2 and 3.
            std::size_t at = ProgramHeaderTypes().Contains(headerType) ? 1 : 2;
            int program = IntValue(values, at), variables = IntValue(values, at + 1);
            if (program < 0 || variables < 0 || program + variables != std::ssize(data)) return result;
            // For example, lengths 100 and 20 over 120 bytes give a program section of 100 and a
            // variables section of 20. Lengths 0 and 20 give only the variables section, and 0 and
            // 0 give one empty program section.
            if (program > 0 || variables == 0) sections.push_back({btProgramSection, program});
            if (variables > 0) sections.push_back({btVariablesSection, variables});
        } else if (CodeHeaderTypes().Contains(headerType)) {
            start = IntValue(values, 1);
        } else if (ScreenHeaderTypes().Contains(headerType)) {
            start = kScreenAddress;
        } else {
            return result;
        }
    }
    // Program sections are already made and leave start at -1. Other blocks are split by the
    // memory map once a start is known.
    if (sections.empty()) {
        if (start >= 0) sections = SectionsByMemoryMap(data, start);
        if (sections.empty()) {
            // What could be learnt about the block is kept.
            if (start >= 0) file.SetBlockAddress(index, start);
            return result;
        }
    }
    {
        TUpdateGuard guard(file);
        InsertSections(file, index, sections, start);
    }
    file.SetModified(true);
    result.ok = true;
    result.sectionCount = static_cast<int>(sections.size());
    return result;
}

bool ExplodeSelected(TSpectrumFile& file, TBlockSelection& selection, TPrompt& prompt) {
    // Only the first selected block is tried, and a block without data fails without a message.
    int index = selection.First();
    if (index < 0 || !file.HasBlockData(index)) return false;
    if (ExplodeBlock(file, selection, index).ok) return true;
    prompt.ShowMessage(kCannotExplodeMessage);
    return false;
}

// Sections made from a block join its group, so the skip loop below also passes over them. The
// file is marked modified even when nothing exploded.
int ExplodeAll(TSpectrumFile& file, bool includeMetaBlocks) {
    int lastExploded = -1;
    TBlockSelection unused;
    {
        TUpdateGuard guard(file);
        int index = 0;
        while (index < file.Count()) {
            int number = file.GetBlockNumber(index);
            if (file.GetBlockType(index) != btMetaBlock || includeMetaBlocks)
                if (ExplodeBlock(file, unused, index).ok) lastExploded = index;
            // On to the first block of the next group.
            while (index < file.Count() && file.GetBlockNumber(index) <= number) ++index;
        }
    }
    file.SetModified(true);
    return lastExploded;
}

TJoinedFragments JoinFragments(TSpectrumFile& file, TBlockSelection& selection, int index,
                               bool insert) {
    TJoinedFragments joined;
    // The run's bytes are joined in order. The address comes from its first block and the pause
    // text from its last.
    TFragmentRun run = GetFragmentRun(file, index);
    if (!run.isRun) return joined;
    for (int i = run.first; i <= run.last; ++i) {
        TByteBuffer part = file.GetBlockDataCopy(i);
        joined.data.insert(joined.data.end(), part.begin(), part.end());
    }
    joined.length = static_cast<int>(joined.data.size());
    joined.address = file.GetBlockAddress(run.first);
    joined.pauseText = file.GetBlockPauseText(run.last);
    joined.ok = true;
    if (!insert) return joined;
    {
        TUpdateGuard guard(file);
        // The joined block is put after the run, and the run is deleted from its end backwards.
        // This keeps the earlier indexes valid, and the new block ends at run.first, which is then
        // selected.
        int at = run.last + 1;
        file.AddBlock(at, btStandardData, true, joined.length, joined.data, -1, {});
        file.SetBlockAddress(at, joined.address);
        file.SetBlockPause(at, joined.pauseText);
        for (int i = run.last; i >= run.first; --i) file.DeleteBlock(i);
    }
    file.SetModified(true);
    SelectBlock(file, selection, run.first);
    return joined;
}

namespace {
// A META BLOCK titled title holding content (a list's serialized form), put
// at index of file (-1: appended).
void AddMetaBlock(TSpectrumFile& file, int index, TBlockBytes content, const std::string& title) {
    int length = static_cast<int>(content.Size());
    file.AddSharedBlock(index, btMetaBlock, false, length, std::move(content), -1, {title});
}
} // namespace

bool AppendListAsMetaBlock(TSpectrumFile& dest, TSpectrumFile& list) {
    // The list must be one group running from its first block to its last. When its content cannot
    // be made, nothing is changed; list is cleared only after the META BLOCK is added.
    if (list.Count() == 0) return false;
    TGroupRange range = FindGroupRange(list, list.Count() - 1);
    if (!range.ok || range.startIndex != 0 || range.endIndex != list.Count() - 1) return false;
    std::optional<TBlockBytes> content = DeferredListContent(list);
    if (!content) return false;
    AddMetaBlock(dest, -1, std::move(*content), range.title);
    list.Clear();
    return true;
}

bool ImplodeGroupRange(TSpectrumFile& file, TBlockSelection& selection, int index) {
    TGroupRange range = FindGroupRange(file, index);
    if (!range.ok) return false;
    TSpectrumFile transfer;
    // The range is copied into a separate list to make the content. The META BLOCK goes after the
    // range, and deleting the range backwards leaves it at startIndex.
    AppendBlocks(transfer, file, range.startIndex, range.endIndex);
    std::optional<TBlockBytes> content = DeferredListContent(transfer);
    if (!content) return false;
    {
        TUpdateGuard guard(file);
        AddMetaBlock(file, range.endIndex + 1, std::move(*content), range.title);
        for (int i = range.endIndex; i >= range.startIndex; --i) file.DeleteBlock(i);
    }
    file.SetModified(true);
    SelectBlock(file, selection, range.startIndex);
    return true;
}

bool ImplodeSelected(TSpectrumFile& file, TBlockSelection& selection, TPrompt& prompt) {
    int index = selection.First();
    if (index < 0) return false;
    // Joining a fragment run is tried before imploding a group, and the message shows only when
    // both fail.
    if (file.HasBlockData(index) && JoinFragments(file, selection, index, true).ok) return true;
    if (ImplodeGroupRange(file, selection, index)) return true;
    prompt.ShowMessage(kCannotImplodeMessage);
    return false;
}

void ApplyAutoExpand(TSpectrumFile& file, std::string_view lengthsText) {
    // The lengths are rebuilt as ;49152;6911;6913; with every number between semicolons, so a
    // search for ;6911; cannot match inside another number. Other characters are dropped, so
    // digits parted only by spaces run together.
    std::string lengths = ";";
    for (char c : lengthsText) {
        if (c >= '0' && c <= '9') lengths += c;
        else if (c == ',' || c == ';') lengths += ';';
    }
    lengths += ';';
    {
        TUpdateGuard guard(file);
        for (int i = 0; i < file.Count(); ++i) {
            // Blocks that already have an expand value or expand text are kept as they are.
            if (file.GetBlockExpand(i) >= 0 || !file.GetBlockFieldText(i, rfExpand).empty()) continue;
            std::string_view length = file.GetBlockFieldText(i, rfLength);
            if (length.empty()) continue;
            std::string delimited = ";";
            delimited.append(length).append(";");
            if (lengths.find(delimited) != std::string::npos) file.SetBlockExpand(i, kScreenSize);
        }
    }
    file.SetModified(true);
}
