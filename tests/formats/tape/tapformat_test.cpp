// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/tapformat.h"

#include "formats/tape/taperecord.h"
#include "formats/tape/tzxblocks.h"
#include "model/filetypes.h"
#include "formats/loadsave.h"
#include "model/tapeheader.h"

#include "support/blockbytes.h"

#include <gtest/gtest.h>

namespace {

// Concatenates the parts in order into one buffer.
TByteBuffer Join(std::initializer_list<TByteBuffer> parts) {
    TByteBuffer out;
    for (const TByteBuffer& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Lists the type of every item, including the two leading file items.
std::vector<int> Types(const TSpectrumFile& file) {
    std::vector<int> types;
    for (int i = 0; i < file.Count(); ++i)
        types.push_back(file.GetBlockType(i));
    return types;
}

// Empty input still yields the file type and file information items. Saving them writes nothing
// and does not count them as unconvertible.
TEST(TapFormat, EmptyFileHasOnlyTheFileInformation) {
    TSpectrumFile file;
    EXPECT_EQ(LoadTAP(file, {}, "", nullptr, 0), TTapeRecordResult::Ok);
    EXPECT_EQ(Types(file), (std::vector<int>{btFileType, btFileInfo}));
    TByteBuffer out;
    TTapSaveResult saved = SaveTAP(file, out, nullptr);
    EXPECT_EQ(saved.code, TTapeRecordResult::Ok);
    EXPECT_FALSE(saved.unconverted);
    EXPECT_TRUE(out.empty());
}

// A header record with a wrong checksum becomes a broken header. A flag 0 record that is not 17
// bytes becomes custom data. Wrong data checksums become the broken data kinds. Records of 0 and 1
// bytes are fragments, and flag plus checksum alone is standard data of length 0.
TEST(TapFormat, ClassifiesRecordsAndWritesThemBackUnchanged) {
    TByteBuffer tap = Join({
        TapRecord(0, HeaderBytes(0, "prog", 150, 10, 120)),        // program with a line
        TapRecord(0xFF, TByteBuffer(150, 7)),                 // its data
        TapRecord(0, HeaderBytes(1, "nums", 20, 0x8100, 0)),       // number array
        TapRecord(0, HeaderBytes(2, "text", 8, 0xC200, 0)),        // character array
        TapRecord(0, HeaderBytes(3, "screen", 6912, 16384, 0)),    // screen
        TapRecord(0, HeaderBytes(3, "code", 100, 30000, 0), 0x5A), // wrong checksum
        TapRecord(0, TByteBuffer(18, 1)),                     // flag 0, not a header
        TapRecord(0x42, TByteBuffer{1, 2, 3}),                // custom flag
        TapRecord(0xFF, TByteBuffer{1, 2, 3}, 0),             // wrong data checksum
        TapRecord(0x42, TByteBuffer{1, 2, 3}, 0),             // both
        TByteBuffer{0, 0},                                 // empty record
        TByteBuffer{1, 0, 0x99},                           // one-byte fragment
        TapRecord(0xFF, TByteBuffer{}),                       // flag and checksum alone
    });
    TSpectrumFile file;
    ASSERT_EQ(LoadTAP(file, tap, "", nullptr, static_cast<std::int64_t>(tap.size())),
              TTapeRecordResult::Ok);
    EXPECT_EQ(Types(file), (std::vector<int>{btFileType, btFileInfo, btProgramLineHeader,
                                             btStandardData, btNumberArrayHeader, btCharArrayHeader,
                                             btScreenHeader, btBrokenHeader, btCustomData,
                                             btCustomData, btBrokenStandardData, btBrokenCustomData,
                                             btFragmentData, btFragmentData, btStandardData}));
    // Every loaded block gets pause -1.
    for (int i = 2; i < file.Count(); ++i)
        EXPECT_EQ(file.GetBlockPause(i), -1);
    // The 18-byte flag 0 record is custom data, and its flag is kept in the block info.
    EXPECT_EQ(file.GetBlockInfo(8), "Flag:0");
    EXPECT_EQ(file.GetBlockLength(12), 0);
    EXPECT_EQ(file.GetBlockLength(13), 1);

    TByteBuffer out;
    TTapSaveResult saved = SaveTAP(file, out, nullptr);
    EXPECT_EQ(saved.code, TTapeRecordResult::Ok);
    EXPECT_FALSE(saved.unconverted);
    // Saving must give back the loaded bytes exactly, so checksums are kept even where they are
    // wrong.
    EXPECT_EQ(out, tap);
}

TEST(TapFormat, LyingLastRecordKeepsTheBlocksBeforeIt) {
    // The tails claim 32 bytes with 2 present, carry only half a prefix, or claim 65535 bytes with
    // none. Each fails the load but keeps the complete record before it.
    const TByteBuffer tails[] = {{0x20, 0, 0xFF, 1}, {0x01}, {0xFF, 0xFF}};
    for (const TByteBuffer& tail : tails) {
        TByteBuffer tap = Join({TapRecord(0xFF, TByteBuffer{1, 2}), tail});
        TSpectrumFile file;
        EXPECT_EQ(LoadTAP(file, tap, "", nullptr, 0), TTapeRecordResult::InvalidBlockLength);
        EXPECT_EQ(Types(file), (std::vector<int>{btFileType, btFileInfo, btStandardData}));
    }
    EXPECT_EQ(TapMessage(TTapeRecordResult::InvalidBlockLength), "Invalid block length!");
}

TEST(TapFormat, LoadsThroughTheDispatcherWithMessages) {
    TByteBuffer truncated{0x20, 0, 0xFF};
    TSpectrumFile file;
    // Through LoadFile a failed TAP load gives type 0 and the message text.
    TLoadOutcome outcome = LoadFile(file, truncated, "broken.tap", TLoadOptions{});
    EXPECT_EQ(outcome.type, 0);
    EXPECT_EQ(outcome.message, "Invalid block length!");

    TByteBuffer good = TapRecord(0xFF, TByteBuffer{1, 2, 3});
    TSpectrumFile loaded;
    // A .BLK name loads as TAP, and the file information item records that.
    EXPECT_EQ(LoadFile(loaded, good, "GOOD.BLK", TLoadOptions{}).type, ftTap);
    EXPECT_EQ(loaded.GetBlockInfo(1).find("Format:TAP/BLK"), 0u);
}

TEST(TapFormat, SavingChecksBlockLengths) {
    const struct {
        int type;
        std::size_t length;
        TBlockArgs args;
        TTapeRecordResult code;
    } cases[] = {
        {btStandardData, 65533, {}, TTapeRecordResult::Ok},
        {btStandardData, 65534, {}, TTapeRecordResult::InvalidBlockLength},
        {btProgramHeader, 16, {"short", 0, 0}, TTapeRecordResult::InvalidHeaderLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TSpectrumFile file;
        file.AddDataBlock(BlockTypeOfNumber(c.type), false, TByteBuffer(c.length, 1), -1, c.args);
        TByteBuffer out;
        TTapSaveResult saved = SaveTAP(file, out, nullptr);
        EXPECT_EQ(saved.code, c.code);
        if (c.code == TTapeRecordResult::Ok) {
            // Output is 2 prefix bytes + flag + data + checksum, so length + 4.
            EXPECT_EQ(out.size(), c.length + 4);
        }
    }
    EXPECT_EQ(TapMessage(TTapeRecordResult::InvalidHeaderLength), "Invalid header length!");
    EXPECT_EQ(TapMessage(TTapeRecordResult::InvalidBlockType), "Invalid block type!");
    EXPECT_EQ(TapMessage(TTapeRecordResult::InternalError), "Internal error!");
    EXPECT_EQ(TapMessage(TTapeRecordResult::WriteError), "File write error!");
}

// The screen and last sections and the data after them go into a single record after the header:
// data {1 … 9} with flag 0xFF.
TEST(TapFormat, ExplodedBlockIsSavedAsOneRecord) {
    TSpectrumFile file;
    file.AddDataBlock(btCodeHeader, false, HeaderBytes(3, "code", 9, 16384, 0), -1, {"code", 16384, 9});
    file.AddDataBlock(btScreenSection, false, TByteBuffer{1, 2, 3, 4}, -1);
    file.AddDataBlock(btLastSection, true, TByteBuffer{5, 6}, -1);
    file.AddDataBlock(btStandardData, true, TByteBuffer{7, 8, 9}, -1);
    TByteBuffer out;
    TTapSaveResult saved = SaveTAP(file, out, nullptr);
    EXPECT_EQ(saved.code, TTapeRecordResult::Ok);
    EXPECT_FALSE(saved.unconverted);
    TByteBuffer expected = Join({TapRecord(0, HeaderBytes(3, "code", 9, 16384, 0)),
                                 TapRecord(0xFF, TByteBuffer{1, 2, 3, 4, 5, 6, 7, 8, 9})});
    EXPECT_EQ(out, expected);
}

// Each case writes what has a TAP form and sets unconverted for the rest. Data {1} is 2 + 1 + 1 +
// 1 = 5 bytes, the two one-byte sections make one 6-byte record, and a lone pause writes nothing.
TEST(TapFormat, BlocksWithoutTapFormAreFlagged) {
    struct Case {
        const char* what;
        std::function<void(TSpectrumFile&)> fill;
        std::size_t written; // bytes written
    };
    const Case cases[] = {
        {"data with its turbo addition: the data is written, the timing is not",
         [](TSpectrumFile& f) {
             f.AddDataBlock(btStandardData, false, TByteBuffer{1}, -1);
             f.AddItem(btTurboDataAddition, true, {});
         },
         5},
        {"a lone pause",
         [](TSpectrumFile& f) {
             f.AddItem(btLevelPause, false, {1000, "low"});
         },
         0},
        {"sections followed by an addition",
         [](TSpectrumFile& f) {
             f.AddDataBlock(btScreenSection, false, TByteBuffer{1}, -1);
             f.AddDataBlock(btLastSection, true, TByteBuffer{2}, -1);
             f.AddItem(btTurboDataAddition, true, {});
         },
         6},
        {"a CSW recording beside a data block",
         [](TSpectrumFile& f) {
             f.AddDataBlock(btCswRecording, false, TByteBuffer{5}, -1, {44100, 1});
             f.AddDataBlock(btStandardData, false, TByteBuffer{1}, -1);
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        c.fill(file);
        TByteBuffer out;
        TTapSaveResult saved = SaveTAP(file, out, nullptr);
        EXPECT_EQ(saved.code, TTapeRecordResult::Ok);
        EXPECT_TRUE(saved.unconverted);
        EXPECT_EQ(out.size(), c.written);
    }
}

TEST(TapFormat, FileInformationIsSkippedSilently) {
    TSpectrumFile file;
    // File information items are skipped without setting unconverted, so they never prompt.
    AddFileInfoItems(file, ftTzx, "01234567", true, 10, "1.20");
    file.AddDataBlock(btStandardData, false, TByteBuffer{1}, -1);
    TByteBuffer out;
    TTapSaveResult saved = SaveTAP(file, out, nullptr);
    EXPECT_EQ(saved.code, TTapeRecordResult::Ok);
    EXPECT_FALSE(saved.unconverted);
    EXPECT_EQ(out, TapRecord(0xFF, TByteBuffer{1}));
}

TEST(TapFormat, NotConvertibleListAsksBeforeSaving) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{1}, -1);
    file.AddDataBlock(btCswRecording, false, TByteBuffer{5}, -1, {44100, 1});
    TFixedPrompt cancel(TPromptAnswer::Cancel);
    // SaveToStream asks the not-convertible question once. Cancel gives type 0 and no bytes; Yes
    // writes the data block alone.
    TSaveOutcome declined = SaveToStream(file, "x.tap", ftNone, cancel);
    EXPECT_EQ(declined.type, 0);
    EXPECT_TRUE(declined.bytes.empty());
    EXPECT_EQ(cancel.questions, std::string(kNotConvertibleQuestion) + "\n");
    TFixedPrompt yes(TPromptAnswer::Yes);
    TSaveOutcome forced = SaveToStream(file, "x.tap", ftNone, yes);
    EXPECT_EQ(forced.type, ftTap);
    EXPECT_EQ(forced.bytes, TapRecord(0xFF, TByteBuffer{1}));
}

// Keeps the last maximum and position reported, so a test can check where the progress display
// ended.
class TCountingProgress : public TProgress {
  public:
    void SetMaximum(std::int64_t value) override { maximum = value; }
    void SetPosition(std::int64_t value) override { last = value; }
    std::int64_t maximum = -1;
    std::int64_t last = -1;
};

TEST(TapFormat, DrivesTheProgressDisplay) {
    TByteBuffer tap = Join({TapRecord(0xFF, TByteBuffer{1}), TapRecord(0xFF, TByteBuffer{2})});
    TSpectrumFile file;
    TCountingProgress loading;
    LoadTAP(file, tap, "", &loading, 0);
    // While loading, the maximum and the final position are both the input size in bytes.
    EXPECT_EQ(loading.maximum, static_cast<std::int64_t>(tap.size()));
    EXPECT_EQ(loading.last, static_cast<std::int64_t>(tap.size()));
    TCountingProgress saving;
    TByteBuffer out;
    SaveTAP(file, out, &saving);
    // While saving, both are Count() - 1, here 4 items - 1 = 3.
    EXPECT_EQ(saving.maximum, file.Count() - 1);
    EXPECT_EQ(saving.last, file.Count() - 1);
}

} // namespace

namespace {

// A generalized data block of the given symbols and bits with its stream.
void AddGeneralizedData(TSpectrumFile& file, int symbols, int bitsPerSymbol, TByteBuffer stream) {
    // A 3-byte stream is 24 bits, so the first value is 24 symbols for 1-bit symbols or 12 for
    // 2-bit ones. One symbol definition item follows per symbol, then the stream.
    int bits = static_cast<int>(stream.size()) * 8;
    file.AddItem(btGeneralizedData, false, {bits / bitsPerSymbol, 2, bits, bitsPerSymbol});
    for (int s = 0; s < symbols; ++s)
        file.AddItem(btDataSymbol, true, {s, "Opposite as current", "855, 855"});
    file.AddDataBlock(btGeneralizedDataStream, true, std::move(stream), -1);
}

} // namespace

// The stream of a generalized data block made of plain bits is a ROM-style
// record; one of other symbols is not, and only sets unconverted.
TEST(TapFormat, PlainBitGeneralizedDataIsWritten) {
    struct Case {
        const char* what;
        int symbols;
        int bitsPerSymbol;
        TByteBuffer expected;
    };
    // With plain one-bit symbols the three stream bytes become one record, length 3, with 0x42
    // read as flag and 0x45 as checksum. Four two-bit symbols give no TAP record.
    const Case cases[] = {
        {"two one-bit symbols", 2, 1, {3, 0, 0x42, 7, 0x45}},
        {"four two-bit symbols", 4, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        AddGeneralizedData(file, c.symbols, c.bitsPerSymbol, {0x42, 7, 0x45});
        TByteBuffer out;
        TTapSaveResult saved = SaveTAP(file, out, nullptr);
        EXPECT_EQ(saved.code, TTapeRecordResult::Ok);
        EXPECT_TRUE(saved.unconverted); // the symbol definitions stay behind
        EXPECT_EQ(out, c.expected);
    }
}
