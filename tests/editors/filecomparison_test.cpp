// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/filecomparison.h"
#include "formats/loadsave.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// LoadFile reports a failed load as type 0; the expectation prints the file name and the loader's
// message, and the test goes on with whatever was loaded.
void Load(TSpectrumFile& file, std::span<const std::uint8_t> bytes, const std::string& name) {
    TLoadOutcome loaded = LoadFile(file, bytes, name, TLoadOptions{});
    EXPECT_NE(loaded.type, 0) << name << ": " << loaded.message;
}

void LoadTestTape(TSpectrumFile& file, const char* name) {
    // Test tapes are read from the ui folder under the directory given by the TAPELOOM_TEST_DATA
    // definition.
    TByteBuffer bytes = ReadBytes(std::filesystem::path(TAPELOOM_TEST_DATA) / "ui" / name);
    Load(file, bytes, name);
}

// A list of standard data blocks with the given first bytes.
void Fill(TSpectrumFile& file, std::initializer_list<int> firstBytes) {
    // Each block holds the bytes first, 2, 3. Equal first bytes therefore give equal contents, and
    // different first bytes give different CRCs behind the same texts.
    for (int first : firstBytes)
        file.AddDataBlock(btStandardData, false,
                          TByteBuffer{static_cast<std::uint8_t>(first), 2, 3}, -1);
}

TEST(FileComparison, AFileAgainstItselfIsEqualEverywhere) {
    TSpectrumFile tape;
    LoadTestTape(tape, "some.tap");
    // Comparing a file with itself must map every row to its own index in both directions; the
    // loaded tape has six rows, hence the count in the summary.
    TFileComparison comparison(tape, tape);
    for (int row = 0; row < tape.Count(); ++row) {
        EXPECT_EQ(MatchStateOf(comparison.SourceMatches(), row), msSamePosition);
        EXPECT_EQ(MatchStateOf(comparison.DestMatches(), row), msSamePosition);
    }
    EXPECT_EQ(comparison.SourceSummary(), "6 line(s) equal at same position");
    EXPECT_EQ(comparison.DestSummary(), comparison.SourceSummary());
}

TEST(FileComparison, ATapeAgainstItsTzxWithAndWithoutPauses) {
    TSpectrumFile tap;
    LoadTestTape(tap, "some.tap");
    TFixedPrompt yes(TPromptAnswer::Yes);
    // The prompt answers Yes to any question the save asks, so no prompt stops the conversion to
    // TZX.
    TSaveOutcome written = SaveAsFileType(tap, "some.tzx", ftTzx, yes);
    ASSERT_EQ(written.type, ftTzx) << written.message;
    TSpectrumFile tzx;
    Load(tzx, written.bytes, "some.tzx");
    // TZX: FILE TYPE, FILE INFO, Version, then the four tape blocks with a pause each.
    ASSERT_EQ(tzx.Count(), tap.Count() + 1);
    TFileComparison comparison(tap, tzx);
    // The file information items differ; every tape block has its partner one row further down.
    EXPECT_EQ(comparison.SourceMatches(), (std::vector<int>{-1, -1, 3, 4, 5, 6}));
    EXPECT_EQ(comparison.DestMatches(), (std::vector<int>{-1, -1, -1, 2, 3, 4, 5}));
    // The counts follow the match lists: four rows point to another index, and two source rows or
    // three destination rows point to -1.
    EXPECT_EQ(comparison.SourceSummary(),
              "4 line(s) equal at different position; 2 line(s) unequal");
    EXPECT_EQ(comparison.DestSummary(), "4 line(s) equal at different position; 3 line(s) unequal");

    // The first flag brings pauses into the key; the TZX blocks carry a pause and the TAP blocks
    // do not, so no row matches any more.
    comparison.SetFlags({true, false});
    EXPECT_EQ(comparison.SourceSummary(), "6 line(s) unequal");
    EXPECT_EQ(comparison.DestSummary(), "7 line(s) unequal");
    // Addresses, skip and expand values take part only when asked; here they are equal anyway.
    comparison.SetFlags({false, true});
    EXPECT_EQ(comparison.SourceMatches(), (std::vector<int>{-1, -1, 3, 4, 5, 6}));
}

TEST(FileComparison, MovedBlocksFindTheirPartner) {
    // Block "5" moved from position 3 to position 5 (0-based 2 and 4).
    TSpectrumFile source;
    Fill(source, {1, 2, 5, 3, 4});
    TSpectrumFile dest;
    Fill(dest, {1, 2, 3, 4, 5});
    TFileComparison comparison(source, dest);
    // Source row 2 (first byte 5) finds destination row 4, and source rows 3 and 4 find rows 2 and
    // 3; rows 0 and 1 stay, which gives the 2 and the 3 in the summary.
    EXPECT_EQ(comparison.SourceMatches(), (std::vector<int>{0, 1, 4, 2, 3}));
    EXPECT_EQ(comparison.DestMatches(), (std::vector<int>{0, 1, 3, 4, 2}));
    EXPECT_EQ(MatchStateOf(comparison.SourceMatches(), 2), msOtherPosition);
    EXPECT_EQ(MatchStateOf(comparison.DestMatches(), 4), msOtherPosition);
    EXPECT_EQ(comparison.SourceSummary(),
              "2 line(s) equal at same position; 3 line(s) equal at different position");
}

TEST(FileComparison, EqualNamesWithOtherDataDifferAndRepeatsPointToTheFirst) {
    TSpectrumFile source;
    Fill(source, {7, 7, 8});
    TSpectrumFile dest;
    Fill(dest, {7, 9});
    // Same texts, other bytes: the CRC column tells them apart.
    EXPECT_NE(ComparisonKey(source, 2, {}), ComparisonKey(dest, 1, {}));
    // Both source rows with first byte 7 map to destination row 0, the first equal row, so one
    // destination row can partner several source rows: row 0 counts as same position and row 1 as
    // different position.
    EXPECT_EQ(MatchRows(source, dest, {}), (std::vector<int>{0, 0, -1}));
    EXPECT_EQ(MatchRows(dest, source, {}), (std::vector<int>{0, -1}));
    EXPECT_EQ(MatchSummaryText(MatchRows(source, dest, {})),
              "1 line(s) equal at same position; 1 line(s) equal at different position; 1 line(s) "
              "unequal");
    // An empty match list gives an empty summary, and a row beyond the end of the list counts as
    // unequal.
    EXPECT_EQ(MatchSummaryText({}), "");
    EXPECT_EQ(MatchStateOf({0}, 5), msUnequal);
}

TEST(FileComparison, KeysIgnoreNumbersLetterCaseAndUnwantedColumns) {
    TSpectrumFile lower, upper;
    lower.AddItem(btFileType, false, {"tape files \xe9"});
    upper.AddItem(btFileType, false, {"TAPE FILES \xc9"});
    upper.AddItem(btFileType, false, {"TAPE FILES \xc9"}); // number 2
    // Keys are equal across letter case, and row 1 of upper, numbered 2, has the same key as row 0
    // of lower, so the row number takes no part.
    EXPECT_EQ(ComparisonKey(lower, 0, {}), ComparisonKey(upper, 0, {}));
    EXPECT_EQ(ComparisonKey(lower, 0, {}), ComparisonKey(upper, 1, {}));
    TSpectrumFile paused;
    Fill(paused, {1});
    TSpectrumFile other;
    Fill(other, {1});
    // A pause of 500 leaves the default key unchanged and alters it only under the first flag.
    paused.SetBlockPause(0, "500");
    EXPECT_EQ(ComparisonKey(paused, 0, {}), ComparisonKey(other, 0, {}));
    EXPECT_NE(ComparisonKey(paused, 0, {true, false}), ComparisonKey(other, 0, {true, false}));
    // The address 32768 is likewise ignored unless the second flag is set.
    paused.SetBlockAddress(0, 32768);
    EXPECT_EQ(ComparisonKey(paused, 0, {}), ComparisonKey(other, 0, {}));
    EXPECT_NE(ComparisonKey(paused, 0, {false, true}), ComparisonKey(other, 0, {false, true}));
}

} // namespace
