// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/loadbudget.h"
#include "model/spectrumfile.h"

#include <gtest/gtest.h>

#include <thread>

// BudgetSizeText picks the largest binary unit that still gives a readable value and falls back to
// bytes below one KiB. For example, 3 << 29 is 1610612736 bytes, which is 1.5 × 2^30 and prints as
// "1.5 GiB", while 1000 bytes stays "1000 bytes". The message uses "block" in the singular for a
// count of 1.
TEST(LoadBudget, SizesAndMessageNameTheLimit) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {std::uint64_t{2} << 30, "2 GiB"}, {std::uint64_t{64} << 20, "64 MiB"},
        {std::uint64_t{3} << 29, "1.5 GiB"}, {4096, "4 KiB"}, {1000, "1000 bytes"},
    };
    for (const Case& item : cases) EXPECT_EQ(BudgetSizeText(item.bytes), item.text) << item.bytes;
    EXPECT_EQ(LoadBudgetMessage(std::uint64_t{2} << 30, 123456),
              "The file needs more than 2 GiB of memory to open; 123456 blocks read.");
    EXPECT_EQ(LoadBudgetMessage(4096, 1), "The file needs more than 4 KiB of memory to open; 1 block read.");
}

TEST(LoadBudget, BlocksAddedDuringALoadAreChargedUntilTheBudgetStopsThem) {
    // 64 KiB of room. Each block copies its 10 bytes, so it costs LoadedBlockOverhead() plus 10,
    // and 100000 blocks can never all fit; the throw is expected long before the loop ends.
    TLoadBudget budget(64 * 1024);
    TSpectrumFile file;
    std::uint64_t blocks = 0;
    bool stopped = false;
    {
        TLoadScope scope(budget);
        try {
            for (int i = 0; i < 100000; ++i) file.AddDataBlock(btStandardData, false, TByteBuffer(10, 0), -1);
        } catch (const TLoadBudgetExceeded& exceeded) {
            stopped = true;
            blocks = exceeded.blocks;
            EXPECT_EQ(exceeded.capacity, budget.Capacity());
            // The budget ran out on its own here, so the exception does not report a back-off.
            EXPECT_FALSE(exceeded.backedOff);
        }
        // While the scope is open, the charged total stays at or below capacity even after the
        // refused block.
        EXPECT_LE(budget.InUse(), budget.Capacity());
    }
    ASSERT_TRUE(stopped);
    // The list stopped before the block that did not fit; every block kept is charged.
    EXPECT_EQ(static_cast<std::uint64_t>(file.Count()), blocks);
    EXPECT_LE(blocks * (LoadedBlockOverhead() + 10), budget.Capacity());
    EXPECT_GT(blocks, 0u);
    // Destroying the TLoadScope hands its whole charge back to the shared budget.
    EXPECT_EQ(budget.InUse(), 0u) << "the room goes back when the load ends";
    // Outside a load nothing is charged or stopped.
    EXPECT_FALSE(LoadInProgress());
    // With no TLoadScope open, even 100 KB of further blocks raise nothing.
    for (int i = 0; i < 1000; ++i) file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0), -1);
}

TEST(LoadBudget, BytesSharedFromTheLoadedFileCostOnlyTheBlock) {
    TSpectrumFile file;
    // A block whose bytes lie inside the adopted source costs only the fixed overhead, while a
    // block with its own 1000-byte buffer also pays for those 1000 bytes.
    std::span<const std::uint8_t> source = file.AdoptSource(TByteBuffer(1 << 20, 7));
    TBlockBytes shared = file.SharedOrCopy(source.subspan(100, 1000));
    EXPECT_EQ(LoadedBlockCost(shared, file.Source()), LoadedBlockOverhead());
    TBlockBytes copied(TByteBuffer(1000, 7));
    EXPECT_EQ(LoadedBlockCost(copied, file.Source()), LoadedBlockOverhead() + 1000);
}

// The inner scope is made without a budget, so it charges the outer one. The first 600 KiB fit in
// 1 MiB, but a second 600 KiB would make 1200 KiB, which is more than 1024 KiB.
TEST(LoadBudget, AnInnerScopeJoinsTheLoadAroundIt) {
    TLoadBudget budget(1 << 20);
    TLoadScope outer(budget);
    {
        TLoadScope inner;
        ChargeLoad(600 * 1024, false);
    }
    // The inner load's room is the outer load's: the rest no longer fits.
    EXPECT_THROW(ChargeLoad(600 * 1024, false), TLoadBudgetExceeded);
}

TEST(LoadBudget, AShareThatDoesNotFitWaitsForTheOtherLoadToGiveItsRoomBack) {
    TLoadBudget budget(1000);
    ASSERT_EQ(budget.Take(700, 0), TLoadBudget::TTake::Taken);
    TLoadBudget::TTake second = TLoadBudget::TTake::TooLarge;
    std::uint64_t inUseWhenTaken = 0;
    // 700 + 500 = 1200 is more than 1000, so the thread's Take blocks until Give(700) frees room.
    // If Give runs before the thread starts, the Take still succeeds and the result is the same.
    std::thread waiter([&] {
        second = budget.Take(500, 0);
        inUseWhenTaken = budget.InUse();
    });
    budget.Give(700);
    waiter.join();
    EXPECT_EQ(second, TLoadBudget::TTake::Taken);
    // Taken only after the first load's 700 went back.
    EXPECT_EQ(inUseWhenTaken, 500u);
    // 600 alone would fit the 1000-byte budget, so it is the 500 passed alongside that makes this
    // request TooLarge. It is answered at once instead of waiting.
    EXPECT_EQ(budget.Take(600, 500), TLoadBudget::TTake::TooLarge) << "more than the whole budget";
}
