// SPDX-License-Identifier: GPL-3.0-or-later
// The group around a block is found among the list's group brackets, which
// the list keeps between edits: every kind of edit must be seen by the next
// lookup, and the answer must be the one a walk over every block gives.

#include "model/groupops.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace {

// The group around index by walking the whole list: out from the block, an
// end closes one group more, a start with readable values at balance 0 opens
// the group, any other start is balanced by an end further out.
TGroupRange WalkedGroupRange(const TSpectrumFile& file, int index) {
    TGroupRange range;
    if (index < 0 || index >= file.Count()) return range;
    int balance = 0;
    for (int i = index; i >= 0; --i) {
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
    for (int i = index; i < file.Count(); ++i) {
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
    range.ok = range.startIndex >= 0 && range.endIndex >= 0 && range.startIndex < range.endIndex;
    return range;
}

void ExpectSameRanges(const TSpectrumFile& file, const std::string& after) {
    for (int i = 0; i < file.Count(); ++i) {
        TGroupRange found = FindGroupRange(file, i);
        TGroupRange walked = WalkedGroupRange(file, i);
        ASSERT_EQ(found.ok, walked.ok) << after << ", row " << i;
        ASSERT_EQ(found.startIndex, walked.startIndex) << after << ", row " << i;
        ASSERT_EQ(found.endIndex, walked.endIndex) << after << ", row " << i;
        ASSERT_EQ(found.title, walked.title) << after << ", row " << i;
    }
}

constexpr TBlockTypeId kKinds[] = {btGroupStart, btGroupEnd, btStandardData, btText};

void AddKind(TSpectrumFile& file, int at, TBlockTypeId type, int serial) {
    if (type == btStandardData)
        file.InsertDataBlock(at, type, false, TByteBuffer(3, 7), -1);
    else if (type == btGroupEnd)
        file.InsertDataBlock(at, type, false, {}, -1);
    else
        file.InsertDataBlock(at, type, false, {}, -1, {"g" + std::to_string(serial)});
}

} // namespace

TEST(GroupRange, NestedGroupsAndBlocksOutsideThem) {
    TSpectrumFile file;
    // 0 data, 1 start A, 2 data, 3 start B, 4 data, 5 end, 6 data, 7 end, 8 data, 9 end (stray)
    const TBlockTypeId layout[] = {btStandardData, btGroupStart, btStandardData, btGroupStart,
                                   btStandardData, btGroupEnd,   btStandardData, btGroupEnd,
                                   btStandardData, btGroupEnd};
    for (int i = 0; i < std::ssize(layout); ++i)
        AddKind(file, -1, layout[i], i);
    struct TCase {
        int row;
        bool ok;
        int start;
        int end;
    };
    for (const TCase& c :
         {TCase{0, false, -1, 9}, TCase{1, true, 1, 7}, TCase{2, true, 1, 7}, TCase{4, true, 3, 5},
          TCase{5, true, 3, 5}, TCase{6, true, 1, 7}, TCase{8, false, -1, 9}}) {
        TGroupRange range = FindGroupRange(file, c.row);
        EXPECT_EQ(range.ok, c.ok) << c.row;
        EXPECT_EQ(range.startIndex, c.start) << c.row;
        EXPECT_EQ(range.endIndex, c.end) << c.row;
    }
    ExpectSameRanges(file, "built");
}

TEST(GroupRange, EveryKindOfEditIsSeenByTheNextLookup) {
    std::mt19937 random(27);
    auto pick = [&random](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    TSpectrumFile file;
    for (int i = 0; i < 40; ++i)
        AddKind(file, -1, kKinds[pick(4)], i);
    ExpectSameRanges(file, "built");
    std::shared_ptr<const TBlockListImage> image = file.TakeImage();
    for (int step = 0; step < 200; ++step) {
        int row = pick(file.Count());
        std::string edit;
        switch (pick(5)) {
        case 0:
            file.SetBlockType(row, kKinds[pick(4)]);
            edit = "type changed";
            break;
        case 1:
            file.DeleteBlock(row);
            edit = "deleted";
            break;
        case 2:
            AddKind(file, row, kKinds[pick(4)], step);
            edit = "inserted";
            break;
        case 3:
            file.RestoreImage(*image);
            image = file.TakeImage();
            edit = "restored";
            break;
        default: {
            TSpectrumFile other;
            for (int i = 0; i < 5; ++i)
                AddKind(other, -1, kKinds[pick(4)], i);
            file.ReplaceContent(other);
            edit = "replaced";
            break;
        }
        }
        if (file.Count() < 10) AddKind(file, -1, btGroupStart, step);
        if (step % 7 == 0) image = file.TakeImage();
        ExpectSameRanges(file, "step " + std::to_string(step) + ", " + edit);
    }
}
