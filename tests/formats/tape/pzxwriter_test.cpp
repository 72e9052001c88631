// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/pzxformat.h"
#include "formats/tape/pzxpulses.h"

#include "formats/tape/tapformat.h"
#include "formats/tape/taperecord.h"
#include "formats/tape/tzxblocks.h"
#include "model/blocktypes.h"
#include "model/explode.h"
#include "model/tapeheader.h"
#include "support/peertools.h"
#include "support/sampletapes.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes the low 16 bits of value as two bytes, low byte first, and drops anything above bit 15.
// For example, 945 (0x03B1) becomes B1 03.
void U16(TByteBuffer& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes value as a little-endian 32-bit number, the low half before the high half. For example,
// 3500 becomes AC 0D 00 00.
void U32(TByteBuffer& out, std::uint32_t value) {
    U16(out, value & 0xFFFF);
    U16(out, value >> 16);
}

// Appends one block: the four-character tag, the body length as a little-endian 32-bit count, then
// the body itself. The tests use it to build the exact bytes they expect from the writer.
void Block(TByteBuffer& out, std::string_view tag, const TByteBuffer& body) {
    out.insert(out.end(), tag.begin(), tag.end());
    U32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// A PZXT block with a two-byte body of 1 and 0. Saving content that yields no pulses gives exactly
// these bytes, so every expected file starts from a copy of it.
const TByteBuffer kBareHeader{'P', 'Z', 'X', 'T', 2, 0, 0, 0, 1, 0};

// Saves with the remaining SavePZX arguments null or false and expects Ok. A failure is only an
// EXPECT, so the bytes are still returned and the test goes on comparing them. The full result is
// copied out only when a pointer is given.
TByteBuffer Save(const TSpectrumFile& file, TPzxSaveResult* result = nullptr) {
    TByteBuffer out;
    TPzxSaveResult saved = SavePZX(file, out, nullptr, false, nullptr);
    EXPECT_EQ(saved.code, TPzxResult::Ok);
    if (result) *result = saved;
    return out;
}

// A 19-byte record: flag 0x00, type 3, a ten-character name, six parameter bytes, then the XOR of
// all of these. The whole record therefore XORs to zero, which is what a passing checksum means.
TByteBuffer HeaderRecord() {
    TByteBuffer bytes{0x00, 0x03};
    std::string name = "hello     ";
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), {0x02, 0x00, 0x00, 0x80, 0x00, 0x80});
    bytes.push_back(XorOf(bytes));
    return bytes;
}

// Each case gives a pulse count and a duration and the exact words expected. A word with the top
// bit set and a following duration is a run. 40000 pulses split into runs of 32767 and 7233. A
// single 70000 needs a count word 0x8001 and then two duration words, 0x8001 0x1170 (1*65536 +
// 4464). A single 40000 is 0x8000 then 40000. Three short pulses are one run, and one short pulse
// is a bare word.
TEST(PzxPulses, LongRunsAndLongPulses) {
    struct TCase {
        int count;
        std::int64_t duration;
        std::vector<std::uint16_t> words;
    };
    const TCase cases[] = {
        {40000, 1000, {0x8000 | 32767, 1000, 0x8000 | 7233, 1000}},
        {1, 70000, {0x8001, 0x8001, 0x1170}},
        {1, 40000, {0x8000, 40000}},
        {3, 100, {0x8003, 100}},
        {1, 5, {5}},
    };
    for (const TCase& c : cases) {
        // A fresh list and a low level for every case, so the cases cannot affect each other.
        Tpulselist list;
        bool level = false;
        list.AddPulses(c.count, c.duration, level);
        list.Flush();
        EXPECT_EQ(list.Words(), c.words) << c.count << " x " << c.duration;
    }
}

// A zero-length toggle is still written as a word of 0, so the 100 and the 50 stay separate
// pulses. A first pulse that is high is preceded by a zero word so that it starts at the high
// level.
TEST(PzxPulses, ZeroToggleContinuesTheLevelAndHighStartsWithZero) {
    Tpulselist list;
    bool level = false;
    list.Toggle(100, level);
    list.Toggle(0, level);
    list.Toggle(50, level);
    list.Flush();
    EXPECT_EQ(list.Words(), (std::vector<std::uint16_t>{100, 0, 50}));
    Tpulselist high;
    high.AddPulse(300, true);
    high.Flush();
    EXPECT_EQ(high.Words(), (std::vector<std::uint16_t>{0, 300}));
}

// Both pulses are low, so their time adds up past the longest pulse. The writer emits the longest
// pulse (count word plus 0xFFFF 0xFFFF), then a zero word to keep the level, then the remaining
// 10.
TEST(PzxPulses, PendingTimeAboveTheLongestPulseIsSplit) {
    Tpulselist list;
    list.AddPulse(kPzxLongestPulse, false);
    list.AddPulse(10, false);
    list.Flush();
    EXPECT_EQ(list.Words(), (std::vector<std::uint16_t>{0x8001, 0xFFFF, 0xFFFF, 0, 10}));
}

// The counts straddle the run limit (32767/32768), and the durations include 0 and values above 16
// bits, with and without a leading zero toggle. The final toggle of 5 closes any pending run, so
// the tail of the bulk path is compared as well.
TEST(PzxPulses, ManyPulsesAtOnceEqualOneByOne) {
    for (std::int64_t count : {1, 2, 3, 4, 5, 32768, 70001}) {
        for (std::int64_t duration : {0, 1000, 70000}) {
            for (bool zeroFirst : {false, true}) {
                Tpulselist bulk, single;
                bool bulkLevel = false, singleLevel = false;
                if (zeroFirst) {
                    bulk.Toggle(0, bulkLevel);
                    single.Toggle(0, singleLevel);
                }
                bulk.AddPulses(count, duration, bulkLevel);
                for (std::int64_t i = 0; i < count; ++i)
                    single.Toggle(duration, singleLevel);
                bulk.Toggle(5, bulkLevel);
                single.Toggle(5, singleLevel);
                bulk.Flush();
                single.Flush();
                EXPECT_EQ(bulk.Words(), single.Words()) << count << " x " << duration;
                // The bulk call must leave the level where that many single toggles would.
                EXPECT_EQ(bulkLevel, singleLevel);
            }
        }
    }
}

// Only 100, "300 *2" and 500 are readable. The rest (a non-number, a negative, a count of zero,
// and a count too big) are dropped. That gives the words 100, run 0x8002 of 300, and 500.
TEST(PzxWriter, PulseTextItemsThatCannotBeReadAreLeftOut) {
    TSpectrumFile file;
    file.AddItem(btPulseTextSequence, false, {"100, x, -5, 200*0, 300 *2, 400*99999999999, 500"});
    TByteBuffer expected = kBareHeader;
    Block(expected, "PULS", {0x64, 0x00, 0x02, 0x80, 0x2C, 0x01, 0xF4, 0x01});
    EXPECT_EQ(Save(file), expected);
}

// A pause of 0 ms writes no block. 1 ms is written as 3500 ticks, the same scale as 1000 ms
// becoming 3500000 in the header test.
TEST(PzxWriter, PausesOfZeroAndOneMs) {
    TSpectrumFile zero;
    zero.AddItem(btTapePause, false, {0});
    EXPECT_EQ(Save(zero), kBareHeader);
    TSpectrumFile one;
    one.AddItem(btTapePause, false, {1});
    TByteBuffer expected = kBareHeader;
    TByteBuffer body;
    U32(body, 3500);
    Block(expected, "PAUS", body);
    EXPECT_EQ(Save(one), expected);
}

// The PULS words are a run of 0x1F7F = 8063 pulses of 2168, then 667 and 735. The DATA block
// follows, then the 1000 ms pause.
TEST(PzxWriter, StandardHeaderBlock) {
    TSpectrumFile file;
    AddStandardTapeBlock(file, HeaderRecord(), 1000);
    TByteBuffer expected = kBareHeader;
    Block(expected, "PULS", {0x7F, 0x9F, 0x78, 0x08, 0x9B, 0x02, 0xDF, 0x02});
    TByteBuffer data;
    U32(data, 0x80000000u | 19 * 8); // the pilot and syncs leave the level high
    // The tail pulse written after the last bit.
    U16(data, 945);
    // Two pulses each for a 0 bit and a 1 bit, listed next as 855,855 and 1710,1710.
    data.insert(data.end(), {2, 2});
    for (int p : {855, 855, 1710, 1710})
        U16(data, static_cast<std::uint32_t>(p));
    TByteBuffer record = HeaderRecord();
    data.insert(data.end(), record.begin(), record.end());
    Block(expected, "DATA", data);
    TByteBuffer pause;
    U32(pause, 3500000);
    Block(expected, "PAUS", pause);
    EXPECT_EQ(Save(file), expected);
}

// A jump item has no pulses, so nothing follows the header, but the result must report that
// something was not converted.
TEST(PzxWriter, BlocksWithoutPulseMeaningSetTheFlag) {
    TSpectrumFile file;
    file.AddItem(btJumpToBlock, false, {3});
    TPzxSaveResult result;
    EXPECT_EQ(Save(file, &result), kBareHeader);
    EXPECT_TRUE(result.unconverted);
}

// Each case saves a single block of bytes {1, 2} with one bad argument and expects that specific
// error code.
TEST(PzxWriter, WriterErrors) {
    struct TCase {
        int type;
        TBlockArgs args;
        TPzxResult code;
    };
    const TCase cases[] = {
        {btSetSignalLevel, {"middle"}, TPzxResult::InvalidSignalLevel},
        {btPulseDataStream, {8, 0, "", "1, 2", "low"}, TPzxResult::BadPulseCount},
        {btPulseDataStream, {8, 70000, "1", "2", "low"}, TPzxResult::BadTail},
        {btPulseDataStream, {8, 0, "70000", "2", "low"}, TPzxResult::BadPulseValue},
        {btCswRecording, {0, 1}, TPzxResult::BadCswRate},
        {btCswRecording, {44100, 5}, TPzxResult::CswCountMismatch},
        {btPureTone, {"4000000000", 2168}, TPzxResult::BadPulseCount},
        {btPureTone, {10, -5}, TPzxResult::BadPulseCount},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        file.AddDataBlock(BlockTypeOfNumber(c.type), false, {1, 2}, -1, c.args);
        TByteBuffer out;
        // Each error code must also have a non-empty message text.
        EXPECT_EQ(SavePZX(file, out, nullptr, false, nullptr).code, c.code) << c.type;
        EXPECT_FALSE(PzxMessage(c.code).empty());
    }
}

// The PULS body begins with a zero word, then the 8063-pulse run, two syncs, and a single 70000
// pulse in its three-word form. DATA has 13 bits with the high-start flag, tail 100, one pulse for
// 0 and three for 1. PAUS has the high flag set and 7000 ticks. A plain load then a save must give
// every byte back and leave nothing unconverted.
TEST(PzxWriter, PlainLoadAndSaveGiveTheSameFile) {
    TByteBuffer file;
    // 31 characters with embedded zeros, so the length is passed explicitly and the string does
    // not stop at the first zero.
    std::string info("Tape\0Publisher\0Loom\0Colour\0blue", 31);
    TByteBuffer header{1, 0};
    header.insert(header.end(), info.begin(), info.end());
    Block(file, "PZXT", header);
    Block(file, "PULS",
          {0x00, 0x00, 0x7F, 0x9F, 0x78, 0x08, 0x9B, 0x02, 0xDF, 0x02, 0x01, 0x80, 0x01, 0x80, 0x70,
           0x11});
    TByteBuffer data;
    U32(data, 0x80000000u | 13);
    U16(data, 100);
    data.insert(data.end(), {1, 3});
    for (int p : {500, 600, 700, 800})
        U16(data, static_cast<std::uint32_t>(p));
    data.insert(data.end(), {0xA5, 0x18});
    Block(file, "DATA", data);
    TByteBuffer pause;
    U32(pause, 0x80000000u | 7000);
    Block(file, "PAUS", pause);
    Block(file, "BRWS", {'S', 'i', 'd', 'e'});
    Block(file, "STOP", {1, 0});
    TSpectrumFile loaded;
    ASSERT_EQ(LoadPZX(false, loaded, file, nullptr, "", 0), TPzxResult::Ok);
    TPzxSaveResult result;
    EXPECT_EQ(Save(loaded, &result), file);
    EXPECT_FALSE(result.unconverted);
}

// Two symbols of two pulses each fit the DATA block's 0/1 bit form. The expected block has 16
// bits, a tail of 0, no high-start flag, and the stream bytes unchanged.
TEST(PzxWriter, GeneralizedDataOfTwoSymbolsIsOneDataBlock) {
    TSpectrumFile file;
    file.AddItem(btGeneralizedData, false, {16, 2, 16, 1}, 0);
    file.AddItem(btDataSymbol, true, {0, "Opposite as current", "855, 855"});
    file.AddItem(btDataSymbol, true, {1, "Opposite as current", "1710, 1710"});
    file.AddDataBlock(btGeneralizedDataStream, true, {0xA5, 0x3C}, -1);
    TByteBuffer expected = kBareHeader;
    TByteBuffer data;
    U32(data, 16);
    U16(data, 0);
    data.insert(data.end(), {2, 2});
    for (int p : {855, 855, 1710, 1710})
        U16(data, static_cast<std::uint32_t>(p));
    data.insert(data.end(), {0xA5, 0x3C});
    Block(expected, "DATA", data);
    EXPECT_EQ(Save(file), expected);
}

// A DATA block of 9 bits whose 1 bit has three pulses and whose tail is 3500, so only the top bit
// of 0x80 is used. After a compatibility-mode load, saving must reproduce the file exactly.
TEST(PzxWriter, OddBitPatternsSurviveCompatibilityMode) {
    TByteBuffer file = kBareHeader;
    TByteBuffer data;
    U32(data, 9);
    U16(data, 3500);
    data.insert(data.end(), {2, 3});
    for (int p : {855, 855, 1710, 1710, 300})
        U16(data, static_cast<std::uint32_t>(p));
    data.insert(data.end(), {0xA5, 0x80});
    Block(file, "DATA", data);
    TByteBuffer pause;
    U32(pause, 7000);
    Block(file, "PAUS", pause);
    TSpectrumFile loaded;
    // true selects compatibility mode.
    ASSERT_EQ(LoadPZX(true, loaded, file, nullptr, "", 0), TPzxResult::Ok);
    EXPECT_EQ(Save(loaded), file);
}

// Pilot symbol 0 repeated four times becomes run 0x8004 of 2000, and symbol 1 becomes 600. Three
// data symbols do not fit DATA, so the stream becomes pulses. The top bits of 0x24 (00 10 01) give
// symbols 0, 2, 1, that is 100, 300, 200.
TEST(PzxWriter, GeneralizedPilotAndManySymbolsBecomePulses) {
    TSpectrumFile file;
    file.AddItem(btGeneralizedPilotSync, false, {2, 1}, 0);
    file.AddItem(btPilotSyncSymbol, true, {0, "Opposite as current", "2000"});
    file.AddItem(btPilotSyncSymbol, true, {1, "Opposite as current", "600"});
    file.AddItem(btPilotSyncDataStream, true, {"#0 *4, #1"});
    file.AddItem(btGeneralizedData, true, {3, 1, 6, 2});
    file.AddItem(btDataSymbol, true, {0, "Opposite as current", "100"});
    file.AddItem(btDataSymbol, true, {1, "Opposite as current", "200"});
    file.AddItem(btDataSymbol, true, {2, "Opposite as current", "300"});
    file.AddDataBlock(btGeneralizedDataStream, true, {0x24}, -1); // symbols 0, 2, 1
    TByteBuffer expected = kBareHeader;
    Block(expected, "PULS",
          {0x04, 0x80, 0xD0, 0x07, 0x58, 0x02, 0x64, 0x00, 0x2C, 0x01, 0xC8, 0x00});
    EXPECT_EQ(Save(file), expected);
    // The stream names symbol #3 when only symbol 0 is defined, so the save must fail with
    // BadSymbolIndex.
    TSpectrumFile bad;
    bad.AddItem(btGeneralizedPilotSync, false, {1, 1}, 0);
    bad.AddItem(btPilotSyncSymbol, true, {0, "Opposite as current", "2000"});
    bad.AddItem(btPilotSyncDataStream, true, {"#3"});
    TByteBuffer out;
    EXPECT_EQ(SavePZX(bad, out, nullptr, false, nullptr).code, TPzxResult::BadSymbolIndex);
}

// Repeated pilot symbols are the pulses they stand for, one by one, whether
// a symbol is a tone of equal edges (written as whole runs at once) or not.
TEST(PzxWriter, RepeatedPilotSymbolsAreTheirPulsesOneByOne) {
    // pulses is the symbol text, lengths is the same pulses as numbers, stream is the pilot
    // stream, and repeats is the total number of times the symbol plays.
    struct Case {
        const char* pulses;
        std::vector<std::int64_t> lengths;
        const char* stream;
        std::int64_t repeats;
    };
    const Case cases[] = {
        {"1000, 1000, 1000", {1000, 1000, 1000}, "#0 *65535, #0 *65535, #0 *40000", 65535 * 2 + 40000},
        {"1000, 2000", {1000, 2000}, "#0 *65535, #0 *7", 65535 + 7},
        {"700", {700}, "#0 *3", 3},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        file.AddItem(btGeneralizedPilotSync, false, {1, 1}, 0);
        file.AddItem(btPilotSyncSymbol, true, {0, "Opposite as current", c.pulses});
        file.AddItem(btPilotSyncDataStream, true, {c.stream});
        // Builds the expected PULS blocks by toggling every pulse of every repeat one at a time.
        Tpulselist oneByOne;
        bool level = false;
        for (std::int64_t r = 0; r < c.repeats; ++r)
            for (std::int64_t length : c.lengths)
                oneByOne.Toggle(length, level);
        std::vector<TByteBuffer> blocks;
        // EmitPULS gives whole blocks, tag and size included, so they are appended right after the
        // header.
        ASSERT_TRUE(oneByOne.EmitPULS(blocks));
        TByteBuffer expected = kBareHeader;
        for (const TByteBuffer& block : blocks)
            expected.insert(expected.end(), block.begin(), block.end());
        EXPECT_EQ(Save(file), expected) << c.pulses;
    }
}

// A few bytes of generalized data may stand for billions of pulses: a tone
// that long is a handful of runs, written at once.
TEST(PzxWriter, AToneOfBillionsOfPulsesIsAFewRuns) {
    TSpectrumFile file;
    sampletapes::AddEndlessPilotTone(file);
    TPzxSaveResult saved;
    TByteBuffer out = Save(file, &saved);
    EXPECT_EQ(saved.code, TPzxResult::Ok);
    // 400 * 65535 * 255 pulses in runs of at most 32767: four bytes a run.
    const std::size_t runs = (std::size_t{400} * 65535 * 255 + kPzxLongestRun - 1) / kPzxLongestRun;
    // The bound is the header, one tag and size of 8 bytes, and a count word plus a duration word
    // per run. A pulse-by-pulse output would be vastly larger.
    EXPECT_LE(out.size(), kBareHeader.size() + 8 + 4 * runs);
}

// A TZX group loaded as a META BLOCK goes on tape in its place: the file is
// the one the same blocks give with the group left as it was, at every depth
// of META BLOCKs inside META BLOCKs. One whose content cannot be read is left
// out and reported as not converted.
TEST(PzxWriter, MetaBlocksAreWrittenAsTheBlocksTheyHold) {
    TByteBuffer tap = sampletapes::ProgramScreenAndCode();
    TSpectrumFile file;
    // The sample tape loads as plain records, and its rows 3 to 6 are copied below.
    ASSERT_EQ(LoadTAP(file, tap, "", nullptr, 0), TTapeRecordResult::Ok);
    // Blocks 3..6 once more inside a group, which holds a group of its own.
    file.AddItem(btGroupStart, false, {"outer"});
    // Each copy needs an empty item to land on, so one is added first and then filled.
    for (int row : {3, 4}) {
        file.AddItem(btNone, false, {});
        file.CopyBlockTo(file, row, file.Count() - 1);
    }
    file.AddItem(btGroupStart, false, {"inner"});
    for (int row : {5, 6}) {
        file.AddItem(btNone, false, {});
        file.CopyBlockTo(file, row, file.Count() - 1);
    }
    file.AddItem(btGroupEnd, false, {});
    file.AddItem(btGroupEnd, false, {});
    TPzxSaveResult asGroups;
    // The file with the groups left as they are gives the reference bytes.
    TByteBuffer expected = Save(file, &asGroups);
    EXPECT_FALSE(asGroups.unconverted);

    TBlockSelection selection;
    int last = file.Count() - 1;
    // The inner group is imploded first. Its end sits just before the outer group's end. After it
    // collapses, the outer end is found again as the new last row.
    ASSERT_TRUE(ImplodeGroupRange(file, selection, last - 1)); // the inner group
    ASSERT_TRUE(ImplodeGroupRange(file, selection, file.Count() - 1)); // the outer one
    ASSERT_EQ(file.GetBlockType(file.Count() - 1), btMetaBlock);
    TPzxSaveResult asMetaBlocks;
    EXPECT_EQ(Save(file, &asMetaBlocks), expected);
    EXPECT_FALSE(asMetaBlocks.unconverted);

    // The bytes of this META BLOCK cannot be read as a list of blocks. It must be dropped entirely
    // and flagged as not converted.
    TSpectrumFile broken;
    broken.AddDataBlock(btMetaBlock, false, {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'}, -1,
                        {"broken"});
    TPzxSaveResult unreadable;
    EXPECT_EQ(Save(broken, &unreadable), kBareHeader);
    EXPECT_TRUE(unreadable.unconverted);
}

// TAP fixtures through PZX and back: compatibility mode recognises every block.
TEST(PzxWriter, TapThroughPzxIsTheIdentity) {
    // Counts the tapes actually compared, so an empty or all-broken fixture folder fails instead
    // of passing silently.
    int compared = 0;
    for (const fs::path& path : SampleFiles("tap", ".tap")) {
        TByteBuffer tap = ReadBytes(path);
        TSpectrumFile source;
        if (LoadTAP(source, tap, "", nullptr, 0) != TTapeRecordResult::Ok)
            continue; // broken fixtures
        TByteBuffer pzx = Save(source);
        TSpectrumFile back;
        // The compatibility load turns the PZX blocks back into tape records, which SaveTAP can
        // write again.
        ASSERT_EQ(LoadPZX(true, back, pzx, nullptr, "", 0), TPzxResult::Ok) << path;
        TByteBuffer again;
        ASSERT_EQ(SaveTAP(back, again, nullptr).code, TTapeRecordResult::Ok) << path;
        EXPECT_EQ(again, tap) << path;
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no tape was compared";
}

// Splits text on '\n'. Empty lines in the middle are kept, but a final newline adds no empty
// entry. For example, "a\n\nb\n" gives "a", "", "b". A '\r' stays in the line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// tzxlist must list one data block per tape record of the source. It must also show a passing
// checksum exactly as often as the source has records of at least two bytes whose XOR is zero.
TEST(PzxWriterPeer, TzxlistReadsOurFilesWithGoodChecksums) {
    REQUIRE_PEER("tzxlist");
    TScratchFolder folder;
    int compared = 0;
    for (const fs::path& path : SampleFiles("tap", ".tap")) {
        TByteBuffer tap = ReadBytes(path);
        TSpectrumFile source;
        if (LoadTAP(source, tap, "", nullptr, 0) != TTapeRecordResult::Ok) continue;
        fs::path out = folder / "out.pzx";
        WriteBytes(out, Save(source));
        TPeerRun run = RunPeer("tzxlist " + Quoted(out));
        EXPECT_EQ(run.exitCode, 0) << path << run.output;
        int blocks = 0, pass = 0;
        for (const std::string& line : Lines(run.output)) {
            if (line.find("(Data Block)") != std::string::npos) ++blocks;
            if (line.find("Checksum:") != std::string::npos &&
                line.find("(PASS)") != std::string::npos)
                ++pass;
        }
        int records = 0, good = 0;
        for (int i = 0; i < source.Count(); ++i) {
            if (!TapeBlockTypes().Contains(source.GetBlockType(i))) continue;
            ++records;
            TTapeBlockBytes bytes = TapeBlockBytes(source, i);
            if (bytes.bytes.size() >= 2 && XorOf(bytes.bytes) == 0) ++good;
        }
        EXPECT_EQ(blocks, records) << path;
        EXPECT_EQ(pass, good) << path;
        // A tape counts as compared only if the tool ran and there were records to check.
        if (run.exitCode == 0 && records > 0) ++compared;
    }
    EXPECT_GT(compared, 0) << "no tape was compared";
}

// tape2pulses gives the pulses of a tape as "length : level" lines; the
// lengths are compared (it counts the level of TAP and PZX pulses differently).
// Nothing when the peer fails.
std::optional<std::vector<std::string>> Pulses(const fs::path& tape, const fs::path& out) {
    // Removes any output from an earlier run, so a failed run cannot leave stale pulses behind to
    // be read.
    fs::remove(out);
    if (RunPeer("tape2pulses " + Quoted(tape) + " " + Quoted(out)).exitCode != 0) return {};
    TByteBuffer bytes = ReadBytes(out);
    std::vector<std::string> lines;
    std::string line;
    for (std::uint8_t c : bytes) {
        if (c == '\n') {
            // Keeps only the text before " :", which is the length. A line without " :" is kept
            // whole. A last line with no newline is not added.
            lines.push_back(line.substr(0, line.find(" :")));
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    return lines;
}

TEST(PzxWriterPeer, Tape2pulsesSeesTheSamePulses) {
    REQUIRE_PEER("tape2pulses");
    TScratchFolder folder;
    int checked = 0;
    int compared = 0;
    for (const fs::path& path : SampleFiles("tap", ".tap")) {
        // A dozen small tapes keep the pulse lists short.
        if (fs::file_size(path) > 4096) continue;
        // The counter goes up before the load, so a tape that fails to load still uses up one of
        // the twelve.
        if (++checked > 12) break;
        TByteBuffer tap = ReadBytes(path);
        TSpectrumFile source;
        if (LoadTAP(source, tap, "", nullptr, 0) != TTapeRecordResult::Ok) continue;
        fs::path out = folder / "out.pzx";
        WriteBytes(out, Save(source));
        auto tapPulses = Pulses(path, folder / "tap.txt");
        auto pzxPulses = Pulses(out, folder / "pzx.txt");
        if (!tapPulses) continue; // a tape the peer cannot play either
        ASSERT_TRUE(pzxPulses) << "tape2pulses cannot play our PZX of " << path;
        std::vector<std::string> fromTap = *tapPulses, fromPzx = *pzxPulses;
        // The tail pulse before each pause is ours alone; pilot tones are
        // left out, since a data block with a flag below 128 that is no
        // header gets the data pilot here and the header pilot there.
        std::erase_if(fromPzx, [](const std::string& l) { return l == "945" || l == "2168"; });
        std::erase_if(fromTap, [](const std::string& l) { return l == "2168"; });
        EXPECT_EQ(fromPzx, fromTap) << path;
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no tape was compared";
}

} // namespace

namespace {

// Collects the record text of every item except the file type and file info items, in order. These
// are what a plain save and reload must keep.
std::vector<std::string> Records(const TSpectrumFile& file) {
    std::vector<std::string> records;
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (type == btFileType || type == btFileInfo) continue;
        records.push_back(file.GetBlockRecord(i));
    }
    return records;
}

// The sample PZX files of other tools load in both modes, and a plain load
// saved and loaded again gives the same items.
TEST(PzxSamples, LoadInBothModesAndSurvivePlainSaving) {
    std::vector<fs::path> files = SampleFiles("pzx", ".pzx");
    // An empty sample folder is a failure, not a silent pass.
    ASSERT_FALSE(files.empty()) << "no PZX samples";
    for (const fs::path& path : files) {
        TByteBuffer bytes = ReadBytes(path);
        TSpectrumFile compatible;
        // The compatibility load is only checked. The plain load must succeed, because everything
        // after it depends on it.
        EXPECT_EQ(LoadPZX(true, compatible, bytes, nullptr, "", 0), TPzxResult::Ok) << path;
        TSpectrumFile plain;
        ASSERT_EQ(LoadPZX(false, plain, bytes, nullptr, "", 0), TPzxResult::Ok) << path;
        TByteBuffer saved = Save(plain);
        TSpectrumFile again;
        ASSERT_EQ(LoadPZX(false, again, saved, nullptr, "", 0), TPzxResult::Ok) << path;
        // The items must match in count and then one by one.
        std::vector<std::string> before = Records(plain), after = Records(again);
        ASSERT_EQ(after.size(), before.size()) << path;
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << path;
    }
}

TEST(PzxSamples, PeerMadePzxGivesTheTapeItCameFrom) {
    // Both files are needed. REQUIRE_SAMPLES guards the test on their existing.
    fs::path pzx = fs::path(TAPELOOM_SHARED_TESTDATA) / "pzx" / "peer_tap2pzx_keywords.pzx";
    fs::path tap = fs::path(TAPELOOM_SHARED_TESTDATA) / "tap" / "peer_zmakebas_keywords.tap";
    REQUIRE_SAMPLES(fs::exists(pzx) && fs::exists(tap), "pzx and tap samples");
    TSpectrumFile loaded;
    // The compatibility load gives tape records, so SaveTAP must rebuild the original tape byte
    // for byte.
    ASSERT_EQ(LoadPZX(true, loaded, ReadBytes(pzx), nullptr, "", 0), TPzxResult::Ok);
    TByteBuffer out;
    ASSERT_EQ(SaveTAP(loaded, out, nullptr).code, TTapeRecordResult::Ok);
    EXPECT_EQ(out, ReadBytes(tap));
}

} // namespace
