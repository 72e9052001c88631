// SPDX-License-Identifier: GPL-3.0-or-later
// The TAP reader and writer against tzxlist (fuse-emulator-utils) on the shared
// sample tapes and on tapes made here by zmakebas and pasmo.

#include "formats/tape/tapformat.h"
#include "formats/tape/tzxblocks.h"

#include "model/filetypes.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "model/tapeheader.h"
#include "support/peertools.h"
#include "shell/openfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// What tzxlist says about one block.
struct TListedBlock {
    // Stays -1 until a "Block length" line is seen for the block.
    int length = -1;  // bytes in the record
    std::string kind; // "Program", "Bytes", "Number Array", "Character Array", "Unknown", ""
    std::string name; // the header's file name, trailing blanks removed
    bool withLine = false;
    bool checksumPass = false;
};

// Returns the text after the first occurrence of key, or an empty view when key is absent. Callers
// treat empty as not found, so a key with nothing after it counts as absent too.
std::string_view After(std::string_view line, std::string_view key) {
    std::size_t at = line.find(key);
    return at == std::string_view::npos ? std::string_view() : line.substr(at + key.size());
}

// Each "--= Block #" line opens a new entry, and lines before the first one are ignored. Later
// lines fill the newest entry: its length, whether its checksum line says PASS, "Unknown" for a
// header of no known kind, or a kind with its quoted name.
std::vector<TListedBlock> ParseTzxlist(const std::string& output) {
    std::vector<TListedBlock> blocks;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind("--= Block #", 0) == 0) {
            blocks.emplace_back();
            continue;
        }
        if (blocks.empty()) continue;
        TListedBlock& block = blocks.back();
        std::string_view text = line;
        if (auto rest = After(text, "  Block length: "); !rest.empty()) {
            // stoi reads the leading digits and ignores any text after them.
            block.length = std::stoi(std::string(rest));
        } else if (auto sum = After(text, "  Checksum: "); !sum.empty()) {
            block.checksumPass = sum.find("(PASS)") != std::string_view::npos;
        } else if (text == "  Unknown") {
            block.kind = "Unknown";
        } else {
            for (std::string_view kind : {"Program", "Bytes", "Number Array", "Character Array"}) {
                std::string key = "  " + std::string(kind) + ": \"";
                if (text.rfind(key, 0) != 0) continue;
                block.kind = kind;
                std::string_view rest = text.substr(key.size());
                // The name runs up to the last quote on the line, so quotes inside it are kept.
                // Without a closing quote the whole rest is taken.
                std::string_view name = rest.substr(0, rest.rfind('"'));
                while (!name.empty() && name.back() == ' ')
                    name.remove_suffix(1);
                block.name = name;
                // Only a program shows '" LINE ', which is what separates a program with an
                // autostart line from one without.
                block.withLine = rest.find("\" LINE ") != std::string_view::npos;
            }
        }
    }
    return blocks;
}

// The block types the classifier may give a block tzxlist describes so.
std::vector<int> ExpectedTypes(const TListedBlock& block) {
    // A record of 0 or 1 bytes has no flag and checksum pair, so it can only be a fragment.
    if (block.length < 2) return {btFragmentData};
    // With no header kind listed the record is data. tzxlist does not show the flag, so a passing
    // checksum allows standard or custom data, and a failing one either broken kind.
    if (block.kind.empty()) {
        if (block.checksumPass) return {btStandardData, btCustomData};
        return {btBrokenStandardData, btBrokenCustomData};
    }
    // A failed checksum makes any header kind a broken header.
    if (!block.checksumPass) return {btBrokenHeader};
    if (block.kind == "Program") return {block.withLine ? btProgramLineHeader : btProgramHeader};
    if (block.kind == "Number Array") return {btNumberArrayHeader};
    if (block.kind == "Character Array") return {btCharArrayHeader};
    // tzxlist calls both code and screen headers "Bytes", so either is accepted.
    if (block.kind == "Bytes") return {btCodeHeader, btScreenHeader};
    return {btCustomHeader};
}

// Characters 32 to 126 only. Where char is signed, bytes of 128 and up are negative and fail the
// first test.
bool Printable(std::string_view text) {
    for (char c : text)
        if (c < 32 || c > 126) return false;
    return true;
}

// Loads a tape, checks it block by block against tzxlist, and saves it again
// byte for byte.
void CheckAgainstTzxlist(const fs::path& path) {
    SCOPED_TRACE(path.string());
    TByteBuffer bytes = ReadBytes(path);
    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, bytes, path.filename().string(), TLoadOptions{});
    TPeerRun listed = RunPeer("tzxlist " + Quoted(path));
    // Type 0 means the load failed; then tzxlist must also exit with an error.
    if (loaded.type == 0) {
        // A tape that cannot be read whole is refused by both.
        EXPECT_EQ(loaded.message, "Invalid block length!");
        EXPECT_NE(listed.exitCode, 0) << listed.output;
        return;
    }
    ASSERT_EQ(loaded.type, ftTap);
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    std::vector<TListedBlock> blocks = ParseTzxlist(listed.output);
    // The loaded list starts with two items that are not tape records, so listed block i sits at
    // index i + 2.
    ASSERT_EQ(static_cast<std::size_t>(file.Count()), blocks.size() + 2); // + FILE TYPE, FILE INFO
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const TListedBlock& block = blocks[i];
        int index = static_cast<int>(i) + 2;
        std::vector<int> allowed = ExpectedTypes(block);
        TBlockTypeId type = file.GetBlockType(index);
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), type), allowed.end()) << type;
        // tzxlist counts flag and checksum, while the list does not for records of two bytes or
        // more. A 19-byte header record is length 17, and fragments are compared unchanged.
        EXPECT_EQ(file.GetBlockLength(index), block.length < 2 ? block.length : block.length - 2);
        if (!block.name.empty()) {
            // tzxlist shows a character outside printable ASCII as "?".
            TBlockValuesResult values = file.GetBlockValues(index);
            ASSERT_TRUE(values.ok);
            // Names with characters tzxlist would print as "?" are not compared.
            if (Printable(values.values.at(0))) {
                EXPECT_EQ(values.values.at(0), block.name);
            }
        }
    }
    // Answering Cancel would abort any question, so the save must ask none and reproduce the input
    // bytes exactly.
    TFixedPrompt prompt(TPromptAnswer::Cancel);
    TSaveOutcome saved = SaveToStream(file, "copy.tap", ftNone, prompt);
    EXPECT_EQ(saved.type, ftTap);
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(saved.bytes, bytes);

    // Opened as the window and the command line open it (exploded and
    // expanded after loading), it still saves unchanged.
    TSpectrumFile opened;
    // The same tape goes through the open path used by the window and the command line, and must
    // still save byte for byte.
    ASSERT_EQ(OpenFileIntoList(opened, path.string(), TOptions{}).type, ftTap);
    TSaveOutcome resaved = SaveToStream(opened, "copy.tap", ftNone, prompt);
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(resaved.bytes, bytes);
}

class TapPeers : public testing::Test {
  protected:
    // Every test in this fixture needs tzxlist first.
    void SetUp() override {
        REQUIRE_PEER("tzxlist");
    }
};

TEST_F(TapPeers, SharedSampleTapesMatchTzxlistAndSaveUnchanged) {
    std::vector<fs::path> tapes = SampleFiles("tap", ".tap");
    ASSERT_FALSE(tapes.empty());
    int checked = 0;
    for (const fs::path& path : tapes) {
        TByteBuffer bytes = ReadBytes(path);
        // Sample files the loader does not resolve as TAP are passed over.
        if (ResolveLoadType(ftTap, bytes) != ftTap) continue; // Warajevo tapes
        CheckAgainstTzxlist(path);
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

TEST_F(TapPeers, ZmakebasProgramsMatch) {
    // The tape made with -a 10 must give a program header with a line; the one without it gives a
    // plain program header.
    REQUIRE_PEER("zmakebas");
    TScratchFolder folder;
    std::ofstream(folder / "prog.bas") << "10 REM tapeloom\n20 PRINT \"HELLO\"\n30 GO TO 20\n";
    ASSERT_EQ(RunPeer("zmakebas -a 10 -n hello -o " + Quoted(folder / "line.tap") + " " +
                      Quoted(folder / "prog.bas"))
                  .exitCode,
              0);
    ASSERT_EQ(RunPeer("zmakebas -n plain -o " + Quoted(folder / "plain.tap") + " " +
                      Quoted(folder / "prog.bas"))
                  .exitCode,
              0);
    CheckAgainstTzxlist(folder / "line.tap");
    CheckAgainstTzxlist(folder / "plain.tap");

    TSpectrumFile file;
    LoadFile(file, ReadBytes(folder / "line.tap"), "line.tap", TLoadOptions{});
    EXPECT_EQ(file.GetBlockType(2), btProgramLineHeader);
    EXPECT_EQ(file.GetBlockName(2), "PROGR \"hello\" LINE 10");
}

TEST_F(TapPeers, PasmoCodeBlocksMatch) {
    // --tap writes a code header and its data; --tapbas also writes a BASIC loader ahead of them.
    REQUIRE_PEER("pasmo");
    TScratchFolder folder;
    std::ofstream(folder / "code.asm") << "\torg 32768\n\tld a,7\n\tout (254),a\n\tret\n"
                                          "\tdefs 300,0x55\n\tend\n";
    ASSERT_EQ(
        RunPeer("pasmo --tap " + Quoted(folder / "code.asm") + " " + Quoted(folder / "code.tap"))
            .exitCode,
        0);
    ASSERT_EQ(RunPeer("pasmo --tapbas " + Quoted(folder / "code.asm") + " " +
                      Quoted(folder / "loader.tap"))
                  .exitCode,
              0);
    CheckAgainstTzxlist(folder / "code.tap");
    CheckAgainstTzxlist(folder / "loader.tap");

    TSpectrumFile file;
    LoadFile(file, ReadBytes(folder / "code.tap"), "code.tap", TLoadOptions{});
    ASSERT_EQ(file.GetBlockType(2), btCodeHeader);
    EXPECT_EQ(file.GetBlockInfo(2), "");
    EXPECT_EQ(file.GetBlockName(2).find("BYTES"), 0u);
    // The code is ld a,7 (2 bytes), out (254),a (2), ret (1) and defs 300, so 2 + 2 + 1 + 300 =
    // 305 data bytes.
    EXPECT_EQ(file.GetBlockLength(3), 305);
}

TEST_F(TapPeers, TapeconvCopiesOurTapesUnchanged) {
    REQUIRE_PEER("tapeconv");
    // What we write must be what the peer writes from it.
    TScratchFolder folder;
    TSpectrumFile file;
    // Header body: type 3, the ten-character name "peer check", then six more bytes.
    TByteBuffer header{3};
    for (char c : std::string("peer check"))
        header.push_back(static_cast<std::uint8_t>(c));
    header.insert(header.end(), {4, 0, 0, 0x80, 0, 0x80});
    AddStandardTapeBlock(
        file,
        [&] {
            // A stored header block is flag 0, the 17 header bytes, then their XOR as checksum;
            // with flag 0 the XOR of the header alone is correct.
            TByteBuffer block{0};
            block.insert(block.end(), header.begin(), header.end());
            block.push_back(XorOf(header));
            return block;
        }(),
        -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3, 4}, -1);
    // Custom data with flag 0x42, so a flag other than 0 and 0xFF must also pass through the peer
    // unchanged.
    file.AddDataBlock(btCustomData, false, TByteBuffer{9, 9}, -1, {0x42});
    TFixedPrompt prompt(TPromptAnswer::Cancel);
    TSaveOutcome saved = SaveToStream(file, "ours.tap", ftNone, prompt);
    ASSERT_EQ(saved.type, ftTap);
    WriteBytes(folder / "ours.tap", saved.bytes);
    ASSERT_EQ(
        RunPeer("tapeconv " + Quoted(folder / "ours.tap") + " " + Quoted(folder / "theirs.tap"))
            .exitCode,
        0);
    // The peer's copy must match our TAP file byte for byte.
    EXPECT_EQ(ReadBytes(folder / "theirs.tap"), saved.bytes);
}

} // namespace

namespace {

// The records of a TAP file, each with its flag and checksum bytes.
std::vector<TByteBuffer> TapRecords(std::span<const std::uint8_t> bytes) {
    // Splits a TAP file by its two-byte little-endian length prefixes, keeping flag and checksum
    // in each record.
    std::vector<TByteBuffer> records;
    std::size_t at = 0;
    // A single trailing byte cannot form a prefix and is dropped.
    while (at + 2 <= bytes.size()) {
        std::size_t length = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        // A length that runs past the end is cut to the bytes left, so {5, 0, 1, 2} gives one
        // record {1, 2} instead of a failure.
        std::size_t end = std::min(bytes.size(), at + length);
        records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return records;
}

bool IsTapeFile(const fs::path& path) {
    // The extension is lowered so ".TAP" and ".tap" both match.
    std::string extension = path.extension().string();
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) {
        return static_cast<char>(std::tolower(c));
    });
    return extension == ".tap" || extension == ".tzx" || extension == ".tsx" ||
           extension == ".pzx" || extension == ".csw";
}

// tapeconv leaves generalized data blocks out of a TAP file, while we write
// the stream of one made of plain bits; those groups are taken out first.
void DropGeneralizedData(TSpectrumFile& file) {
    // Walks backwards so deleting a group never shifts indexes still to be visited.
    for (int i = file.Count() - 1; i >= 0; --i) {
        if (file.GetBlockType(i) != btGeneralizedDataStream) continue;
        TBlockGroup group = file.GetBlockGroup(i);
        // The whole group, from its last item down to its first, goes with the stream.
        for (int k = group.last; k >= group.first; --k)
            file.DeleteBlock(k);
        // The loop's --i then continues just before the deleted group.
        i = group.first;
    }
}

} // namespace

// Every tape of the corpus that tapeconv turns into a non-empty TAP file gives
// the same records here, turbo and pure data blocks included.
TEST(TapCorpus, TapeconvWritesTheSameRecords) {
    REQUIRE_PEER("tapeconv");
    TScratchFolder folder;
    int compared = 0;
    int peerFailed = 0;
    int candidates = 0;
    for (const fs::path& path : SharedCorpusFiles()) {
        if (!IsTapeFile(path)) continue;
        ++candidates;
        fs::path theirs = folder / "theirs.tap";
        // Removes the previous tape's output, so a peer that fails without writing is not judged
        // on a stale file.
        fs::remove(theirs);
        if (RunPeer("tapeconv " + Quoted(path) + " " + Quoted(theirs)).exitCode != 0 ||
            !fs::exists(theirs)) {
            ++peerFailed;
            continue;
        }
        std::vector<TByteBuffer> expected = TapRecords(ReadBytes(theirs));
        // Tapes from which tapeconv writes no records are not compared.
        if (expected.empty()) continue;
        SCOPED_TRACE(path.string());
        TSpectrumFile file;
        // Opened as the command line's convert opens it.
        ASSERT_NE(OpenFileIntoList(file, path.string(), TOptions{}, false).type, 0);
        DropGeneralizedData(file);
        // Answering Yes lets the save go ahead when parts of the tape have no TAP form.
        TFixedPrompt yes(TPromptAnswer::Yes);
        TSaveOutcome saved = SaveToStream(file, "ours.tap", ftNone, yes);
        ASSERT_EQ(saved.type, ftTap) << saved.message;
        std::vector<TByteBuffer> ours = TapRecords(saved.bytes);
        // Records are compared one by one so a mismatch names its record.
        ASSERT_EQ(ours.size(), expected.size()) << path.filename() << " differs";
        for (std::size_t r = 0; r < ours.size(); ++r)
            EXPECT_EQ(ours[r], expected[r]) << path.filename() << " differs at record " << r;
        ++compared;
    }
    // With no tape files found the test fails under CI and is skipped elsewhere.
    if (candidates == 0) {
        if (RunningUnderCi()) FAIL() << "the shared corpus is not there";
        GTEST_SKIP() << "the shared corpus is not there";
    }
    // The test fails if tapeconv failed on every candidate, or if no tape was compared.
    EXPECT_LT(peerFailed, candidates) << "tapeconv failed on every tape";
    EXPECT_GT(compared, 0) << "no tape was compared";
}
