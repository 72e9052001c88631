// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "formats/tape/lmfformat.h"
#include "shell/fileio.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder; Run empties both streams before every call, so each check
// sees only that call's output and exit code.
class CliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = scratch_.Path();
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, out, err);
    }

    // Builds four items: custom data with pause 1000 and flag 7, standard data with pause -1, a
    // turbo-data addition, and a text ending in Latin-1 é and a CR. It saves them as LMF and
    // writes the file atomically. The backslash and the text feed the escaping checks in
    // ListReport.
    std::string WriteSampleLmf(const std::string& name) {
        TSpectrumFile file;
        file.AddDataBlock(btCustomData, false, TByteBuffer{'a', '\\', 'c'}, 1000, {7});
        file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3}, -1);
        file.AddItem(btTurboDataAddition, true, {2168, 667, 735, 855, 1710, 3223, 8});
        file.AddItem(btText, false, {"Caf\xE9\r"});
        TByteBuffer bytes;
        EXPECT_EQ(SaveLMF(file, bytes, false, nullptr), TLmfResult::Ok);
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(Path(name), bytes, error)) << error;
        return Path(name);
    }

    TScratchFolder scratch_;
    fs::path folder;
    std::ostringstream out, err;
};

// The table has 89 rows, numbered from 1, so row i holds type i+1; its columns are number, filter
// text, extensions, a hex flag word and two yes/no columns.
TEST_F(CliFiles, TypesTable) {
    ASSERT_EQ(Run({"types"}), cliSuccess);
    std::istringstream lines(out.str());
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 89u);
    EXPECT_EQ(rows[0], "1\tSimple tape files (*.tap;*.blk)\ttap;blk\t0x1004\tyes\tyes");
    EXPECT_EQ(rows[88], "89\tTape audio files (*.wav;*.flac)\twav;flac\t0x1004\tyes\tyes");
    EXPECT_EQ(rows[38], "39\tARJ-compressed files (*.arj)\tarj\t0x0800\tno\tno");
    EXPECT_EQ(rows[59], "60\tHexadecimal file (*.hex)\thex\t0x0000\tyes\tno");
}

TEST_F(CliFiles, ConvertWritesTapeAudioAtTheRateAsked) {
    std::string in = WriteSampleLmf("a.lmf");
    ASSERT_EQ(Run({"convert", in, Path("a.wav"), "--rate", "22050", "--force"}), cliSuccess)
        << err.str();
    TFileReadResult wav = ReadWholeFile(Path("a.wav"));
    ASSERT_TRUE(wav.ok);
    ASSERT_GE(wav.bytes.Size(), 28u);
    // The WAV header keeps the sample rate little-endian at bytes 24–27; 22050 is 0x5622, so three
    // bytes are enough to check it.
    EXPECT_EQ(wav.bytes.Span()[24] | wav.bytes.Span()[25] << 8 | wav.bytes.Span()[26] << 16, 22050);
    // A rate of 11025 is refused as a usage error with a "--rate takes" message.
    EXPECT_EQ(Run({"convert", in, Path("b.wav"), "--rate", "11025"}), cliUsageError);
    EXPECT_NE(err.str().find("--rate takes"), std::string::npos);
}

// Converting LMF to LMF must give back the same bytes, so loading and saving drops nothing.
TEST_F(CliFiles, ConvertLmfIsByteIdentical) {
    std::string in = WriteSampleLmf("a.lmf");
    ASSERT_EQ(Run({"convert", in, Path("b.lmf")}), cliSuccess) << err.str();
    TFileReadResult a = ReadWholeFile(in), b = ReadWholeFile(Path("b.lmf"));
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.bytes.Copy(), b.bytes.Copy());
    // An explicit file type writes that type whatever the name.
    ASSERT_EQ(Run({"convert", in, Path("c.bin"), "--type", "56"}), cliSuccess) << err.str();
    // "--type 56" picks the output type by its number from the types table, ignoring the .bin
    // extension; here it yields the same LMF bytes.
    EXPECT_EQ(ReadWholeFile(Path("c.bin")).bytes.Copy(), a.bytes.Copy());
}

// A tape large enough to be mapped instead of copied converts to TZX and back
// to the bytes it was.
TEST_F(CliFiles, LargeTapeRoundTripsThroughTzx) {
    // Each record is a 2-byte little-endian length, flag 0xFF, 4000 pattern bytes and an XOR
    // checksum, 4004 bytes in all; 600 records make 2,402,400 bytes, which must exceed
    // kMapFilesFrom.
    TByteBuffer tap;
    for (int record = 0; record < 600; ++record) {
        TByteBuffer body{0xFF};
        for (int i = 0; i < 4000; ++i) body.push_back(static_cast<std::uint8_t>(record * 31 + i));
        std::uint8_t check = 0;
        for (std::uint8_t b : body) check ^= b;
        body.push_back(check);
        // The body is 4002 bytes (0x0FA2), so the low byte 0xA2 is written first, then 0x0F.
        tap.push_back(static_cast<std::uint8_t>(body.size()));
        tap.push_back(static_cast<std::uint8_t>(body.size() >> 8));
        tap.insert(tap.end(), body.begin(), body.end());
    }
    ASSERT_GT(tap.size(), kMapFilesFrom);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path("big.tap"), tap, error)) << error;
    ASSERT_EQ(Run({"convert", Path("big.tap"), Path("big.tzx")}), cliSuccess) << err.str();
    ASSERT_EQ(Run({"convert", Path("big.tzx"), Path("back.tap")}), cliSuccess) << err.str();
    EXPECT_EQ(ReadWholeFile(Path("back.tap")).bytes.Copy(), tap);
    ASSERT_EQ(Run({"list", Path("big.tzx")}), cliSuccess) << err.str();
    // This only checks that "600" appears somewhere in the listing.
    EXPECT_NE(out.str().find("600"), std::string::npos);
}

// A report line holds every text on one line, as UTF-8: backslashes
// doubled (so that "\r" written stays apart from a CR), a CR as "\r".
TEST(ReportText, EscapesAndConvertsLatin1) {
    // A backslash is doubled, a CR becomes backslash-r, and Latin-1 bytes become two-byte UTF-8:
    // E9 becomes C3 A9, A9 becomes C2 A9, FF becomes C3 BF.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"PROGR \"game\"", "PROGR \"game\""},
        {"a\\b", "a\\\\b"},
        {"\r", "\\r"},
        {"\\r", "\\\\r"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\xA9 1982\r\\\xFF", "\xC2\xA9 1982\\r\\\\\xC3\xBF"},
    };
    // AppendReportText must add exactly what ReportText returns and leave the existing "x\t"
    // prefix untouched.
    for (const auto& [text, report] : cases) {
        EXPECT_EQ(ReportText(text), report) << text;
        std::string appended = "x\t";
        AppendReportText(appended, text);
        EXPECT_EQ(appended, "x\t" + report) << text;
    }
}

TEST_F(CliFiles, ListReport) {
    std::string in = WriteSampleLmf("a.lmf");
    ASSERT_EQ(Run({"list", in}), cliSuccess) << err.str();
    std::istringstream lines(out.str());
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // There is one header row plus seven more. The number column does not follow the row index:
    // rows[4] shows 0003 and rows[7] shows 0005.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "No.:\tBlock type/name:\tAdditional info:\tLength:\tAddress:\tSkip:\tExpand:\tCRC:\tPause:");
    EXPECT_EQ(rows[1].substr(0, 15), "0001\tFILE TYPE\t");
    EXPECT_EQ(rows[4], "0003\t  Custom data\tFlag:7\t3\t\t\t\t" + std::string("74E15ABF") + "\t1000");
    EXPECT_EQ(rows[5].substr(0, 24), "0004\t  Standard data\t\t3\t");
    EXPECT_EQ(rows[7], "0005\t  Text\t\"Caf\xC3\xA9\\r\"\t\t\t\t\t\t");

    // The JSON form gives the custom block the numeric type 19; the text info keeps its quotes as
    // \" and keeps é as UTF-8.
    ASSERT_EQ(Run({"list", in, "--json"}), cliSuccess);
    EXPECT_NE(out.str().find("{\"no\":\"0003\",\"type\":19,\"name\":\"  Custom data\",\"info\":\"Flag:7\""),
              std::string::npos);
    EXPECT_NE(out.str().find("\"info\":\"\\\"Caf\xC3\xA9\\r\\\"\""), std::string::npos);
}

TEST_F(CliFiles, ErrorsAndExitCodes) {
    // The usage mistakes (missing or extra arguments, type 99, an unknown option) give
    // cliUsageError even though "a" and "b" do not exist; only a readable command reaches the file
    // and gets cliFileError.
    EXPECT_EQ(Run({"list"}), cliUsageError);
    EXPECT_EQ(Run({"list", "a", "b"}), cliUsageError);
    EXPECT_EQ(Run({"list", Path("missing.lmf")}), cliFileError);
    EXPECT_FALSE(err.str().empty());
    EXPECT_EQ(Run({"convert", "only-one"}), cliUsageError);
    EXPECT_EQ(Run({"convert", "a", "b", "--type", "99"}), cliUsageError);
    EXPECT_EQ(Run({"convert", "a", "b", "--bogus"}), cliUsageError);

    std::string in = WriteSampleLmf("a.lmf");
    // A .z80 target is refused with a fixed message, and no file is left behind.
    EXPECT_EQ(Run({"convert", in, Path("x.z80")}), cliFileError);
    EXPECT_EQ(err.str(), "*.z80-files cannot be saved directly! Try saving to another file format.\n");
    EXPECT_FALSE(fs::exists(Path("x.z80")));

    // A corrupt file gives the format's message; nothing is written.
    std::string error;
    // Fifty 'x' bytes fail the LMF signature check; the message is LmfMessage(BadSignature) plus a
    // newline.
    ASSERT_TRUE(WriteFileAtomically(Path("bad.lmf"), TByteBuffer(50, 'x'), error));
    EXPECT_EQ(Run({"convert", Path("bad.lmf"), Path("out.lmf")}), cliFileError);
    EXPECT_EQ(err.str(), LmfMessage(TLmfResult::BadSignature) + "\n");
    EXPECT_FALSE(fs::exists(Path("out.lmf")));
}

// A tape without a CODE or SCREEN$ block has nothing a BSC file can hold: the
// forced convert fails with the format's message, writes nothing, and leaves
// an existing file as it was.
TEST_F(CliFiles, ForcedConvertWithNothingToWriteFails) {
    // A BASIC program: its header and its body, nothing else.
    const TByteBuffer header = {0,   'p', 'r', 'o', 'g', ' ', ' ', ' ', ' ',
                                ' ', ' ', 2,   0,   10,  0,   2,   0};
    const TByteBuffer body = {0xFF, 0xAA};
    // TAP record length 19 = flag 0 + 17 header bytes + checksum, little-endian. The checksum XORs
    // only the header bytes, since a flag of 0 does not change an XOR.
    TByteBuffer tape = {19, 0, 0};
    tape.insert(tape.end(), header.begin(), header.end());
    std::uint8_t check = 0;
    for (std::uint8_t b : header)
        check ^= b;
    tape.push_back(check);
    // The data record's length 4 = flag 0xFF + two bytes + checksum; 0xFF^0xFF^0xAA works out to
    // 0xAA.
    tape.insert(tape.end(), {4, 0, 0xFF});
    tape.insert(tape.end(), body.begin(), body.end());
    tape.push_back(static_cast<std::uint8_t>(0xFF ^ 0xFF ^ 0xAA));
    std::string in = Path("tape.tap");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(in, tape, error)) << error;
    // --force does not help here: with no CODE or SCREEN$ body there is nothing to write.
    EXPECT_EQ(Run({"convert", in, Path("new.bsc"), "--force"}), cliFileError);
    EXPECT_EQ(err.str(), "Missing CODE or SCREEN$ body!\n");
    EXPECT_FALSE(fs::exists(Path("new.bsc")));

    // An existing 20-byte file of 7s must be byte-identical after the failed convert.
    const TByteBuffer old(20, 7);
    ASSERT_TRUE(WriteFileAtomically(Path("old.bsc"), old, error));
    EXPECT_EQ(Run({"convert", in, Path("old.bsc"), "--force"}), cliFileError);
    std::ifstream kept(Path("old.bsc"), std::ios::binary);
    EXPECT_EQ(TByteBuffer(std::istreambuf_iterator<char>(kept), {}), old);
}

} // namespace
