// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/taperecord.h"

#include "model/tapeheader.h"

#include <gtest/gtest.h>

namespace {

// Builds a 17-byte header body: the type byte, the ten-character blank-padded name, then six more
// bytes (1 + 10 + 6 = 17), ready to be stored as a header block.
TByteBuffer Header17(std::uint8_t type) {
    TByteBuffer data{type};
    for (char c : std::string("name      "))
        data.push_back(static_cast<std::uint8_t>(c));
    data.insert(data.end(), {10, 0, 0, 0x80, 10, 0});
    return data;
}

// One expected read: length is -1 whenever ok is false, and endPosition is the reader's position
// after the call, checked even on failure.
struct ReadCase {
    const char* what;
    int width;
    TByteBuffer input;
    bool ok;
    bool isFragment;
    int length;
    std::size_t endPosition;
};

// Each row feeds one input to ReadTapeRecord and checks the outcome and where the reader stops.
// The prefix counts flag, data and checksum, so {4, 0, 0xFF, 1, 2, 0xFC, 9} gives flag 0xFF, data
// {1, 2} (length 2), checksum 0xFC, and stops at 6, before the 9. Prefixes of 0 or 1 give a
// fragment holding every counted byte. A prefix that is too short leaves the position at 0. A
// length that overruns the input leaves the reader just past the prefix: 2 for a word, 3 for a
// triple.
TEST(TapeRecord, ReadsEveryPrefixWidth) {
    const ReadCase cases[] = {
        {"word prefix", trwWord, {4, 0, 0xFF, 1, 2, 0xFC, 9}, true, false, 2, 6},
        {"triple prefix", trwTriple, {3, 0, 0, 7, 1, 6}, true, false, 1, 6},
        {"no prefix takes all", trwNone, {0xFF, 1, 2, 0xFC}, true, false, 2, 4},
        {"empty record", trwWord, {0, 0}, true, true, 0, 2},
        {"one-byte fragment", trwWord, {1, 0, 0x42}, true, true, 1, 3},
        {"flag and checksum only", trwWord, {2, 0, 0xFF, 0xFF}, true, false, 0, 4},
        {"prefix cut short", trwWord, {4}, false, false, -1, 0},
        {"triple prefix cut short", trwTriple, {4, 0}, false, false, -1, 0},
        {"length beyond the input", trwWord, {5, 0, 0xFF, 1, 2, 0xFC}, false, false, -1, 2},
        {"fragment beyond the input", trwWord, {1, 0}, false, false, -1, 2},
        {"huge triple length", trwTriple, {0xFF, 0xFF, 0xFF, 0}, false, false, -1, 3},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        TByteReader reader(c.input);
        TTapeRecord record = ReadTapeRecord(reader, c.width);
        EXPECT_EQ(record.ok, c.ok);
        EXPECT_EQ(record.length, c.length);
        EXPECT_EQ(reader.Position(), c.endPosition);
        // A failed read is only checked for its length and position; its fragment flag and data
        // are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(record.isFragment, c.isFragment);
        // The data span excludes flag and checksum for a normal record but holds the whole record
        // for a fragment, so its size always equals the reported length.
        EXPECT_EQ(record.data.size(), static_cast<std::size_t>(c.length));
    }
}

// The five counted bytes split as flag 0x42, data {1, 2, 3} and checksum 0x77, while bytes keeps
// all five of them.
TEST(TapeRecord, SplitsFlagDataAndChecksum) {
    TByteBuffer input{5, 0, 0x42, 1, 2, 3, 0x77};
    TByteReader reader(input);
    TTapeRecord record = ReadTapeRecord(reader, trwWord);
    ASSERT_TRUE(record.ok);
    EXPECT_EQ(record.flag, 0x42);
    EXPECT_EQ(record.checksum, 0x77);
    EXPECT_EQ(TByteBuffer(record.data.begin(), record.data.end()), (TByteBuffer{1, 2, 3}));
    EXPECT_EQ(record.bytes.size(), 5u);
}

// The limit is what the prefix can count once flag and checksum are added. 65533 + 2 = 65535 fits
// a word but 65534 + 2 does not, and 16777213 + 2 = 0xFFFFFF fits a triple. With no prefix, 70000
// bytes pass.
TEST(TapeRecord, WritesWithinEachWidthsLimit) {
    struct Case {
        int width;
        std::size_t length;
        TTapeRecordResult code;
        std::size_t prefixBytes;
    };
    const Case cases[] = {
        {trwWord, 65533, TTapeRecordResult::Ok, 2},
        {trwWord, 65534, TTapeRecordResult::InvalidBlockLength, 0},
        {trwTriple, 65534, TTapeRecordResult::Ok, 3},
        {trwTriple, 16777213, TTapeRecordResult::Ok, 3},
        {trwTriple, 16777214, TTapeRecordResult::InvalidBlockLength, 0},
        {trwNone, 70000, TTapeRecordResult::Ok, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TByteBuffer data(c.length, 0xAA);
        TByteBuffer out;
        // The checksum 0x55 is written as given, not computed from the 0xAA data, which is why it
        // reads back unchanged.
        EXPECT_EQ(WriteTapeRecord(out, 0xFF, 0x55, false, c.width, data), c.code);
        if (c.code != TTapeRecordResult::Ok) {
            // A refused write must leave the output buffer untouched.
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), c.prefixBytes + c.length + 2);
        // Read back, the record is the same.
        TByteReader reader(out);
        TTapeRecord record = ReadTapeRecord(reader, c.width);
        ASSERT_TRUE(record.ok);
        EXPECT_EQ(record.flag, 0xFF);
        EXPECT_EQ(record.checksum, 0x55);
        EXPECT_EQ(record.data.size(), c.length);
        // Reading back must consume exactly what was written, with no leftover bytes.
        EXPECT_TRUE(reader.AtEnd());
    }
}

// Fragments ignore the flag and checksum arguments and are written as prefix plus raw bytes. The
// empty one gives {0, 0} and the one-byte triple gives {1, 0, 0, 0x42}, appended to the same
// buffer.
TEST(TapeRecord, WritesFragmentsRaw) {
    TByteBuffer out;
    EXPECT_EQ(WriteTapeRecord(out, 0, 0, true, trwWord, {}), TTapeRecordResult::Ok);
    TByteBuffer one{0x42};
    EXPECT_EQ(WriteTapeRecord(out, 0, 0, true, trwTriple, one), TTapeRecordResult::Ok);
    EXPECT_EQ(out, (TByteBuffer{0, 0, 1, 0, 0, 0x42}));
}

// WriteTapeBlock rebuilds the flag and checksum from the block type. Standard data and screen
// sections get flag 0xFF and checksum 0xFF ^ 1 ^ 2 ^ 4 = 0xFF ^ 7. Custom data takes its flag from
// the arguments, so flag 7 gives checksum 7 ^ 7 = 0. Broken blocks keep the checksum stored in
// their arguments (99, 98). The fragment is written raw.
TEST(TapeBlock, RebuildsFlagAndChecksumByType) {
    TSpectrumFile file;
    TByteBuffer data{1, 2, 4};
    AddStandardTapeBlock(file, TByteBuffer{0, 0, 0}, -1); // flag 0, not a header: custom flag 0
    file.AddDataBlock(btStandardData, false, data, -1);
    file.AddDataBlock(btScreenSection, false, data, -1);
    file.AddDataBlock(btCustomData, false, data, -1, {7});
    file.AddDataBlock(btBrokenStandardData, false, data, -1, {99});
    file.AddDataBlock(btBrokenCustomData, false, data, -1, {7, 98});
    file.AddDataBlock(btFragmentData, false, TByteBuffer{0x42}, -1);
    file.AddDataBlock(btCodeHeader, false, Header17(3), -1, {"name", 32768, 10});
    file.AddDataBlock(btBrokenHeader, false, Header17(3), -1, {"name", 3, 10, 32768, 10, 0x21});
    const TByteBuffer expected[] = {
        {3, 0, 0, 0, 0},
        {5, 0, 0xFF, 1, 2, 4, 0xFF ^ 7},
        {5, 0, 0xFF, 1, 2, 4, 0xFF ^ 7},
        {5, 0, 7, 1, 2, 4, 7 ^ 7},
        {5, 0, 0xFF, 1, 2, 4, 99},
        {5, 0, 7, 1, 2, 4, 98},
        {1, 0, 0x42},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        TByteBuffer out;
        EXPECT_EQ(WriteTapeBlock(out, file, i, trwWord), TTapeRecordResult::Ok);
        EXPECT_EQ(out, expected[i]);
    }
    // The code header takes 3 prefix bytes + flag + 17 bytes + checksum = 22. Its flag is 0, so
    // the checksum is just the XOR of the 17 header bytes.
    TByteBuffer header;
    EXPECT_EQ(WriteTapeBlock(header, file, 7, trwTriple), TTapeRecordResult::Ok);
    ASSERT_EQ(header.size(), 3u + 19u);
    EXPECT_EQ(header[3], 0);
    EXPECT_EQ(header.back(), XorOf(Header17(3)));
    TByteBuffer broken;
    // A broken header keeps the checksum 0x21 given in its arguments rather than one computed from
    // its bytes.
    EXPECT_EQ(WriteTapeBlock(broken, file, 8, trwWord), TTapeRecordResult::Ok);
    EXPECT_EQ(broken.back(), 0x21);
}

// Headers of 16 and 18 bytes are refused for their length, and picture data for its type. A flag
// of 300 does not fit a byte, and a name that cannot be parsed back into values also fails. Each
// refusal writes nothing.
TEST(TapeBlock, RefusesWhatIsNoTapeBlock) {
    TSpectrumFile file;
    file.AddDataBlock(btProgramHeader, false, TByteBuffer(16, 0), -1, {"short", 0, 0});
    file.AddDataBlock(btBrokenHeader, false, TByteBuffer(18, 0), -1, {"long", 0, 0, 0, 0, 1});
    file.AddDataBlock(btPictureData, false, TByteBuffer(4, 0), -1);
    file.AddDataBlock(btCustomData, false, TByteBuffer(4, 0), -1, {7});
    file.SetBlockInfo(3, "Flag:300"); // a flag that is no byte
    file.AddDataBlock(btStandardData, false, TByteBuffer(4, 0), -1);
    file.SetBlockName(4, "not the format"); // values that cannot be read
    const TTapeRecordResult codes[] = {
        TTapeRecordResult::InvalidHeaderLength, TTapeRecordResult::InvalidHeaderLength,
        TTapeRecordResult::InvalidBlockType, TTapeRecordResult::InternalError,
        TTapeRecordResult::InternalError};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        TByteBuffer out;
        EXPECT_EQ(WriteTapeBlock(out, file, i, trwWord), codes[i]);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
