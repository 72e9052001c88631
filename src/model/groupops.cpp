// SPDX-License-Identifier: GPL-3.0-or-later
#include "groupops.h"

#include "selectionops.h"

#include <algorithm>

// Relies on the section types forming one unbroken range of the block type enumeration, from
// btFirstSection to btStandardData.
bool IsSectionType(TBlockTypeId type) {
    return type >= btFirstSection && type <= btStandardData;
}

namespace {
bool IsRegisterType(TBlockTypeId type) {
    return type >= btRegisters && type <= btIff2;
}

} // namespace

// Blocks that share a number form one group. A block can join the group before it only if its
// number is exactly one more than the previous block's and its type fits: sections after sections,
// registers after registers, an addition after any tape block, a joinable type after a joinable
// type, or generalized data after a pilot/sync/data stream.
bool CanAppendToPrevious(const TSpectrumFile& file, int index) {
    if (index <= 0 || index >= file.Count()) return false;
    if (file.GetBlockNumber(index) != file.GetBlockNumber(index - 1) + 1) return false;
    TBlockTypeId type = file.GetBlockType(index);
    TBlockTypeId previous = file.GetBlockType(index - 1);
    if (IsSectionType(type)) return IsSectionType(previous);
    if (IsRegisterType(type)) return IsRegisterType(previous);
    if (AdditionTypes().Contains(type)) return TapeBlockTypes().Contains(previous);
    if (JoinableTypes().Contains(type)) return JoinableTypes().Contains(previous);
    return type == btGeneralizedData && previous == btPilotSyncDataStream;
}

bool AppendToPrevious(TSpectrumFile& file, int index) {
    if (!CanAppendToPrevious(file, index)) return false;
    // CanAppendToPrevious has made sure the numbers differ by exactly one, so a shift of -1 from
    // index makes them equal.
    file.ShiftBlockNumbers(index, -1);
    return true;
}

// Only a block that shares its number with the block before it can be split off, and a grouped
// addition stays with its group.
bool CanSeparate(const TSpectrumFile& file, int index) {
    if (index <= 0 || index >= file.Count()) return false;
    if (file.GetBlockNumber(index) != file.GetBlockNumber(index - 1)) return false;
    return !IsGroupedAddition(file, index);
}

bool Separate(TSpectrumFile& file, int index) {
    if (!CanSeparate(file, index)) return false;
    file.ShiftBlockNumbers(index, +1);
    return true;
}

TFragmentRun GetFragmentRun(const TSpectrumFile& file, int index) {
    TFragmentRun run;
    if (index < 0 || index >= file.Count()) return run;
    int number = file.GetBlockNumber(index);
    auto inRun = [&](int i) {
        return file.GetBlockNumber(i) == number && IsSectionType(file.GetBlockType(i));
    };
    run.first = index;
    while (run.first > 0 && inRun(run.first - 1)) --run.first;
    // Starting at index-1 makes the forward walk test the block itself. With sections numbered 2
    // at 3..6 and index 4, the run is 3..6. If the block is not a section, the run may hold only
    // the sections before it.
    run.last = index - 1;
    while (run.last + 1 < file.Count() && inRun(run.last + 1)) ++run.last;
    if (run.last < run.first) run.last = run.first; // the block itself is no section
    run.isRun = run.last > run.first;
    // additionFollows is true only when the block right after the run has the same number and is
    // an addition type.
    int after = run.last + 1;
    run.additionFollows = after < file.Count() && file.GetBlockNumber(after) == number &&
                          AdditionTypes().Contains(file.GetBlockType(after));
    return run;
}

TGroupRange FindGroupRange(const TSpectrumFile& file, int index) {
    TGroupRange range;
    if (index < 0 || index >= file.Count()) return range;
    // Only group starts and ends move the balance, so only they are visited.
    const std::vector<int>& brackets = file.GroupBracketIndices();
    // The binary search needs the bracket indices sorted in ascending order. Going backward, Group
    // Ends after index are skipped, so a start found at balance 0 encloses the block. A start
    // whose values cannot be read is not chosen, but it still raises the balance.
    auto after = std::upper_bound(brackets.begin(), brackets.end(), index);
    int balance = 0;
    for (auto at = after; at != brackets.begin();) {
        int i = *--at;
        TBlockTypeId type = file.GetBlockType(i);
        if (type == btGroupEnd && i != index) {
            --balance;
        } else if (type == btGroupStart) {
            TBlockValuesResult values = file.GetBlockValues(i);
            if (balance == 0 && values.ok) {
                range.startIndex = i;
                range.title = values.values.empty() ? std::string() : values.values.front();
                break;
            }
            ++balance;
        }
    }
    int count = 0;
    // lower_bound includes index itself, so a Group End at index closes the range. A Group Start
    // at index is not counted as nested.
    auto from = std::lower_bound(brackets.begin(), brackets.end(), index);
    for (auto at = from; at != brackets.end(); ++at) {
        int i = *at;
        TBlockTypeId type = file.GetBlockType(i);
        if (type == btGroupStart && i != index) {
            ++count;
        } else if (type == btGroupEnd) {
            if (count == 0) {
                range.endIndex = i;
                break;
            }
            --count;
        }
    }
    // A Group Start with no matching Group End, or a block outside every group, leaves ok false.
    range.ok = range.startIndex >= 0 && range.endIndex >= 0 && range.startIndex < range.endIndex;
    return range;
}
