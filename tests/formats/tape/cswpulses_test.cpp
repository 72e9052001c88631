// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/cswpulses.h"
#include "model/crc32.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Packs bytes as one zlib stream. compressBound gives the largest size the output can need, and
// the buffer is then cut to the size compress reports. A failure is recorded, but the test goes
// on.
TByteBuffer Compressed(const TByteBuffer& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    TByteBuffer out(size);
    EXPECT_EQ(compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK);
    out.resize(size);
    return out;
}

// As these cases read it, a nonzero byte is one pulse, and a zero byte followed by four more bytes
// is one long pulse. So the second case counts 5, the long entry and 3, which makes 3 pulses. A
// zero with fewer than four bytes after it is BadPulseData.
TEST(CswPulses, CountsEntries) {
    const struct {
        TByteBuffer rle;
        TCswResult code;
        std::int64_t count;
    } cases[] = {
        {{}, TCswResult::Ok, 0},
        {{0x05, 0x00, 0x10, 0x27, 0x00, 0x00, 0x03}, TCswResult::Ok, 3},
        {{0x00, 0x00, 0x00, 0x00, 0x00}, TCswResult::Ok, 1},
        {{0x05, 0x00, 0x01, 0x00}, TCswResult::BadPulseData, 0},
        {{0x00}, TCswResult::BadPulseData, 0},
    };
    for (const auto& c : cases) {
        TCswPulseCount count = CountCSWPulses(c.rle);
        EXPECT_EQ(count.code, c.code);
        // The count is only compared when the case expects success.
        if (c.code == TCswResult::Ok) {
            EXPECT_EQ(count.count, c.count);
        }
    }
}

// 2000 rounds of four one-byte pulses give 8000 pulses. The long entry added after them makes
// 8001.
TEST(CswPulses, PacksAndUnpacksBothWays) {
    TByteBuffer rle;
    for (int i = 0; i < 2000; ++i)
        rle.insert(rle.end(), {10, 10, 20, 20});
    rle.insert(rle.end(), {0, 0x10, 0x27, 0, 0});
    // The expectations show PackCSW choosing the zlib form for this input, since the packed result
    // is smaller than the plain bytes.
    TCswPacked packed = PackCSW(TBlockBytes(rle));
    ASSERT_EQ(packed.code, TCswResult::Ok);
    EXPECT_EQ(packed.compression, cswZRle);
    EXPECT_EQ(packed.pulses, 8001);
    EXPECT_LT(packed.bytes.Size(), rle.size());

    // The same pulses are unpacked twice: once from the packed bytes marked cswZRle, and once from
    // the plain bytes marked cswRle.
    for (int compression : {cswZRle, cswRle}) {
        const TByteBuffer input = compression == cswZRle ? packed.bytes.Copy() : rle;
        // A leading 0xAA byte that the reader skips makes UnpackCSW start partway into the buffer.
        // AtEnd afterwards proves it read exactly input.size() bytes and nothing more.
        TByteBuffer file{0xAA};
        file.insert(file.end(), input.begin(), input.end());
        TByteReader reader(file);
        reader.Skip(1);
        TCswUnpacked unpacked =
            UnpackCSW(reader, static_cast<std::int64_t>(input.size()), compression, 8001);
        EXPECT_EQ(unpacked.code, TCswResult::Ok);
        EXPECT_EQ(unpacked.pulses, 8001);
        // The copy, the size and the CRC-32 of the unpacked bytes must all agree with the input.
        EXPECT_EQ(unpacked.rle.Copy(), rle);
        EXPECT_EQ(unpacked.rle.Size(), rle.size());
        EXPECT_EQ(unpacked.rle.Crc32(), Crc32(rle));
        EXPECT_TRUE(reader.AtEnd());
    }
}

// The long entry is placed from 5 bytes before the 64 KB piece boundary to 1 byte after it. Its
// five bytes therefore land before, across, or just after the boundary.
TEST(CswPulses, ZrleCountsLongEntriesAcrossThePiecesItInflatesIn) {
    // Inflated a piece of 64 KB at a time: a long entry may start in one piece and end in the next.
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t before = kPiece - 5; before <= kPiece + 1; ++before) {
        SCOPED_TRACE(before);
        TByteBuffer rle(before, 1);
        rle.insert(rle.end(), {0, 0x10, 0x27, 0, 0, 7, 8, 9});
        for (bool cut : {false, true}) {
            // Dropping the last 5 bytes removes the pulses 7, 8 and 9 and two bytes of the long
            // entry. That leaves an entry cut short, which must be BadPulseData even when it ends
            // a piece.
            TByteBuffer input = cut ? TByteBuffer(rle.begin(), rle.end() - 5) : rle;
            TByteBuffer packed = Compressed(input);
            TByteReader reader(packed);
            // No declared pulse count is passed here, so the default argument applies.
            TCswUnpacked unpacked = UnpackCSW(reader, static_cast<std::int64_t>(packed.size()), cswZRle);
            if (cut) {
                EXPECT_EQ(unpacked.code, TCswResult::BadPulseData);
                continue;
            }
            ASSERT_EQ(unpacked.code, TCswResult::Ok);
            // Pulses counted: `before` one-byte pulses, 1 long entry and 3 short ones.
            EXPECT_EQ(unpacked.pulses, static_cast<std::int64_t>(before) + 4);
            EXPECT_EQ(unpacked.rle.Copy(), rle);
        }
    }
}

// An empty input is MissingPulses. In {7, 0, 1}, the zero has only one byte after it, so the long
// entry is incomplete.
TEST(CswPulses, PackingNeedsPulses) {
    EXPECT_EQ(PackCSW({}).code, TCswResult::MissingPulses);
    TByteBuffer cut{7, 0, 1};
    EXPECT_EQ(PackCSW(TBlockBytes(cut)).code, TCswResult::BadPulseData);
}

// 100 bytes of 3 are 100 one-byte pulses. cutShort drops the last 6 bytes of the zlib stream,
// which include its trailer. garbage starts like a zlib header and then carries invalid data.
TEST(CswPulses, UnpackingRefusesBadInput) {
    TByteBuffer rle(100, 3);
    TByteBuffer packed = Compressed(rle);
    TByteBuffer cutShort(packed.begin(), packed.end() - 6);
    TByteBuffer garbage{0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF};
    // From these cases: a byte count of zero or below returns Ok before the compression is
    // checked. The declared count allows at most 5 inflated bytes per pulse: 20 × 5 = 100 fits,
    // while 19 × 5 = 95 and 0 do not.
    const struct {
        const char* what;
        TByteBuffer input;
        std::int64_t byteCount;
        int compression;
        std::int64_t declared;
        TCswResult code;
    } cases[] = {
        {"nothing to read", rle, 0, 7, -1, TCswResult::Ok},
        {"negative count", rle, -5, cswRle, -1, TCswResult::Ok},
        {"unknown compression", rle, 100, 3, -1, TCswResult::IllegalCompression},
        {"count beyond the input", rle, 101, cswRle, -1, TCswResult::UnexpectedEnd},
        {"zlib stream cut short", cutShort, static_cast<std::int64_t>(cutShort.size()), cswZRle,
         100, TCswResult::UncompressError},
        {"not a zlib stream", garbage, 6, cswZRle, 100, TCswResult::UncompressError},
        {"inflates beyond the stated count", packed, static_cast<std::int64_t>(packed.size()),
         cswZRle, 19, TCswResult::PulseCountMismatch},
        {"inflates to exactly the most the count allows", packed,
         static_cast<std::int64_t>(packed.size()), cswZRle, 20, TCswResult::Ok},
        {"stated count of zero", packed, static_cast<std::int64_t>(packed.size()), cswZRle, 0,
         TCswResult::PulseCountMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TByteReader reader(c.input);
        TCswUnpacked unpacked = UnpackCSW(reader, c.byteCount, c.compression, c.declared);
        EXPECT_EQ(unpacked.code, c.code);
        // Any failure must leave no pulse bytes behind.
        if (c.code != TCswResult::Ok) {
            EXPECT_TRUE(unpacked.rle.Empty());
        }
    }
}

TEST(CswPulses, CompressionBombStopsAtTheStatedCount) {
    // 64 MB of one-sample pulses packs into about 64 KB; stated as 1000 pulses
    // it stops at 5000 bytes instead of inflating all of it and counting.
    TByteBuffer huge(64u << 20, 1);
    TByteBuffer packed = Compressed(huge);
    // Frees the 64 MB source before unpacking, so only the packed copy stays in memory.
    huge.clear();
    huge.shrink_to_fit();
    TByteReader reader(packed);
    TCswUnpacked unpacked =
        UnpackCSW(reader, static_cast<std::int64_t>(packed.size()), cswZRle, 1000);
    // A mismatch reports zero pulses rather than a partial count.
    EXPECT_EQ(unpacked.code, TCswResult::PulseCountMismatch);
    EXPECT_EQ(unpacked.pulses, 0);
}

// CswPulseCountMatches accepts the declared count when it equals either the pulse count (3) or the
// RLE byte count (7). A 4 matches neither.
TEST(CswPulses, StatedCountMayBeTheRleByteCount) {
    TByteBuffer rle{5, 0, 0x10, 0x27, 0, 0, 3}; // 3 pulses in 7 bytes
    TByteReader reader(rle);
    TCswUnpacked unpacked = UnpackCSW(reader, 7, cswRle, 7);
    ASSERT_EQ(unpacked.code, TCswResult::Ok);
    EXPECT_TRUE(CswPulseCountMatches(unpacked, 3));
    EXPECT_TRUE(CswPulseCountMatches(unpacked, 7));
    EXPECT_FALSE(CswPulseCountMatches(unpacked, 4));
}

} // namespace
