// SPDX-License-Identifier: GPL-3.0-or-later
// What a loaded block costs in memory beside its data bytes: a tape of
// millions of tiny records must not take many times its size. Measured as
// the heap a list of plain tape blocks takes, read the way the TAP reader
// reads them, per block.

#include "model/crc32.h"
#include "model/spectrumfile.h"
#include "model/tapeheader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BLOCKCOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOCKCOST_ASAN 1
#endif
#endif

#ifdef BLOCKCOST_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// The bytes the heap holds for the program now (the sanitizer's allocator
// keeps its own count; glibc's counts small and mapped chunks apart).
std::size_t HeapInUse() {
#ifdef BLOCKCOST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// A TAP image of count records, each the record given with its data bytes
// (between flag and checksum) varied by the record's index when vary.
std::vector<std::uint8_t> TapOf(int count, const std::vector<std::uint8_t>& record, bool vary) {
    std::vector<std::uint8_t> tap;
    tap.reserve(static_cast<std::size_t>(count) * (record.size() + 2));
    for (int i = 0; i < count; ++i) {
        tap.push_back(static_cast<std::uint8_t>(record.size()));
        tap.push_back(static_cast<std::uint8_t>(record.size() >> 8));
        std::size_t start = tap.size();
        tap.insert(tap.end(), record.begin(), record.end());
        if (vary && record.size() > 2) {
            std::uint8_t sum = tap[start];
            for (std::size_t k = 1; k + 1 < record.size(); ++k) {
                tap[start + k] = static_cast<std::uint8_t>(i >> (8 * ((k - 1) % 4)));
                sum ^= tap[start + k];
            }
            tap[start + record.size() - 1] = sum; // a right checksum: a plain data block
        }
    }
    return tap;
}

struct TCostCase {
    const char* what;
    std::vector<std::uint8_t> record;
    bool vary;
    std::size_t limit; // bytes per block beside the data
};

TEST(BlockCost, PlainTapeBlocksCostLittleBesideTheirData) {
    // A count the list's growth (doubling) meets exactly, so that what is
    // measured is the blocks and not room the list keeps for more.
    constexpr int kBlocks = 1 << 18;
    const TCostCase cases[] = {
        // A zero-filled TAP: records of length 0, one fragment each.
        {"empty records", {}, false, 64},
        // Flag and checksum only: standard data blocks without data.
        {"flag and checksum", {0xFF, 0xFF}, false, 64},
        // Four data bytes each, all different: the CRC column comes from
        // the data, so the blocks still share one text.
        {"different data", {0xFF, 0, 0, 0, 0, 0}, true, 64},
    };
    for (const TCostCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> tap = TapOf(kBlocks, c.record, c.vary);
        TSpectrumFile file;
        std::span<const std::uint8_t> bytes = file.AdoptSource(std::move(tap));
        std::size_t before = HeapInUse();
        {
            TUpdateGuard guard(file);
            for (std::size_t at = 0; at < bytes.size();) {
                std::size_t size = bytes[at] | (bytes[at + 1] << 8);
                AddStandardTapeBlock(file, bytes.subspan(at + 2, size), -1);
                at += 2 + size;
            }
        }
        std::size_t after = HeapInUse();
        ASSERT_EQ(file.Count(), kBlocks);
        // Blocks with data refer to the adopted bytes: none has bytes of its own.
        if (c.vary) {
            EXPECT_EQ(file.GetBlockData(kBlocks - 1).data() + file.GetBlockDataSize(kBlocks - 1) +
                          1,
                      bytes.data() + bytes.size());
        }
        ASSERT_GT(after, before);
        std::size_t perBlock = (after - before) / kBlocks;
        EXPECT_LE(perBlock, c.limit) << perBlock << " bytes per block";
    }
}

TEST(BlockCost, BlocksSharingATextChangeAlone) {
    // Blocks read alike share their texts; changing one leaves the others.
    TSpectrumFile file;
    std::vector<std::uint8_t> tap = TapOf(3, {0xFF, 1, 2, 0xFC}, false);
    std::span<const std::uint8_t> bytes = file.AdoptSource(std::move(tap));
    for (int i = 0; i < 3; ++i)
        AddStandardTapeBlock(file, bytes.subspan(6 * i + 2, 4), -1);
    // The record from its name on (type and number aside).
    auto fields = [&file](int index) {
        std::string record = file.GetBlockRecord(index);
        return record.substr(record.find('\0', record.find('\0') + 1) + 1);
    };
    std::string unchanged = fields(1);
    ASSERT_EQ(fields(0), unchanged);
    file.SetBlockName(1, "changed");
    file.SetBlockAddress(2, 32768);
    EXPECT_EQ(file.GetBlockName(1), "changed");
    EXPECT_EQ(file.GetBlockAddress(2), 32768);
    EXPECT_EQ(fields(0), unchanged);
    EXPECT_NE(fields(1), unchanged);
    EXPECT_NE(fields(2), unchanged);
    EXPECT_EQ(file.GetBlockAddress(0), -1);
    EXPECT_EQ(file.GetBlockAddress(1), -1);
}

} // namespace

namespace {

TEST(BlockCost, TheCrcColumnComesFromTheDataAndStaysUntilRenewed) {
    // The CRC is worked out from the data when asked for; new data leaves the
    // column as it stood until it is renewed, as when the text was kept.
    TSpectrumFile file;
    std::vector<std::uint8_t> tap = TapOf(1, {0xFF, 1, 2, 3, 0xFF ^ 1 ^ 2 ^ 3}, false);
    std::span<const std::uint8_t> bytes = file.AdoptSource(std::move(tap));
    AddStandardTapeBlock(file, bytes.subspan(2), -1);
    const std::string first = Crc32Text(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(RecordField(file.GetBlockRecord(0), rfCrc), first);
    EXPECT_EQ(file.FillListItem(0).subItems[rfCrc - rfName], first);
    file.SetBlockData(0, TByteBuffer{4, 5, 6});
    EXPECT_EQ(RecordField(file.GetBlockRecord(0), rfCrc), first);
    file.UpdateBlockCRC(0);
    EXPECT_EQ(RecordField(file.GetBlockRecord(0), rfCrc),
              Crc32Text(std::vector<std::uint8_t>{4, 5, 6}));
}

} // namespace
